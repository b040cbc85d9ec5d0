#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Whole-file reading and folder listing. Paths are UTF-8, relative to the working folder or
// absolute, with "/" between names; the working folder is never changed.
namespace System {

// The file's bytes followed by one 0 byte, or nothing (with an Error line) when the file cannot be
// opened or read in full. Links are followed; only what is then a regular file is read, so that a
// FIFO, a device or a socket is refused at once rather than blocking or reading without end.
// Files longer than `limit` bytes are refused (files of 4 GiB or more always are).
std::optional<std::vector<char>> ReadFile(const std::string& path,
                                          uint64_t limit = uint64_t{1} << 32);

// Why the file at `path` cannot be read, in the system's words ("No such file or directory", "Is a
// directory"); "" when it can be opened for reading. Logs nothing.
std::string UnreadableReason(const std::string& path);

// Appends `path` + name for every entry of the folder `path` (which must end with "/") whose
// name matches the wildcard `pattern`, "." and ".." included, sorted by name. Appends nothing and
// logs an Error line when the folder cannot be listed or nothing matches.
void ReadFilesInFolder(const std::string& path, const std::string& pattern,
                       std::vector<std::string>& list);

}  // namespace System
