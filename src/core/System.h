#pragma once

#include <optional>
#include <string>
#include <vector>

// Whole-file reading and folder listing. Paths are UTF-8, relative to the working folder or
// absolute, with "/" between names; the working folder is never changed.
namespace System {

// The file's bytes followed by one 0 byte, or nothing (with an Error line) when the file cannot be
// opened or read in full. Files of 4 GiB or more are refused.
std::optional<std::vector<char>> ReadFile(const std::string& path);

// Why the file at `path` cannot be read, in the system's words ("No such file or directory", "Is a
// directory"); "" when it can be opened for reading. Logs nothing.
std::string UnreadableReason(const std::string& path);

// Appends `path` + name for every entry of the folder `path` (which must end with "/") whose
// name matches the wildcard `pattern`, "." and ".." included, sorted by name. Appends nothing and
// logs an Error line when the folder cannot be listed or nothing matches.
void ReadFilesInFolder(const std::string& path, const std::string& pattern,
                       std::vector<std::string>& list);

}  // namespace System
