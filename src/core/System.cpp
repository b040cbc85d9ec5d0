#include "core/System.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/Logger.h"

namespace System {

namespace {

constexpr uint64_t kLengthLimit = uint64_t{1} << 32;  // lengths are 32-bit counts: 4 GiB is refused

// A file opened for reading without blocking: a FIFO without a writer would otherwise hold the
// open for ever. Only a regular file is then read; a FIFO, a device or a socket is not.
class File {
public:
    explicit File(const std::string& path) {
        const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            return;
        }
        struct stat status {};
        if (fstat(descriptor, &status) == 0) {
            kind = S_ISREG(status.st_mode)   ? Kind::Regular
                   : S_ISDIR(status.st_mode) ? Kind::Folder
                                             : Kind::Other;
        }
        handle = fdopen(descriptor, "rb");
        if (handle == nullptr) {
            close(descriptor);
        }
    }
    ~File() {
        if (handle != nullptr) {
            std::fclose(handle);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return handle != nullptr; }
    // Neither a regular file nor a folder (which opens, and fails to read like a file would).
    bool IsSpecial() const { return kind == Kind::Other; }

    // The length as the position of the end; nothing when it cannot be told or is too large.
    std::optional<uint64_t> Length() {
        if (fseeko(handle, 0, SEEK_END) != 0) {
            return std::nullopt;
        }
        const off_t end = ftello(handle);
        if (end < 0 || static_cast<uint64_t>(end) >= kLengthLimit ||
            fseeko(handle, 0, SEEK_SET) != 0) {
            return std::nullopt;
        }
        return static_cast<uint64_t>(end);
    }

    // Reads exactly `length` bytes. A folder opens like a file on Linux and fails here, through
    // the read error check after the last byte.
    bool ReadAll(char* buffer, size_t length) {
        if (std::fread(buffer, 1, length, handle) != length) {
            return false;
        }
        std::fgetc(handle);
        return std::ferror(handle) == 0;
    }

private:
    enum class Kind { Unknown, Regular, Folder, Other };
    std::FILE* handle = nullptr;
    Kind kind = Kind::Unknown;
};

void LogPath(LogLevel level, const char16_t* prefix, const char16_t* format,
             const std::string& path) {
    LogWide(level, prefix, format, WidenBytes(path).c_str());
}

}  // namespace

std::optional<std::vector<char>> ReadFile(const std::string& path, uint64_t limit) {
    File file(path);
    if (!file.IsOpen()) {
        LogPath(LogLevel::Error, FixedPrefix::kSystemReadFile9, u"Cannot open file for read: %s",
                path);
        return std::nullopt;
    }
    if (file.IsSpecial()) {
        Log(LogLevel::Error, LOG_PREFIX, "%s is not a regular file; it is not read.", path.c_str());
        return std::nullopt;
    }
    const std::optional<uint64_t> length = file.Length();
    if (length && *length > limit) {
        Log(LogLevel::Error, LOG_PREFIX,
            "%s holds %llu bytes, more than the %llu accepted; it is not read.", path.c_str(),
            static_cast<unsigned long long>(*length), static_cast<unsigned long long>(limit));
        return std::nullopt;
    }
    std::optional<std::vector<char>> buffer;
    if (length) {
        buffer.emplace(static_cast<size_t>(*length) + 1, '\0');
        if (!file.ReadAll(buffer->data(), static_cast<size_t>(*length))) {
            buffer.reset();
        }
    }
    if (!buffer) {
        LogPath(LogLevel::Error, FixedPrefix::kSystemReadFile22, u"Cannot read file: %s", path);
        return std::nullopt;
    }
    LogPath(LogLevel::Info, FixedPrefix::kSystemReadFile27, u"Reading file done: %s", path);
    return buffer;
}

std::string UnreadableReason(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return std::strerror(EISDIR);
    }
    File file(path);
    if (!file.IsOpen()) {
        return std::strerror(errno);
    }
    return file.IsSpecial() ? "not a regular file" : std::string();
}

void ReadFilesInFolder(const std::string& path, const std::string& pattern,
                       std::vector<std::string>& list) {
    std::error_code error;
    std::filesystem::directory_iterator entry(path, error);
    std::vector<std::string> names;
    if (!error) {
        names = {".", ".."};  // the listing leaves them out; the system search reports them
        for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            names.push_back(entry->path().filename().string());
        }
    }
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& name) {
                                   return fnmatch(pattern.c_str(), name.c_str(), 0) != 0;
                               }),
                names.end());
    if (error || names.empty()) {
        LogPath(LogLevel::Error, FixedPrefix::kSystemReadFilesInFolder41, u"Cannot read folder: %s",
                path);
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        list.push_back(path + name);
    }
}

}  // namespace System
