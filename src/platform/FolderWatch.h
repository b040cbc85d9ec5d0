#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// Watches folders with inotify and hands out what changed in them, one burst at a time. The watch
// is on the folders, not on files: an editor that saves by writing a new file and renaming it
// over the old one, a file deleted and made again, and an editor's temporary files are all seen,
// as the names they happened to.
//
// Events are read only when Poll is called, never on a thread of their own, and the time is the
// caller's: a burst of events ends once `quiet` milliseconds have passed after the last one, so a
// save that touches a file several times is one change set. Main thread only.
class FolderWatch {
public:
    static constexpr uint32_t kDefaultQuiet = 100;

    explicit FolderWatch(uint32_t quiet = kDefaultQuiet);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches `folder` (ending in "/"); with `below`, every folder under it too, and the folders
    // made there later. False, with an Error line, when inotify or the folder cannot be watched.
    bool Watch(const std::string& folder, bool below);

    // Reads the events waiting. Returns the paths (folder + name) that changed in a burst that has
    // ended by `nowTicks`, each once, sorted; empty while a burst goes on or nothing happened.
    std::vector<std::string> Poll(uint32_t nowTicks);

    // Whether events have been read whose burst has not ended yet.
    bool IsBurstOpen() const { return !changed.empty(); }
    // The folders watched, each ending in "/".
    std::vector<std::string> GetFolders() const;

private:
    struct Folder {
        std::string path;
        bool below = false;
    };

    bool Open();
    bool AddFolder(const std::string& folder, bool below);
    void AddFoldersBelow(const std::string& folder);
    // False when nothing more is waiting.
    bool ReadEvents();

    uint32_t quiet;
    int descriptor = -1;
    std::map<int, Folder> folders;  // by watch descriptor
    std::set<std::string> changed;
    uint32_t lastEventTicks = 0;
};
