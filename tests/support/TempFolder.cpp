/*
 * Makes a uniquely named folder with mkdtemp and writes below it, creating parent folders as
 * needed.
 */
#include "TempFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so `pattern` holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path = pattern + "/";
}

TempFolder::~TempFolder() {
    std::error_code error;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, error);
}

std::string TempFolder::Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path file = path + relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, before the path is returned to a
    // reader.
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
}

std::string TempFolder::MakeFolder(const std::string& relative) const {
    std::filesystem::create_directories(path + relative);
    return path + relative;
}
