// Demo folders as the internet delivers them: whatever a folder holds, the built player reports
// it in a line of its own, never blocks or hangs, and ends with the exit status it documents,
// both checking and capturing. Every run is bounded by `timeout`: a hang fails as status 124.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PlayerProcess.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTimeout = "60";
constexpr int kHang = 124;  // timeout's status when it had to stop the player

// The test demo copied whole, stubs included, so that a case may change any file of it.
void CopyDemo(const std::string& folder) {
    const fs::path from = TestDemoFolder();
    for (const char* name : {"demo.lumo", "loading.lumo", "demo.mp3"}) {
        fs::copy_file(from / name, fs::path(folder) / name);
    }
    fs::copy(std::string(LUMO_SOURCE_DIR) + "/engine", fs::path(folder) / "engine",
             fs::copy_options::recursive);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void MakeSocket(const std::string& path) {
    const int handle = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(handle, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path)) << path;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0)
        << path;
    close(handle);  // the socket file stays
}

// A case: what it does to the demo folder `d` (ending in "/"), the status of --check and of a
// short --capture, and a text the stderr of each run that reads the file must hold (a capture
// leaves the music alone).
struct HostileCase {
    const char* name;
    std::function<void(const std::string& d)> make;
    int checkStatus;
    int captureStatus;
    const char* said;
    bool captureReads = true;
};

const std::string kMain = "engine/main/";

std::vector<HostileCase> Cases() {
    return {
        {"a FIFO stub",
         [](const std::string& d) { mkfifo((d + kMain + "pipe.shader").c_str(), 0644); }, 1, 0,
         "pipe.shader is not a regular file; it is not read."},
        {"a device stub",
         [](const std::string& d) { fs::create_symlink("/dev/zero", d + kMain + "zero.shader"); },
         1, 0, "zero.shader is not a regular file; it is not read."},
        {"a socket stub", [](const std::string& d) { MakeSocket(d + kMain + "s.shader"); }, 1, 0,
         "Cannot open file for read: "},
        {"a linked stub, followed",
         [](const std::string& d) {
             fs::create_symlink("material/solid/solidPass-vertex.shader",
                                d + kMain + "linked.shader");
         },
         0, 0, ""},
        {"a link loop between stubs",
         [](const std::string& d) {
             fs::create_symlink("b.shader", d + kMain + "a.shader");
             fs::create_symlink("a.shader", d + kMain + "b.shader");
         },
         1, 0, "Cannot open file for read: "},
        {"a folder linked into itself",
         [](const std::string& d) { fs::create_directory_symlink("..", d + kMain + "up"); }, 1, 0,
         "Folder loop, skipped: "},
        {"a stub of 50 MB",
         [](const std::string& d) { fs::resize_file(d + kMain + "uber.shader", 50u << 20); }, 1, 0,
         "uber.shader holds 52428800 bytes, more than the 1048576 accepted; it is not read."},
        {"stub texts with NUL bytes, invalid UTF-8 and CR-only lines",
         [](const std::string& d) {
             WriteBytes(d + kMain + "nul.shader", std::string("// name: x\0y\nfloat f;", 20));
             WriteBytes(d + kMain + "utf8.shader", "// \xff\xfe\xc3\x28 name\nvoid \x80();\n");
             WriteBytes(d + kMain + "cr.shader", "// one\rtwo\r\rthree\r");
         },
         1, 0, "[StubAnalyzer::"},
        {"a document of 200 MB",
         [](const std::string& d) { fs::resize_file(d + "demo.lumo", 200u << 20); }, 2, 2,
         "demo.lumo holds 209715200 bytes, more than the 134217728 accepted; it is not read."},
        {"deeply nested JSON",
         [](const std::string& d) {
             WriteBytes(d + "demo.lumo",
                        "{\"nodes\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
         },
         2, 2, "The document nests deeper than 64 levels"},
        {"a FIFO document",
         [](const std::string& d) {
             fs::remove(d + "demo.lumo");
             mkfifo((d + "demo.lumo").c_str(), 0644);
         },
         2, 2, "demo.lumo: not a regular file"},
        {"engine/main a file",
         [](const std::string& d) {
             fs::remove_all(d + kMain);
             WriteBytes(d + "engine/main", "no folder");
         },
         2, 2, "engine/main/: not a folder"},
        {"demo.mp3 of text",
         [](const std::string& d) { WriteBytes(d + "demo.mp3", "not music\n"); }, 1, 0,
         "cannot play ", false},
        {"demo.mp3 of length zero", [](const std::string& d) { WriteBytes(d + "demo.mp3", ""); }, 1,
         0, "cannot play ", false},
        // What arrives plays until it ends; the clock goes on in silence.
        {"demo.mp3 truncated", [](const std::string& d) { fs::resize_file(d + "demo.mp3", 600); },
         0, 0, ""},
    };
}

// The runs of one case: `--check`, then `--capture` of a few frames into a folder of its own.
void RunCase(const HostileCase& c, const std::vector<std::string>& prefix,
             const std::string& player, const std::string& demo, const std::string& frames) {
    const std::vector<std::vector<std::string>> runs = {
        {"--check", demo}, {"--capture", frames, "--fps", "8", "--to", "0.5", demo}};
    for (const std::vector<std::string>& arguments : runs) {
        std::vector<std::string> words = prefix;
        words.insert(words.end(), {"timeout", kTimeout, player});
        words.insert(words.end(), arguments.begin(), arguments.end());
        const PlayerRun run = RunProgram(words);
        const bool checking = arguments.front() == "--check";
        EXPECT_NE(run.exitCode, kHang) << c.name << ": the player hung";
        EXPECT_EQ(run.exitCode, checking ? c.checkStatus : c.captureStatus)
            << c.name << " " << arguments.front() << "\n"
            << run.err;
        const char* said = checking || c.captureReads ? c.said : "";
        EXPECT_NE(run.err.find(said), std::string::npos)
            << c.name << " " << arguments.front() << "\n"
            << run.err;
    }
}

}  // namespace

