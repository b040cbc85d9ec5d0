#pragma once

#include <cstdint>
#include <string>

#include "platform/FrameReadback.h"
#include "player/EncoderQueue.h"

// The way out of the renderer for every frame of a capture or an export: read back through the
// ring, copied into a buffer of the encoder queue, encoded on worker threads. At most the ring's
// frames, the queue's and one per worker are held at a time. Lives on the OpenGL context's thread.
class FramePipeline {
public:
    // `encode` receives RGBA frames, rows bottom first.
    FramePipeline(int width, int height, int workers, EncoderQueue::Encode encode);
    ~FramePipeline();

    // The frame just drawn, numbered `index`; call before swapping. False, with an Error line,
    // once a frame could not be read back or encoded: the caller stops drawing.
    bool Submit(int64_t index);
    // Every frame submitted, encoded. False, with an Error line, when any of them failed.
    bool Finish();

private:
    bool Hand(const uint8_t* pixels, int64_t index);
    bool Report();

    FrameReadback readback;
    EncoderQueue queue;
    bool reported = false;
};
