/*
 * Runs the player as a process of its own to export videos, then decodes the results with ffmpeg
 * and ffprobe and compares pictures, sound and timing with what the demo should give. The helpers
 * build on Output(), which returns an empty string when a tool fails, so the tests check sizes or
 * contents before they index into decoded data. Both tools must be on PATH. Two tests change PATH
 * for a single player run and put it back straight after, because the variable belongs to the
 * whole test process.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlayerProcess.h"
#include "PngFile.h"
#include "TempFolder.h"
#include "platform/ChildProcess.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What a program wrote on its standard output; empty when it failed.
std::string Output(std::vector<std::string> command) {
    command.front() = ChildProcess::FindOnPath(command.front());
    ChildProcess process;
    if (!process.Start(command, false, true)) {
        return std::string();
    }
    return process.Wait() == 0 ? process.Output() : std::string();
}

// "key=value" lines of ffprobe about the first stream of `type`.
std::string Probe(const std::string& file, const std::string& type, const std::string& entries) {
    // ffprobe fills in nb_read_packets only with -count_packets, and nw=1 leaves out the section
    // lines around the values. The type is "v" or "a", which gives a selector such as "v:0".
    return Output({"ffprobe", "-v", "error", "-select_streams", type + ":0", "-count_packets",
                   "-show_entries", "stream=" + entries, "-of", "default=nw=1", file});
}

// The decoded frames of `file` as gray bytes, one frame after another.
std::string GrayFrames(const std::string& file) {
    // Gray raw video is one byte per pixel without headers, so frame n starts at byte n * width *
    // height.
    return Output(
        {"ffmpeg", "-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "gray", "pipe:1"});
}

// The decoded sound as mono 16-bit samples at `rate`.
std::vector<int16_t> Samples(const std::string& file, int rate) {
    // -vn drops the picture and -ac 1 mixes the channels into one. The bytes are little-endian and
    // are copied as they are, so the host has to be little-endian too.
    const std::string bytes = Output({"ffmpeg", "-v", "error", "-i", file, "-vn", "-ac", "1", "-ar",
                                      std::to_string(rate), "-f", "s16le", "pipe:1"});
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// A demo folder of `documentFolder`'s documents, the stub folder linked, and music that clicks
// at the start of every beat of 120 BPM for `seconds`, made with ffmpeg.
class ClickDemo {
public:
    ClickDemo(const std::string& documentFolder, int seconds) {
        std::filesystem::copy_file(documentFolder + "demo.lumo", folder.Path() + "demo.lumo");
        std::filesystem::create_directory_symlink(std::string(LUMO_SOURCE_DIR) + "/engine",
                                                  folder.Path() + "engine");
        // At 120 BPM a beat lasts 0.5 s. The expression sounds a 1000 Hz sine for the first 5 ms
        // of each half second, five full waves, and is silent for the rest. The commas are escaped
        // because a bare comma would end the filter.
        Output({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                "aevalsrc=if(lt(mod(t\\,0.5)\\,0.005)\\,0.8*sin(2*PI*1000*t)\\,0):s=44100:d=" +
                    std::to_string(seconds),
                "-c:a", "libmp3lame", "-b:a", "128k", folder.Path() + "demo.mp3"});
    }
    const std::string& Path() const { return folder.Path(); }

private:
    TempFolder folder;
};

std::string FlashDemoFolder() {
    // The slash at the end is needed: ClickDemo appends the file name directly.
    return std::string(LUMO_TEST_DATA) + "/player/flash/";
}

// 8 beats at 120 BPM: 4 seconds, 40 frames at 10 per second.
TEST(VideoExport, WritesTheFramesAndTheMusicAndMatchesTheCapture) {
    const TempFolder out;
    const std::string video = out.Path() + "demo.mp4";
    const PlayerRun run =
        RunPlayer({"--video", video, "--size", "160x90", "--fps", "10", TestDemoFolder()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "demo.mp4: 40 frames at 10.000 fps, 160 x 90")) << run.out;
    EXPECT_FALSE(std::filesystem::exists(video + ".part"));
    EXPECT_FALSE(std::filesystem::exists(video + ".picture.part"));
    const std::string picture = Probe(video, "v", "width,height,r_frame_rate,nb_read_packets");
    EXPECT_TRUE(Contains(picture, "width=160\nheight=90\nr_frame_rate=10/1\nnb_read_packets=40"))
        << picture;
    const std::string sound = Probe(video, "a", "codec_name,duration");
    EXPECT_TRUE(Contains(sound, "codec_name=aac")) << sound;
    const size_t at = sound.find("duration=");
    ASSERT_NE(at, std::string::npos) << sound;
    // The 9 skips "duration=", and atof stops at the end of the line. AAC is coded in blocks of
    // 1024 samples, about 23 ms at 44.1 kHz, so the length need not be exactly 4 s.
    EXPECT_NEAR(std::atof(sound.c_str() + at + 9), 4.0, 0.03) << sound;

    // The frame at beat 5 (frame 25) against the capture of that beat.
    const PlayerRun capture = RunPlayer({"--capture", out.Path() + "frames", "--size", "160x90",
                                         "--from", "5", "--to", "5", TestDemoFolder()});
    ASSERT_EQ(capture.exitCode, 0) << capture.err;
    PngImage expected;
    ASSERT_TRUE(ReadPng(out.Path() + "frames/frame-000000.png", expected));
    const std::string frames = GrayFrames(video);
    // Guards the indexing below: frame 25 begins at byte 25 * 14400 = 360000 of 576000.
    ASSERT_EQ(frames.size(), 40u * 160u * 90u);
    double difference = 0.0;
    for (size_t pixel = 0; pixel < 160u * 90u; ++pixel) {
        const uint8_t* rgba = &expected.rgba[pixel * 4];
        const double gray = 0.299 * rgba[0] + 0.587 * rgba[1] + 0.114 * rgba[2];
        // char may be signed, in which case a gray of 200 would read as -56 without the cast.
        difference += std::fabs(gray - static_cast<uint8_t>(frames[25u * 160u * 90u + pixel]));
    }
    // The mean error per pixel may reach 6 of 255 levels, which leaves room for lossy encoding and
    // colour conversion.
    EXPECT_LT(difference / (160.0 * 90.0), 6.0);
}

// Each beat's flash frame against the onset of its click, from the first beat to the last.
TEST(VideoExport, TheFlashOfEveryBeatLinesUpWithItsClick) {
    const ClickDemo demo(FlashDemoFolder(), 4);
    const TempFolder out;
    const std::string video = out.Path() + "flash.mp4";
    const double fps = 30.0;
    const PlayerRun run =
        RunPlayer({"--video", video, "--size", "64x36", "--fps", "30", demo.Path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::string frames = GrayFrames(video);
    const size_t frameBytes = 64 * 36;
    std::vector<double> flashes;
    bool lit = false;
    for (size_t frame = 0; frame < frames.size() / frameBytes; ++frame) {
        double sum = 0.0;
        for (size_t pixel = 0; pixel < frameBytes; ++pixel) {
            sum += static_cast<uint8_t>(frames[frame * frameBytes + pixel]);
        }
        const bool bright = sum / frameBytes > 128.0;
        // Only the change from dark to bright counts, so a flash that lasts several frames is
        // noted once, at its first frame. At 30 fps frame 15 gives 0.5 s.
        if (bright && !lit) {
            flashes.push_back(static_cast<double>(frame) / fps);
        }
        lit = bright;
    }
    const int rate = 48000;
    const std::vector<int16_t> samples = Samples(video, rate);
    std::vector<double> clicks;
    // Starting with a full second of quiet lets a click at the very first sample count.
    size_t quiet = rate;  // samples since the last loud one
    for (size_t i = 0; i < samples.size(); ++i) {
        const bool loud = std::abs(samples[i]) > 4000;
        // A sine passes through zero, so single samples inside a click are quiet. A new click
        // needs more than 4800 quiet samples (0.1 s) before it; beats are 24000 samples apart.
        if (loud && quiet > static_cast<size_t>(rate / 10)) {
            clicks.push_back(static_cast<double>(i) / rate);
        }
        quiet = loud ? 0 : quiet + 1;
    }
    // The loop below indexes both lists by beat, so both must hold all 8 entries.
    ASSERT_EQ(flashes.size(), 8u);
    ASSERT_EQ(clicks.size(), 8u);
    for (size_t beat = 0; beat < flashes.size(); ++beat) {
        // Half a frame at 30 fps is about 16.7 ms.
        EXPECT_LT(std::fabs(clicks[beat] - flashes[beat]), 0.5 / fps)
            << "beat " << beat << ": click at " << clicks[beat] << " s, flash at " << flashes[beat]
            << " s";
    }
}

// Three consecutive ranges joined decode to the same frames as the whole range at once.
TEST(VideoExport, ConsecutiveRangesJoinIntoTheWholeExport) {
    const TempFolder out;
    // The joined pieces are compared with the whole byte for byte, which leaves no room for
    // compression loss that differs between exports, hence --crf 0.
    const auto Export = [&](const std::string& name, const char* from, const char* to) {
        const PlayerRun run =
            RunPlayer({"--video", out.Path() + name, "--size", "64x36", "--fps", "10", "--crf", "0",
                       "--from", from, "--to", to, TestDemoFolder()});
        EXPECT_EQ(run.exitCode, 0) << name << "\n" << run.err;
    };
    Export("whole.mp4", "0", "8");
    // A frame lasts 0.2 beats here, so 2.1 falls between frame 10 (beat 2.0) and frame 11 (beat
    // 2.2), while beat 5 is exactly frame 25. At either cut a frame must go to one piece, not to
    // both or neither, or the total is not 40.
    Export("a.mp4", "0", "2.1");
    Export("b.mp4", "2.1", "5");
    Export("c.mp4", "5", "8");
    const std::string joined = out.Path() + "joined.mp4";
    const std::string report = Output(
        {"bash", std::string(LUMO_SOURCE_DIR) + "/tools/join-video.sh", joined, TestDemoFolder(),
         out.Path() + "a.mp4", out.Path() + "b.mp4", out.Path() + "c.mp4"});
    EXPECT_TRUE(Contains(report, "40 frames")) << report;
    const std::string whole = GrayFrames(out.Path() + "whole.mp4");
    // Without this check two failed decodes, both empty, would compare as equal.
    ASSERT_EQ(whole.size(), 40u * 64u * 36u);
    // A plain comparison keeps a mismatch from printing 92160 bytes of picture.
    EXPECT_TRUE(GrayFrames(joined) == whole);
    const std::string sound = Probe(joined, "a", "duration");
    // With no output find() gives npos, and adding 1 wraps to 0, so atof reads an empty string as
    // 0 and the check fails.
    EXPECT_NEAR(std::atof(sound.c_str() + sound.find('=') + 1), 4.0, 0.03) << sound;
}

// Refused before anything is drawn (2), or failing on the way (1); never a file under the name.
TEST(VideoExport, BadInputIsRefusedWithAClearLine) {
    const TempFolder out;
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string path;  // "" for the default PATH
        int exitCode;
        std::string line;
    };
    // A regular file used as if it were a folder makes the system answer "Not a directory",
    // whatever rights the user has.
    const std::string file = out.Write("file", "x");
    const Case cases[] = {
        {"no ffmpeg",
         {"--video", out.Path() + "a.mp4"},
         "/nonexistent",
         2,
         "ffmpeg is not on PATH"},
        {"an unwritable output",
         {"--video", file + "/a.mp4"},
         "",
         2,
         "cannot write " + file + "/a.mp4: Not a directory"},
        {"an unknown extension",
         {"--video", out.Path() + "a.avi"},
         "",
         2,
         "unknown video type \".avi\""},
        {"no frame rate",
         {"--video", out.Path() + "a.mp4", "--fps", "0"},
         "",
         2,
         "--fps: expected a number above 0"},
        {"an odd size",
         {"--video", out.Path() + "a.mp4", "--size", "63x35"},
         "",
         2,
         "63 x 35 is not an even size, which yuv420p needs; try --size 64x36"},
    };
    for (const Case& test : cases) {
        std::vector<std::string> arguments = test.arguments;
        // Cases without a size of their own get a small even one; the odd-size case keeps its
        // 63x35.
        if (std::find(arguments.begin(), arguments.end(), "--size") == arguments.end()) {
            arguments.insert(arguments.end(), {"--size", "64x36"});
        }
        arguments.push_back(TestDemoFolder());
        const char* oldPath = std::getenv("PATH");
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        const std::string saved = oldPath != nullptr ? oldPath : "";
        if (!test.path.empty()) {
            setenv("PATH", test.path.c_str(), 1);
        }
        const PlayerRun run = RunPlayer(arguments);
        // Restored before the next case, which may rely on the default PATH to find ffmpeg.
        setenv("PATH", saved.c_str(), 1);
        EXPECT_EQ(run.exitCode, test.exitCode) << test.what << "\n" << run.err;
        EXPECT_TRUE(Contains(run.err, test.line)) << test.what << "\n" << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(out.Path() + "a.mp4"));
}

// An encoder that dies half-way: its last lines, exit 1, no file under the final name. A fake
// ffmpeg first on PATH reads a little of the picture and fails.
TEST(VideoExport, AnEncoderKilledMidwayFailsTheExport) {
    const TempFolder tools;
    // The script takes 100000 bytes, prints one line and kills its own shell, so it ends by a
    // signal and not with an exit status. The 40 frames hold 92160 pixels; even at 1.5 bytes per
    // pixel that is 138240 bytes, so the picture is still being sent when the reader goes away.
    const std::string fake =
        tools.Write("ffmpeg",
                    "#!/bin/sh\nhead -c 100000 >/dev/null\necho 'fake encoder: killed' >&2\n"
                    "kill -9 $$\n");
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    // The real ffprobe is looked up while PATH is still unchanged and linked beside the fake, so
    // both names resolve in this folder.
    std::filesystem::create_symlink(ChildProcess::FindOnPath("ffprobe"), tools.Path() + "ffprobe");
    const TempFolder out;
    const std::string saved = std::getenv("PATH");
    // The old PATH stays behind the new folder, since the script itself needs head.
    setenv("PATH", (tools.Path() + ":" + saved).c_str(), 1);
    const PlayerRun run = RunPlayer(
        {"--video", out.Path() + "a.mp4", "--size", "64x36", "--fps", "10", TestDemoFolder()});
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, "ffmpeg failed while encoding the picture of")) << run.err;
    EXPECT_TRUE(Contains(run.err, "ffmpeg: fake encoder: killed")) << run.err;
    // The tools live in another folder, so this one must be entirely empty: neither the video nor
    // a ".part" file may remain.
    EXPECT_TRUE(std::filesystem::is_empty(out.Path())) << "files left behind";
}

}  // namespace
