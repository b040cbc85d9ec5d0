#include "player/FrameCapture.h"

#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/LogPrefix.h"
#include "core/Logger.h"
#include "platform/PngFile.h"
#include "platform/Window.h"

FrameCapture::FrameCapture(std::string folder, float beatsPerMinute, double framesPerSecond)
    : folder(std::move(folder)),
      beatsPerFrame(static_cast<double>(beatsPerMinute) / 60.0 / framesPerSecond),
      started(std::chrono::steady_clock::now()) {}

bool FrameCapture::MakeFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot write %s: %s", folder.c_str(),
            error ? error.message().c_str() : "not a folder");
        return false;
    }
    return true;
}

float FrameCapture::BeatOf(float fromBeat, int64_t index) const {
    return static_cast<float>(static_cast<double>(fromBeat) +
                              static_cast<double>(index) * beatsPerFrame);
}

// Estimated in double precision, then moved to the exact edge of the frames' float beats.
int64_t FrameCapture::CountFrames(float fromBeat, float toBeat) const {
    if (!(fromBeat <= toBeat)) {
        return 0;
    }
    const double span = static_cast<double>(toBeat) - static_cast<double>(fromBeat);
    int64_t count = static_cast<int64_t>(std::floor(span / beatsPerFrame)) + 1;
    while (BeatOf(fromBeat, count) <= toBeat) {
        ++count;
    }
    while (count > 0 && BeatOf(fromBeat, count - 1) > toBeat) {
        --count;
    }
    return count;
}

std::string FrameCapture::FileName(int64_t index) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%06" PRId64 ".png", index);
    return name;
}

bool FrameCapture::WriteFrame(const Window& window, int64_t index) const {
    const std::vector<uint8_t> rgb = window.ReadPixels();
    const std::string path = (std::filesystem::path(folder) / FileName(index)).string();
    return WritePngFile(path, window.GetWidth(), window.GetHeight(), 3, rgb.data());
}

void FrameCapture::ReportProgress(int64_t index, int64_t count, float beat) const {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double done = static_cast<double>(index + 1);
    const double rate = seconds > 0.0 ? done / seconds : 0.0;
    const int64_t left =
        rate > 0.0 ? static_cast<int64_t>(static_cast<double>(count - index - 1) / rate + 0.5) : 0;
    const bool terminal = isatty(fileno(stderr)) != 0;
    std::fprintf(stderr,
                 "%sframe %" PRId64 "/%" PRId64 "  beat %.3f  %.1f fps  %" PRId64 ":%02" PRId64
                 " left%s",
                 terminal ? "\r" : "", index + 1, count, static_cast<double>(beat), rate, left / 60,
                 left % 60, terminal ? "  " : "\n");
}

void FrameCapture::Finish() const {
    if (isatty(fileno(stderr)) != 0) {
        std::fputc('\n', stderr);
    }
}
