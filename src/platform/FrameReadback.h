#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Reads drawn frames back from the window's back buffer through a small ring of pixel buffer
// objects, each with a fence, so that the copy of one frame runs while the next is drawn and the
// renderer only waits for a frame that is a whole ring old. Pixels are RGBA bytes, rows bottom
// first, packed tight. Lives on the thread that owns the OpenGL context, inside it.
class FrameReadback {
public:
    // Given the pixels of one frame, valid only during the call, and the frame's number.
    using Sink = std::function<void(const uint8_t* pixels, int64_t frame)>;

    static constexpr int kRingSize = 3;

    FrameReadback(int width, int height);
    ~FrameReadback();
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    // Waits until everything drawn so far is finished: what a frame costs without reading it back.
    static void WaitForDrawing();

    // Starts copying the frame just drawn into the window's back buffer; call before swapping,
    // with the window's framebuffer bound for reading.
    // When the ring is full the oldest frame is handed to `sink` first. False, with an Error
    // line, when a frame could not be read back.
    bool Submit(int64_t frame, const Sink& sink);
    // Hands every frame still in the ring to `sink`, oldest first; false as above.
    bool Drain(const Sink& sink);

    size_t FrameBytes() const { return frameBytes; }

private:
    struct Slot {
        uint32_t buffer = 0;
        void* fence = nullptr;  // a GLsync
        int64_t frame = -1;
    };
    bool HandOver(Slot& slot, const Sink& sink);

    int width;
    int height;
    size_t frameBytes;
    std::vector<Slot> ring;
    size_t next = 0;     // the slot the next frame goes to
    size_t pending = 0;  // frames in the ring not handed over yet
};
