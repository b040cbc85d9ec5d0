#include "player/VideoExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "core/LogPrefix.h"
#include "core/Logger.h"
#include "player/FramePipeline.h"
#include "player/VideoProbe.h"

namespace {

constexpr int kEncoderNiceSteps = 10;

std::string Extension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

std::string ContainerOf(const std::string& path) {
    const std::string extension = Extension(path);
    return extension == ".mp4"    ? "mp4"
           : extension == ".mkv"  ? "matroska"
           : extension == ".webm" ? "webm"
                                  : "";
}

std::string Seconds(double seconds) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.6f", seconds);
    return text;
}

// Each line of the encoder's report, indented under the Error line that names it.
void LogLines(const std::string& lines) {
    std::istringstream stream(lines);
    std::string line;
    while (std::getline(stream, line)) {
        Log(LogLevel::Error, LOG_PREFIX, "  ffmpeg: %s", line.c_str());
    }
}

// Whether a file can be made at `path`: made and removed again. The reason when not.
std::string CannotWrite(const std::string& path) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return errno == EEXIST ? std::string() : std::strerror(errno);
    }
    close(descriptor);
    unlink(path.c_str());
    return std::string();
}

}  // namespace

FrameRate FrameRate::Near(double framesPerSecond) {
    const double ntsc = framesPerSecond * 1.001;
    if (std::fabs(ntsc - std::round(ntsc)) < 0.003 && std::round(ntsc) >= 1.0 &&
        std::fabs(framesPerSecond - std::round(framesPerSecond)) > 0.003) {
        return {static_cast<int64_t>(std::round(ntsc)) * 1000, 1001};
    }
    if (std::fabs(framesPerSecond - std::round(framesPerSecond)) < 1e-9) {
        return {static_cast<int64_t>(std::round(framesPerSecond)), 1};
    }
    return {static_cast<int64_t>(std::round(framesPerSecond * 1000.0)), 1000};
}

std::string FrameRate::Text() const {
    return std::to_string(numerator) + "/" + std::to_string(denominator);
}

VideoExport::VideoExport(Settings settings)
    : settings(std::move(settings)),
      picturePath(this->settings.path + ".picture.part"),
      partPath(this->settings.path + ".part") {}

VideoExport::~VideoExport() {
    if (encoder.IsRunning() || pipeline != nullptr) {
        Abandon();
    }
}

bool VideoExport::CheckSettings(const Settings& settings) {
    if (ContainerOf(settings.path).empty()) {
        Log(LogLevel::Error, LOG_PREFIX,
            "cannot export %s: unknown video type \"%s\" (use .mp4, .mkv or .webm)",
            settings.path.c_str(), Extension(settings.path).c_str());
        return false;
    }
    if (settings.width % 2 != 0 || settings.height % 2 != 0) {
        Log(LogLevel::Error, LOG_PREFIX,
            "cannot export %s: %d x %d is not an even size, which yuv420p needs; try --size %dx%d",
            settings.path.c_str(), settings.width, settings.height,
            settings.width + settings.width % 2, settings.height + settings.height % 2);
        return false;
    }
    for (const char* program : {"ffmpeg", "ffprobe"}) {
        if (ChildProcess::FindOnPath(program).empty()) {
            Log(LogLevel::Error, LOG_PREFIX,
                "cannot export %s: %s is not on PATH (install Debian's ffmpeg package)",
                settings.path.c_str(), program);
            return false;
        }
    }
    const std::string reason = CannotWrite(settings.path + ".part");
    if (!reason.empty()) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot write %s: %s", settings.path.c_str(),
            reason.c_str());
        return false;
    }
    return true;
}

bool VideoExport::IsWebm() const {
    return ContainerOf(settings.path) == "webm";
}

std::vector<std::string> VideoExport::PictureCommand() const {
    std::vector<std::string> command{
        ffmpeg, "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "rawvideo",
        "-pix_fmt", "rgba", "-s",
        std::to_string(settings.width) + "x" + std::to_string(settings.height), "-framerate",
        settings.rate.Text(), "-i", "pipe:0",
        // The frames come bottom row first, as OpenGL reads them.
        "-vf", "vflip", "-an", "-pix_fmt", "yuv420p"};
    const std::string crf = std::to_string(settings.crf);
    if (IsWebm()) {
        command.insert(command.end(), {"-c:v", "libvpx-vp9", "-crf", crf, "-b:v", "0", "-deadline",
                                       "good", "-cpu-used", "4", "-row-mt", "1"});
    } else {
        command.insert(command.end(), {"-c:v", "libx264", "-preset", settings.preset, "-crf", crf});
    }
    command.insert(command.end(), {"-f", ContainerOf(settings.path), picturePath});
    return command;
}

