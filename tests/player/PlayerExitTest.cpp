/*
 * Runs the built player as a child process with command lines and demo folders it has to refuse,
 * and checks the exit status together with the text on stdout and stderr. Option cases go straight
 * to RunPlayer. Folder cases first build a sound folder with MakeDemo, then spoil one thing in it
 * and run --check on it, so the message found belongs to that one change. The help and version
 * texts are checked the same way, with status 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PlayerProcess.h"
#include "TempFolder.h"

namespace {

// The smallest document the player plays: a movie without clips, at the default tempo.
const char* const kEmptyMovie = R"({"nodes": [
 {"node": "Document", "id": 1, "slots": {"movie": {"connect": 2}, "properties": {"connect": 3}}},
 {"node": "Movie", "id": 2},
 {"node": "Properties", "id": 3}
]})";

// A demo folder of its own: the two documents and a link to the library's stubs.
void MakeDemo(const TempFolder& folder) {
    // Both documents get the same text, so a case that spoils demo.lumo still leaves a playable
    // loading.lumo beside it.
    folder.Write("demo.lumo", kEmptyMovie);
    folder.Write("loading.lumo", kEmptyMovie);
    std::filesystem::create_directory_symlink(std::string(LUMO_SOURCE_DIR) + "/engine",
                                              folder.Path() + "engine");
}

// For a symbolic link remove_all deletes the link and not what it points to, so removing "engine"
// leaves the library's own folder untouched.
void Remove(const TempFolder& folder, const std::string& name) {
    std::filesystem::remove_all(folder.Path() + name);
}

TEST(PlayerExit, BadOptionsAreUsageErrors) {
    // Some values are malformed, others just outside a range: -1000.5 is refused while
    // PlayerOptionsTest has -1000 accepted. The rest are well-formed options in a wrong
    // combination, such as --from without --capture.
    const std::vector<std::vector<std::string>> cases = {
        {"--size", "0x0"},
        {"--size", "640x0"},
        {"--size", "-640x480"},
        {"--size", "640"},
        {"--size", "640x480x2"},
        {"--size", "wide"},
        {"--size", "1x99999"},
        {"--capture", "frames", "--fps", "0"},
        {"--capture", "frames", "--fps", "-30"},
        {"--capture", "frames", "--fps", "nan"},
        {"--capture", "frames", "--fps", "fast"},
        {"--capture", "frames", "--from", "4", "--to", "2"},
        {"--capture", "frames", "--from", "-1"},
        {"--from", "1"},
        {"--fps", "30"},
        {"--check", "--capture", "frames"},
        {"--log-level", "loud"},
        {"--start", "-1"},
        {"--start", "nan"},
        {"--start", "inf"},
        {"--audio-offset", "1001"},
        {"--audio-offset", "-1000.5"},
        {"--audio-offset", "nan"},
        {"--clock", "wall"},
        {"--display", "-1"},
        {"--check", "--dev"},
        {"--capture", "frames", "--start", "4"},
        {"--check", "--stats"},
        {"--fullscreen", "--windowed"},
        {"--bogus"},
        {"/no/such/demo/folder"},
        {TestDemoFolder(), "a second folder"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const PlayerRun run = RunPlayer(arguments);
        // The joined line only labels a failure. The player gets each word as one argument, so "a
        // second folder" stays a single word.
        std::string line;
        for (const std::string& word : arguments) {
            line += word + " ";
        }
        // A crash cannot pass for a refusal: RunPlayer leaves -1 when the child does not exit
        // normally.
        EXPECT_EQ(run.exitCode, 2) << line << "\n" << run.err;
        EXPECT_NE(run.err.find("Run with --help for more information."), std::string::npos)
            << line << "\n"
            << run.err;
    }
}

TEST(PlayerExit, HelpAndVersionEndCleanly) {
    const PlayerRun help = RunPlayer({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"DEMO_DIR", "--windowed", "--size WxH", "--no-vsync", "--check", "--capture DIR", "--fps",
          "--from", "--to", "--log-level", "--verbose", "Exit status:"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;
    }
    const PlayerRun version = RunPlayer({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can match only at the very start, so this demands a
    // prefix; find would accept the name anywhere.
    EXPECT_EQ(version.out.rfind("lumo-player ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find(" (source revision "), std::string::npos) << version.out;
    // An empty revision would leave exactly this text, and the check above would still accept it.
    EXPECT_EQ(version.out.find("(source revision )"), std::string::npos) << version.out;
}

// Whatever the demo folder lacks, one line says what and the exit status is 2.
TEST(PlayerExit, AMissingOrUnusableDemoFileEndsWithStatusTwo) {
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> spoil;
        std::string message;  // after the folder's path
    };
    const Case cases[] = {
        {"no demo document", [](const TempFolder& f) { Remove(f, "demo.lumo"); },
         "demo.lumo: No such file or directory"},
        {"a folder for the demo document",
         [](const TempFolder& f) {
             // The file has to go first, since a folder cannot be made under a name that is taken.
             Remove(f, "demo.lumo");
             f.MakeFolder("demo.lumo");
         },
         "demo.lumo: Is a directory"},
        {"no stub folder", [](const TempFolder& f) { Remove(f, "engine"); },
         "engine/main/: not a folder"},
        {"a folder for the loading document",
         [](const TempFolder& f) {
             Remove(f, "loading.lumo");
             f.MakeFolder("loading.lumo");
         },
         "loading.lumo: Is a directory"},
        {"a demo without a movie",
         [](const TempFolder& f) {
             f.Write("demo.lumo", R"({"nodes": [{"node": "Document", "id": 1,
                 "slots": {"properties": {"connect": 2}}}, {"node": "Properties", "id": 2}]})");
         },
         "demo.lumo: the document has no \"movie\" node"},
        {"a demo without properties",
         [](const TempFolder& f) {
             f.Write("demo.lumo", R"({"nodes": [{"node": "Document", "id": 1,
                 "slots": {"movie": {"connect": 2}}}, {"node": "Movie", "id": 2}]})");
         },
         "demo.lumo: the document has no \"properties\" node"},
        {"a demo that is no document", [](const TempFolder& f) { f.Write("demo.lumo", "{]"); },
         "demo.lumo: the document has no \"Document\" node"},
    };
    for (const Case& test : cases) {
        // A new folder for each case keeps one case's damage out of the next.
        const TempFolder demo;
        MakeDemo(demo);
        test.spoil(demo);
        const PlayerRun run = RunPlayer({"--check", demo.Path()});
        EXPECT_EQ(run.exitCode, 2) << test.what << "\n" << run.err;
        const std::string documentLine = demo.Path() + test.message;
        EXPECT_NE(run.err.find(documentLine), std::string::npos)
            << test.what << ": expected " << documentLine << "\n"
            << run.err;
        // A check prints its summary on stdout, so an empty stdout shows that the run stopped
        // before it.
        EXPECT_EQ(run.out, "") << test.what;
    }
}

}  // namespace
