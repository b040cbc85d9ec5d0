#pragma once

#include <string>

class StubLibrary;

// The folder below the working folder that holds the stub files, and their extension.
extern const std::string kStubRootFolder;  // "engine/main/"
extern const std::string kStubExtension;   // ".shader"

// Walks `root` (ending in "/") and every folder below it in name order and adds each file ending
// in ".shader" (case-sensitive) to `library`, named by its path below `root` without the
// extension: root + "material/solid/solidPass-vertex.shader" gives
// "material/solid/solidPass-vertex". Any other entry whose name does not end in "." is taken for
// a folder. A stub file that cannot be read is skipped; its read error is the report.
void ScanStubFolder(const std::string& root, StubLibrary& library);
