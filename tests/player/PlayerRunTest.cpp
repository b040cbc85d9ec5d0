/*
 * Runs the built player on the test demo, or on altered copies of it, and checks what comes out:
 * exit status, summary, log lines, captured PNG files and statistics. Tests that change the demo
 * work on a DemoCopy, so the files kept beside the tests stay as they are. The PlayerCapture tests
 * share a small frame size and a rate that gives one frame per beat, which keeps frame numbers and
 * beats equal when a run starts at beat 0. Across the tests, status 1 stands for a run that met
 * errors and 2 for an unusable option.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PlayerProcess.h"
#include "PngFile.h"
#include "TempFolder.h"

namespace {

// Binary mode keeps the bytes as they are, which copying the music and comparing PNG files rely
// on. A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The figures of the summary's "programs:" line: asked for, distinct, linked, shared, failed;
// empty without the line.
std::vector<int> ProgramFigures(const std::string& out) {
    // The pattern is static because compiling a regex is slow and it never changes. It spells out
    // the whole line up to the line break, so a change in the summary's wording makes the result
    // empty.
    static const std::regex line(
        R"(programs: (\d+) asked for, (\d+) distinct; (\d+) linked, (\d+) shared, (\d+) failed; )"
        R"([0-9.]+ s compiling \((in the driver's threads|one at a time)\)\n)");
    std::smatch found;
    std::vector<int> figures;
    if (std::regex_search(out, found, line)) {
        // Group 0 is the whole match, so the figures start at 1; the sixth group, the way of
        // compiling, is left out. The result has five figures or none, which is why callers assert
        // the size before they index it.
        for (size_t group = 1; group <= 5; ++group) {
            figures.push_back(std::stoi(found[group].str()));
        }
    }
    return figures;
}

// A copy of the test demo's files in a folder of its own, the stub folder linked.
class DemoCopy {
public:
    // The three files are copied because tests edit or remove them. The stubs are only read, so a
    // link is enough.
    DemoCopy() {
        for (const char* name : {"demo.lumo", "loading.lumo", "demo.mp3"}) {
            folder.Write(name, ReadText(TestDemoFolder() + name));
        }
        std::filesystem::create_directory_symlink(std::string(LUMO_SOURCE_DIR) + "/engine",
                                                  folder.Path() + "engine");
    }
    const std::string& Path() const { return folder.Path(); }
    void Write(const std::string& name, const std::string& text) const { folder.Write(name, text); }
    void Remove(const std::string& name) const { std::filesystem::remove(folder.Path() + name); }
    // Replaces the first `from` in the file with `to`.
    void Edit(const std::string& name, const std::string& from, const std::string& to) const {
        std::string text = ReadText(folder.Path() + name);
        const size_t at = text.find(from);
        // Stops the edit when the demo's text no longer holds `from`; otherwise the test would run
        // on an unchanged demo. The assertion returns from Edit only, so the calling test goes on,
        // already marked as failed.
        ASSERT_NE(at, std::string::npos) << from;
        folder.Write(name, text.replace(at, from.size(), to));
    }

private:
    TempFolder folder;
};

TEST(PlayerRun, ChecksTheTestDemoCleanAndSummarisesIt) {
    // Info lines shown, or the missing audio device lines below would prove nothing.
    const PlayerRun run =
        RunPlayer({"--check", "--log-level", "info", "--size", "64x36", TestDemoFolder()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "demo.lumo: ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "errors: 0\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "movie: 8 beats at 120 BPM; 4 frames drawn")) << run.out;
    EXPECT_FALSE(Contains(run.out, "has no program")) << run.out;
    EXPECT_FALSE(Contains(run.err, "[WinMain():145]: dev ")) << run.err;  // no audio devices used

    // Every request is either linked or shared, and each distinct text was linked once.
    const std::vector<int> programs = ProgramFigures(run.out);
    ASSERT_EQ(programs.size(), 5u) << run.out;
    EXPECT_GT(programs[0], 0);
    // For example, 5 programs asked for with 3 linked must show 2 shared, and then 3 distinct.
    EXPECT_EQ(programs[0], programs[2] + programs[3]) << run.out;
    EXPECT_EQ(programs[1], programs[2]) << run.out;
    EXPECT_EQ(programs[4], 0) << run.out;
}

// By default a check prints its summary on stdout and nothing else: no Info line on stderr.
// --verbose shows every line, exactly those --log-level info shows.
TEST(PlayerRun, ChecksQuietlyUnlessVerbose) {
    // All three runs share these words and differ only in the log options put before them, so a
    // difference in output comes from the log level.
    const std::vector<std::string> check{"--check", "--size", "64x36", TestDemoFolder()};
    const PlayerRun quiet = RunPlayer(check);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_TRUE(Contains(quiet.out, "errors: 0\n")) << quiet.out;

    std::vector<std::string> verboseCheck{"--verbose"};
    verboseCheck.insert(verboseCheck.end(), check.begin(), check.end());
    std::vector<std::string> infoCheck{"--log-level", "info"};
    infoCheck.insert(infoCheck.end(), check.begin(), check.end());
    const PlayerRun verbose = RunPlayer(verboseCheck);
    const PlayerRun info = RunPlayer(infoCheck);
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
    // The summary's compile time is measured, so it differs from run to run.
    const std::regex seconds("[0-9.]+ s compiling");
    // The measured time is cut from both texts, "0.42 s compiling" becoming "s compiling";
    // everything else in the summary must match exactly.
    EXPECT_EQ(std::regex_replace(verbose.out, seconds, "s compiling"),
              std::regex_replace(quiet.out, seconds, "s compiling"));
    EXPECT_EQ(verbose.err, info.err);
    // Two empty logs would be equal as well, so a few known lines are looked for to show that Info
    // lines really were printed.
    for (const char* line : {"[System::ReadFile():27]: Reading file done: ",
                             "[JSONDeserializer::JSONDeserializer():25]: Loading done.",
                             "[Pass::Operate():54]: Building shader program..."}) {
        EXPECT_TRUE(Contains(verbose.err, line)) << line << "\n" << verbose.err;
    }
}

// A pass whose fragment stub does not compile:
//
//   [Stub "test/quad-vertex"] --Vertex shader--> [Pass "broken"]
//   [Stub "test/broken-fragment"] --Fragment shader--^
TEST(PlayerRun, CheckFailsOnAStubThatDoesNotCompileAndNamesIt) {
    const DemoCopy demo;
    // The edit finds the unused Float node, writes it back and adds nodes 40 to 43 behind it. In
    // the raw string the \n and \" stay as they are for the JSON reader to decode, so the stub
    // sources get their line breaks there. The ids must not be in use in the demo.
    demo.Edit("demo.lumo", R"( {"node": "Float", "id": 26, "name": "unused", "value": 1},)",
              R"( {"node": "Float", "id": 26, "name": "unused", "value": 1},
 {"node": "Stub", "id": 40, "name": "quad vertex",
  "source": ":name \"test/quad-vertex\"\n:input vec3 aPosition\nSHADER {\n  gl_Position = vec4(aPosition, 1.0);\n}\n"},
 {"node": "Stub", "id": 41, "name": "broken fragment",
  "source": ":name \"test/broken-fragment\"\n:output vec4 GBufferTargetA\nSHADER {\n  GBufferTargetA = vec4(noSuchValue);\n}\n"},
 {"node": "Pass", "id": 42, "name": "broken",
  "slots": {"Vertex shader": {"connect": 40}, "Fragment shader": {"connect": 41}}},
 {"node": "Graph", "id": 43, "name": "extra", "slots": {"nodes": {"connect": [42]}}},)");
    // Adds graph 43 to the document's graphs, beside graph 2. Without this connection nothing in
    // the document would lead to the broken pass.
    demo.Edit("demo.lumo", R"("graphs": {"connect": [2]})", R"("graphs": {"connect": [2, 43]})");
    const PlayerRun run = RunPlayer({"--check", "--size", "64x36", demo.Path()});
    // The demo can be read, so this is status 1 for errors found, not the 2 that PlayerExitTest
    // expects for an unusable demo file.
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out,
                         "pass \"broken\" has no program (stubs \"test/quad-vertex\" and "
                         "\"test/broken-fragment\")"))
        << run.out;
    EXPECT_FALSE(Contains(run.out, "errors: 0\n")) << run.out;
    // The two streams complement each other: the summary on stdout names the pass and its stubs,
    // while the shader compiler's message on stderr names the unknown identifier.
    EXPECT_TRUE(Contains(run.err, "noSuchValue")) << run.err;
    const std::vector<int> programs = ProgramFigures(run.out);
    ASSERT_EQ(programs.size(), 5u) << run.out;
    EXPECT_EQ(programs[4], 1) << run.out;
}

// What a check reports about the files around the demo document.
TEST(PlayerRun, CheckReportsTroubleAroundTheDemo) {
    struct Case {
        const char* what;
        std::function<void(const DemoCopy&)> change;
        int exitCode;
        std::string line;  // on stderr, after the demo folder's path where it names a file
    };
    // Only the missing loading document is harmless: it is mentioned on stderr but ends with
    // status 0. The other cases end with 1, including the two tempos, although the player replaces
    // those with 135.
    const Case cases[] = {
        {"no loading document", [](const DemoCopy& d) { d.Remove("loading.lumo"); }, 0,
         "loading.lumo is missing: no loading screen"},
        {"a loading document without a movie",
         [](const DemoCopy& d) { d.Edit("loading.lumo", R"("movie": {"connect": 3}, )", ""); }, 1,
         "loading.lumo: the document has no \"movie\" node"},
        {"no music", [](const DemoCopy& d) { d.Remove("demo.mp3"); }, 1,
         "demo.mp3: No such file or directory"},
        {"music that is no sound", [](const DemoCopy& d) { d.Write("demo.mp3", "{}"); }, 1,
         "cannot play "},
        {"a tempo of 0",
         [](const DemoCopy& d) {
             d.Edit("demo.lumo", R"("BPM": {"default": 120})", R"("BPM": {"default": 0})");
         },
         1, "demo.lumo: the tempo 0 BPM cannot be played; using 135"},
        {"a negative tempo",
         [](const DemoCopy& d) {
             d.Edit("demo.lumo", R"("BPM": {"default": 120})", R"("BPM": {"default": -90})");
         },
         1, "demo.lumo: the tempo -90 BPM cannot be played; using 135"},
    };
    for (const Case& test : cases) {
        // Each case changes a fresh copy, so the changes do not add up.
        const DemoCopy demo;
        test.change(demo);
        const PlayerRun run = RunPlayer({"--check", "--size", "32x32", demo.Path()});
        EXPECT_EQ(run.exitCode, test.exitCode) << test.what << "\n" << run.out << run.err;
        EXPECT_TRUE(Contains(run.err, test.line)) << test.what << "\n" << run.err;
        // The summary has to agree with the exit status: the note about a missing loading screen
        // is not counted as an error.
        EXPECT_TRUE(Contains(run.out, "errors: " + std::string(test.exitCode == 0 ? "0" : "1")))
            << test.what << "\n"
            << run.out;
    }
}

// Frames of 64 x 36 at 2 per second: 8 beats at 120 BPM are frames 0 to 8, one every beat.
class PlayerCapture : public testing::Test {
protected:
    // These must match the "64x36" that Capture passes as text.
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 36;

    // Two frames per second are 0.5 s apart, which is one beat at 120 BPM. `more` goes behind the
    // fixed options and before the demo folder.
    static PlayerRun Capture(const std::string& folder, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments{"--capture", folder, "--size", "64x36", "--fps", "2"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back(TestDemoFolder());
        return RunPlayer(arguments);
    }

    // A directory iterator returns entries in no set order, so the names are sorted. Their numbers
    // are padded with zeros, which makes the order of names the order of frames.
    static std::vector<std::string> Frames(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PlayerCapture, WritesEveryFrameAsAPngOfTheAskedSize) {
    const TempFolder out;
    const PlayerRun run = Capture(out.Path() + "frames", {"--log-level", "info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> expected;
    // The end beat is drawn too, so beats 0 to 8 give nine files and not eight.
    for (int frame = 0; frame <= 8; ++frame) {
        expected.push_back("frame-00000" + std::to_string(frame) + ".png");
    }
    // Comparing the whole list also catches files that should not be there.
    ASSERT_EQ(Frames(out.Path() + "frames"), expected);
    for (const std::string& name : expected) {
        PngImage image;
        ASSERT_TRUE(ReadPng(out.Path() + "frames/" + name, image)) << name;
        EXPECT_EQ(image.width, kWidth) << name;
        EXPECT_EQ(image.height, kHeight) << name;
    }
    // The progress line counts from 1, so "frame 9/9" is the file frame-000008.png at beat 8.
    EXPECT_TRUE(Contains(run.err, "frame 9/9  beat 8.000")) << run.err;
    EXPECT_FALSE(Contains(run.err, "[WinMain():145]: dev ")) << run.err;  // no audio
}

// The reference frames were looked at: the amber box on its floor at beats 0 and 2, the teal
// wedge at beat 5, black after the movie's last clip.
TEST_F(PlayerCapture, FramesMatchTheReferenceImages) {
    const TempFolder out;
    const PlayerRun run = Capture(out.Path(), {"--threads", "4"});  // written side by side
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Only the presence of the variable counts, whatever its value, even an empty one.
    const bool update = std::getenv("LUMO_UPDATE_GOLDEN") != nullptr;
    for (const char* name :
         {"frame-000000.png", "frame-000002.png", "frame-000005.png", "frame-000008.png"}) {
        const std::string reference = std::string(LUMO_TEST_DATA) + "/player/reference/" + name;
        if (update) {
            // The new frame replaces the reference before both are read, so in this mode a frame
            // is compared with its own copy. The result says nothing about the picture, which has
            // to be looked at by eye.
            std::filesystem::copy_file(out.Path() + name, reference,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        PngImage actual;
        PngImage expected;
        ASSERT_TRUE(ReadPng(out.Path() + name, actual)) << name;
        ASSERT_TRUE(ReadPng(reference, expected)) << name;
        // The loop below indexes both images with one counter, so unequal sizes must end the test
        // here.
        ASSERT_EQ(actual.rgba.size(), expected.rgba.size()) << name;
        size_t differing = 0;
        for (size_t byte = 0; byte < actual.rgba.size(); ++byte) {
            // A byte may be off by up to 3, which leaves room for small rounding differences: 100
            // against 103 passes, 100 against 104 is counted. Not one byte may exceed that.
            differing += std::abs(actual.rgba[byte] - expected.rgba[byte]) > 3 ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << name;
    }
}

TEST_F(PlayerCapture, TwoCapturesAreByteIdentical) {
    const TempFolder first;
    const TempFolder second;
    for (const TempFolder* folder : {&first, &second}) {
        // Frames start at --from and not on whole beats. After 3.5 the next would be 4.5, which is
        // past --to, so no frame falls on beat 4 itself. Three threads write the files, so the
        // order in which they finish must not show in the result.
        const PlayerRun run =
            Capture(folder->Path(), {"--from", "1.5", "--to", "4", "--threads", "3"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const std::vector<std::string> names = Frames(first.Path());
    ASSERT_EQ(names.size(), 3u);  // beats 1.5, 2.5 and 3.5
    ASSERT_EQ(Frames(second.Path()), names);
    for (const std::string& name : names) {
        const std::string bytes = ReadText(first.Path() + name);
        // ReadText returns an empty string for a file it cannot read, and two of those would
        // compare as equal.
        EXPECT_FALSE(bytes.empty());
        // The comparison is made inside EXPECT_TRUE so that a failure prints the file's name and
        // not two whole PNG files.
        EXPECT_TRUE(bytes == ReadText(second.Path() + name)) << name;
    }
}

// The benchmark's own line and the statistics describe the same 9 frames: on stdout and in JSON.
TEST_F(PlayerCapture, BenchmarkReportsTheStatisticsOfItsFrames) {
    const TempFolder out;
    const std::string json = out.Path() + "stats.json";
    const PlayerRun run = RunPlayer({"--benchmark", "--size", "64x36", "--fps", "2", "--stats",
                                     "--stats-json", json, TestDemoFolder()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "benchmark: 9 frames of 64 x 36:")) << run.out;
    EXPECT_TRUE(Contains(run.out, "frames: 9, ")) << run.out;
    // Which bar is slowest depends on the machine; the test demo's 8 beats are bars 1 and 2.
    EXPECT_TRUE(Contains(run.out, "slowest bars (mean frame time): ")) << run.out;
    // The two bars are looked for separately because either may come first in the list.
    EXPECT_TRUE(Contains(run.out, " 1 (") && Contains(run.out, " 2 (")) << run.out;
    const std::string text = ReadText(json);
    // The comma belongs to the search: without it a count such as 90 would match as well.
    EXPECT_TRUE(Contains(text, "\"frames\": 9,")) << text;
    EXPECT_TRUE(Contains(text, "\"gpuFrames\": ")) << text;

    // An unwritable statistics file ends with status 1, unlike the capture folder in the next
    // test, which counts as a bad option and gives 2.
    const PlayerRun unwritable =
        RunPlayer({"--benchmark", "--size", "64x36", "--fps", "2", "--stats-json",
                   "/no/such/folder/stats.json", TestDemoFolder()});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(Contains(unwritable.err, "cannot write /no/such/folder/stats.json"))
        << unwritable.err;
}

TEST_F(PlayerCapture, AFolderThatCannotBeMadeIsABadOption) {
    const TempFolder out;
    // A plain file stands where a parent folder would be needed, so "frames" cannot be made below
    // it, whatever rights the user running the test has.
    const std::string file = out.Write("file", "x");
    const PlayerRun run = Capture(file + "/frames");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(run.err, "cannot write " + file + "/frames")) << run.err;
}

}  // namespace
