/*
 * Turns raw inotify events into sets of changed paths. Watch opens the inotify descriptor on first
 * use and records each folder under the watch number the kernel returns. Poll empties the kernel's
 * queue through ReadEvents, which uses that number to rebuild full paths, and holds them back
 * until the quiet time has passed. New folders met on the way are added to the watch from inside
 * ReadEvents.
 */
#include "platform/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/LogPrefix.h"
#include "core/Logger.h"

namespace {

// Everything that can leave a file with other bytes, or make or take away a file or a folder.
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                             IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// Deep enough for any stub folder; a link loop would otherwise be followed without end.
constexpr int kMaxDepth = 32;

std::string WithSlash(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

FolderWatch::FolderWatch(uint32_t quiet) : quiet(quiet) {}

FolderWatch::~FolderWatch() {
    if (descriptor >= 0) {
        close(descriptor);
    }
}

bool FolderWatch::Open() {
    if (descriptor >= 0) {
        return true;
    }
    descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot watch for changes: %s", std::strerror(errno));
        return false;
    }
    return true;
}

bool FolderWatch::Watch(const std::string& folder, bool below) {
    if (!Open() || !AddFolder(WithSlash(folder), below)) {
        return false;
    }
    if (below) {
        AddFoldersBelow(WithSlash(folder));
    }
    return true;
}

bool FolderWatch::AddFolder(const std::string& folder, bool below) {
    // A folder that is already watched gets its old number back, so its entry is replaced, path
    // and flag included, rather than doubled. IN_ONLYDIR makes the call fail on a plain file.
    const int watch = inotify_add_watch(descriptor, folder.c_str(), kEvents | IN_ONLYDIR);
    if (watch < 0) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot watch %s: %s", folder.c_str(),
            std::strerror(errno));
        return false;
    }
    folders[watch] = Folder{folder, below};
    return true;
}

// Folders made while nobody watched them yet (a tree copied in at once) are found by walking.
void FolderWatch::AddFoldersBelow(const std::string& folder) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(
        folder, std::filesystem::directory_options::follow_directory_symlink, error);
    for (; !error && walk != std::filesystem::recursive_directory_iterator();
         walk.increment(error)) {
        // Direct children have depth 0, so folders at depths 0 to 31 are watched and nothing
        // deeper is entered.
        if (walk.depth() >= kMaxDepth) {
            walk.disable_recursion_pending();
            continue;
        }
        std::error_code kind;
        if (walk->is_directory(kind)) {
            AddFolder(WithSlash(walk->path().string()), true);
        }
    }
}

std::vector<std::string> FolderWatch::Poll(uint32_t nowTicks) {
    bool seen = false;
    while (descriptor >= 0 && ReadEvents()) {
        seen = true;
    }
    if (seen) {
        lastEventTicks = nowTicks;
    }
    // The time counts from the Poll that last read events. With quiet at 100 and events read at
    // tick 1000, tick 1099 still returns nothing and tick 1100 returns the burst. The unsigned
    // difference stays right when the tick counter wraps.
    if (changed.empty() || nowTicks - lastEventTicks < quiet) {
        return {};
    }
    std::vector<std::string> burst(changed.begin(), changed.end());
    changed.clear();
    return burst;
}

bool FolderWatch::ReadEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    const ssize_t length = read(descriptor, buffer, sizeof buffer);
    if (length <= 0) {
        return false;  // EAGAIN: nothing waiting
    }
    for (ssize_t offset = 0; offset < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
        // The length includes the padding after the name. The offset moves before the checks
        // below, so that each continue goes on to the next event.
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        const auto folder = folders.find(event->wd);
        if (folder == folders.end()) {
            continue;
        }
        if ((event->mask & IN_IGNORED) != 0) {
            changed.insert(folder->second.path);
            folders.erase(folder);  // the folder is gone; the kernel dropped its watch
            continue;
        }
        // An event without a name concerns the watched folder itself and is reported with its
        // closing slash; its parent, if watched, reports the same folder by name, without one.
        if (event->len == 0) {
            changed.insert(folder->second.path);
            continue;
        }
        const std::string path = folder->second.path + event->name;
        changed.insert(path);
        const bool newFolder =
            (event->mask & IN_ISDIR) != 0 && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0;
        if (newFolder && folder->second.below) {
            Watch(path, true);
        }
    }
    return true;
}

std::vector<std::string> FolderWatch::GetFolders() const {
    // The map is ordered by watch number, so the set puts the paths in order and drops repeats.
    std::set<std::string> sorted;
    for (const auto& [watch, folder] : folders) {
        sorted.insert(folder.path);
    }
    return {sorted.begin(), sorted.end()};
}
