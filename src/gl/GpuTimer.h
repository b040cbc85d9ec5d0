#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The GPU time of each frame from OpenGL timer queries (GL_TIME_ELAPSED). A query is read only
// once its result is there, and a few frames' queries are kept in flight, so reading never waits
// for the GPU; a frame whose query is still busy when its slot comes round again is not counted.
// Needs the current context from construction to destruction.
class GpuTimer {
public:
    static constexpr size_t kDepth = 4;

    GpuTimer();
    ~GpuTimer();
    GpuTimer(const GpuTimer&) = delete;
    GpuTimer& operator=(const GpuTimer&) = delete;

    // Around one frame's drawing; one pair per frame, never nested.
    void BeginFrame();
    void EndFrame();
    // Waits for the queries still in flight and takes their times: call once, after the last frame.
    void Finish();

    // The GPU milliseconds of the frames measured so far, in frame order; the first frame is
    // never among them.
    const std::vector<double>& GetMilliseconds() const { return milliseconds; }

private:
    // Takes the result of `slot` when it is there, or at once when `wait`.
    void Collect(size_t slot, bool wait);

    std::array<uint32_t, kDepth> queries{};
    std::array<bool, kDepth> pending{};
    size_t next = 0;
    bool firstDropped = false;
    std::vector<double> milliseconds;
};
