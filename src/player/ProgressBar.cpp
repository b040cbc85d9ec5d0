/*
 * Writes a progress line to stderr for each finished frame, with the rate averaged since
 * construction and the time left worked out from that rate. The constructor settles once whether
 * stderr is a terminal, which decides between overwriting the line and starting a new one.
 */
#include "player/ProgressBar.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

constexpr int kBarWidth = 20;

// Integer division rounds down, so 7 of 60 frames fill 140 / 60 = 2 cells; with zero frames the
// bar is full.
std::string Bar(int64_t done, int64_t frames) {
    const int64_t filled = frames > 0 ? done * kBarWidth / frames : kBarWidth;
    std::string bar(kBarWidth, '.');
    bar.replace(0, static_cast<size_t>(filled), static_cast<size_t>(filled), '#');
    return "[" + bar + "]";
}

}  // namespace

ProgressBar::ProgressBar(int64_t frames)
    : frames(frames),
      terminal(isatty(fileno(stderr)) != 0),
      started(std::chrono::steady_clock::now()) {}

double ProgressBar::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

double ProgressBar::FramesPerSecond(int64_t done) const {
    const double seconds = Seconds();
    return seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
}

void ProgressBar::Report(int64_t index, float beat) {
    const int64_t done = index + 1;
    const double rate = FramesPerSecond(done);
    // Adding 0.5 rounds to the nearest second: 100 frames left at 60 fps are 1.67 s, shown as
    // 0:02.
    const int64_t left =
        rate > 0.0 ? static_cast<int64_t>(static_cast<double>(frames - done) / rate + 0.5) : 0;
    std::fprintf(stderr,
                 "%sframe %" PRId64 "/%" PRId64 "  beat %.3f  %.1f fps  %" PRId64 ":%02" PRId64
                 " left  %s%s",
                 terminal ? "\r" : "", done, frames, static_cast<double>(beat), rate, left / 60,
                 left % 60, Bar(done, frames).c_str(), terminal ? "" : "\n");
}

void ProgressBar::Finish() const {
    if (terminal) {
        std::fputc('\n', stderr);
    }
}
