#pragma once

#include <string>

// A fresh folder below the system's temporary folder, removed with everything in it when the
// object goes. Path() ends with "/".
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path; }

    // Writes `bytes` to Path() + `relative`, making the folders on the way; returns the full path.
    std::string Write(const std::string& relative, const std::string& bytes) const;
    // Makes the folder Path() + `relative` and those on the way; returns the full path.
    std::string MakeFolder(const std::string& relative) const;

private:
    std::string path;
};
