/*
 * Passes frames from the readback to the encoder queue. The readback calls back with pixels and
 * their frame number; Hand copies them into a pooled buffer and pushes it, which blocks while the
 * encoders are behind and so slows the renderer. A complete capture needs Finish, because the
 * destructor ends the queue without draining the readback.
 */
#include "player/FramePipeline.h"

#include <cstring>

#include "core/LogPrefix.h"
#include "core/Logger.h"

namespace {

// Frames waiting per worker: enough to ride out an uneven frame, few enough for 4K.
constexpr size_t kFramesPerWorker = 2;

}  // namespace

FramePipeline::FramePipeline(int width, int height, int workers, EncoderQueue::Encode encode)
    : readback(width, height),
      queue(workers, kFramesPerWorker * static_cast<size_t>(workers), std::move(encode)) {}

FramePipeline::~FramePipeline() {
    queue.Finish();
}

bool FramePipeline::Submit(int64_t index) {
    bool handed = true;
    const bool read = readback.Submit(index, [&](const uint8_t* pixels, int64_t frame) {
        // Hand comes first in the expression, so each delivered frame is still offered after a
        // failure, and a later success cannot hide an earlier one.
        handed = Hand(pixels, frame) && handed;
    });
    return read && handed ? true : Report();
}

bool FramePipeline::Finish() {
    bool handed = true;
    const bool read = readback.Drain(
        [&](const uint8_t* pixels, int64_t frame) { handed = Hand(pixels, frame) && handed; });
    // Only after the drain, whose frames still need running workers; kept in a variable so that a
    // failed read cannot skip it.
    const bool encoded = queue.Finish();
    return read && handed && encoded ? true : Report();
}

bool FramePipeline::Hand(const uint8_t* pixels, int64_t index) {
    EncoderQueue::Frame frame{index, queue.TakeBuffer(readback.FrameBytes())};
    std::memcpy(frame.pixels.data(), pixels, readback.FrameBytes());
    return queue.Push(std::move(frame));
}

// The encoders' first failure, logged once on this thread.
bool FramePipeline::Report() {
    const std::string error = queue.FirstError();
    if (!reported && !error.empty()) {
        Log(LogLevel::Error, LOG_PREFIX, "%s", error.c_str());
    }
    reported = true;
    return false;
}
