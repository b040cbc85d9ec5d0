/*
 * Feeds a tree of stub files into a library by a depth-first walk. A folder passes EnterFolder
 * before it is listed and leaves the stack of open folders once its entries are done, so the stack
 * is the path from the root to the current folder. A failed read skips one file and the walk goes
 * on.
 */
#include "shaders/StubScan.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/Limits.h"
#include "core/Logger.h"
#include "core/System.h"
#include "shaders/StubLibrary.h"

const std::string kStubRootFolder = "engine/main/";
const std::string kStubExtension = ".shader";

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than `end`.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class StubFolderScan {
public:
    StubFolderScan(const std::string& root, StubLibrary& library)
        : rootLength(root.size()), library(library) {}

    void ScanFolder(const std::string& folder) {
        if (!EnterFolder(folder)) {
            return;
        }
        std::vector<std::string> entries;
        System::ReadFilesInFolder(folder, "*", entries);
        for (const std::string& entry : entries) {
            if (EndsWith(entry, ".")) {
                continue;  // ".", ".." and any other name ending in a dot
            }
            if (EndsWith(entry, kStubExtension)) {
                AddStubFile(entry);
            } else {
                ScanFolder(entry + "/");
            }
        }
        // Pairs with the push in EnterFolder, which a refused folder never made. Left on the
        // stack, a finished folder would make a later link to it look like a loop.
        folders.pop_back();
    }

private:
    void AddStubFile(const std::string& path) {
        const std::optional<std::vector<char>> buffer = System::ReadFile(path, Limits::kStubBytes);
        if (!buffer) {
            return;
        }
        // With root "engine/main/" (12) and ".shader" (7), "engine/main/a/b.shader" has 22
        // characters, so 22 - 12 - 7 = 3 are kept: "a/b".
        const std::string name =
            path.substr(rootLength, path.size() - rootLength - kStubExtension.size());
        library.AddStub(name, std::string(buffer->data(), buffer->size() - 1));
    }

    // A folder linked into itself would be walked without end; one that is already being walked
    // further up is skipped. A path that is no folder is entered and fails to list.
    bool EnterFolder(const std::string& folder) {
        std::error_code error;
        std::filesystem::path real = std::filesystem::canonical(folder, error);
        // On an error `real` is empty and matches no open folder, but it is still pushed so that
        // ScanFolder has an entry to pop.
        if (!error) {
            for (const std::filesystem::path& open : folders) {
                if (open == real) {
                    LogWide(LogLevel::Error, LOG_PREFIX, u"Folder loop, skipped: %s",
                            WidenBytes(folder).c_str());
                    return false;
                }
            }
        }
        folders.push_back(std::move(real));
        return true;
    }

    size_t rootLength;
    StubLibrary& library;
    std::vector<std::filesystem::path> folders;  // the folders being walked, outermost first
};

}  // namespace

void ScanStubFolder(const std::string& root, StubLibrary& library) {
    StubFolderScan(root, library).ScanFolder(root);
}