// The music from the first frame's time, padded with silence or cut to the picture's length, so
// that the sound starts and ends with the picture. An MP3's encoder delay is taken off by the
// decoder (from the encoder's info frame), and the priming of the sound encoder is declared in
// the file (an edit list, a codec delay), so the first picture and its sound line up.
std::vector<std::string> VideoExport::MuxCommand(int64_t frames) const {
    const double start = static_cast<double>(settings.firstFrame) / settings.rate.Value();
    const double length = static_cast<double>(frames) / settings.rate.Value();
    std::vector<std::string> command{ffmpeg,  "-hide_banner", "-nostdin", "-loglevel",
                                     "error", "-y",           "-i",       picturePath};
    const bool music = !settings.musicPath.empty();
    if (music) {
        command.insert(command.end(),
                       {"-i", settings.musicPath, "-map", "0:v", "-map", "1:a", "-af",
                        "atrim=start=" + Seconds(start) +
                            ",asetpts=PTS-STARTPTS,apad,atrim=end=" + Seconds(length)});
        if (IsWebm()) {
            command.insert(command.end(), {"-c:a", "libopus", "-b:a", "160k"});
        } else {
            command.insert(command.end(), {"-c:a", "aac", "-b:a", "192k"});
        }
    }
    command.insert(command.end(), {"-c:v", "copy", "-metadata",
                                   "comment=lumo-player first frame at " + Seconds(start) + " s"});
    if (!IsWebm() && ContainerOf(settings.path) == "mp4") {
        command.insert(command.end(), {"-movflags", "+faststart"});
    }
    command.insert(command.end(), {"-f", ContainerOf(settings.path), partPath});
    return command;
}

bool VideoExport::Start() {
    ffmpeg = ChildProcess::FindOnPath("ffmpeg");
    if (!encoder.Start(PictureCommand(), true, false)) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot start ffmpeg: %s", encoder.LastLines().c_str());
        return false;
    }
    // The renderer's threads meet at the end of every frame, so one of them held up by an
    // encoder thread holds up the frame: the encoder runs below the player's priority and takes
    // the time the renderer leaves. It still gets every core the renderer does not use, and the
    // renderer waits for it when the queue is full, so nothing is dropped.
    encoder.LowerPriority(kEncoderNiceSteps);
    // One worker feeds the pipe, in frame order; ffmpeg encodes on threads of its own.
    pipeline = std::make_unique<FramePipeline>(
        settings.width, settings.height, 1,
        [this](const EncoderQueue::Frame& frame, std::string& error) {
            if (encoder.Write(frame.pixels.data(), frame.pixels.size())) {
                return true;
            }
            error = "ffmpeg stopped reading at frame " + std::to_string(frame.index);
            return false;
        });
    return true;
}

bool VideoExport::Submit(int64_t index) {
    return pipeline->Submit(index);
}

void VideoExport::ReportEncoderFailure(const char* step, ChildProcess& process, int status) const {
    Log(LogLevel::Error, LOG_PREFIX, "ffmpeg failed while %s %s (exit status %d)", step,
        settings.path.c_str(), status);
    LogLines(process.LastLines());
}

// The pipe closed: the encoder writes what it has and ends.
bool VideoExport::EndPicture() {
    const bool fed = pipeline->Finish();
    pipeline.reset();
    encoderPeak = encoder.PeakKilobytes();
    const int status = encoder.Wait();
    if (!fed || status != 0) {
        ReportEncoderFailure("encoding the picture of", encoder, status);
        return false;
    }
    return true;
}

bool VideoExport::Mux(int64_t frames) {
    ChildProcess muxer;
    if (!muxer.Start(MuxCommand(frames), false, false)) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot start ffmpeg: %s", muxer.LastLines().c_str());
        return false;
    }
    const int status = muxer.Wait();
    if (status != 0) {
        ReportEncoderFailure("adding the music to", muxer, status);
        return false;
    }
    return true;
}

bool VideoExport::Finish(int64_t frames) {
    if (!EndPicture() || !Mux(frames)) {
        Abandon();
        return false;
    }
    std::error_code error;
    std::filesystem::rename(partPath, settings.path, error);
    if (error) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot write %s: %s", settings.path.c_str(),
            error.message().c_str());
        Abandon();
        return false;
    }
    std::filesystem::remove(picturePath, error);
    const VideoProbe::Expected expected{frames, settings.rate.Value(), settings.width,
                                        settings.height, !settings.musicPath.empty()};
    return VideoProbe::Check(settings.path, expected);
}

void VideoExport::Abandon() {
    encoder.Terminate();
    pipeline.reset();
    encoder.Wait();
    std::error_code error;
    std::filesystem::remove(picturePath, error);
    std::filesystem::remove(partPath, error);
}