TEST(HostileFolder, EachIsReportedAndEndsWithItsStatus) {
    for (const HostileCase& c : Cases()) {
        const TempFolder folder;
        const std::string demo = folder.Path() + "demo/";
        fs::create_directory(demo);
        CopyDemo(demo);
        c.make(demo);
        RunCase(c, {}, LUMO_PLAYER_BINARY, demo, folder.Path() + "frames");
    }
}

// Files and folders the player may not read. Root reads everything, so under root (as CI runs)
// the player, copied with the demo into a folder open to all, runs as the user nobody.
TEST(HostileFolder, UnreadableFilesAreReported) {
    const std::vector<HostileCase> cases = {
        {"an unreadable document",
         [](const std::string& d) { chmod((d + "demo.lumo").c_str(), 0); }, 2, 2,
         "demo.lumo: Permission denied"},
        {"an unreadable stub",
         [](const std::string& d) { chmod((d + kMain + "uber.shader").c_str(), 0); }, 1, 0,
         "Cannot open file for read: "},
        {"an unreadable stub folder",
         [](const std::string& d) { chmod((d + kMain + "material").c_str(), 0); }, 1, 0,
         "Cannot read folder: "},
        {"unreadable music", [](const std::string& d) { chmod((d + "demo.mp3").c_str(), 0); }, 1, 0,
         "cannot play ", false},
    };
    const bool root = geteuid() == 0;
    for (const HostileCase& c : cases) {
        const TempFolder folder;
        fs::permissions(folder.Path(), fs::perms::all);
        const std::string demo = folder.Path() + "demo/";
        const std::string frames = folder.Path() + "frames/";
        fs::create_directory(demo);
        fs::create_directory(frames);
        fs::permissions(frames, fs::perms::all);
        CopyDemo(demo);
        std::string player = LUMO_PLAYER_BINARY;
        std::vector<std::string> prefix;
        if (root) {
            player = folder.Path() + "lumo-player";
            fs::copy_file(LUMO_PLAYER_BINARY, player);
            prefix = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
        }
        c.make(demo);
        RunCase(c, prefix, player, demo, frames);
    }
}
