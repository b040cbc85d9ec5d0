/*
 * Copies frames into pixel buffers on the GPU and maps them for the caller later. Submit fills the
 * slot at next, first handing over the frame still waiting there; Drain empties what is left at
 * the end. A slot is in use while its frame number is not negative, so frame numbers must start at
 * 0 or above.
 */
#include "platform/FrameReadback.h"

#include <GL/glew.h>

#include <cinttypes>

#include "core/LogPrefix.h"
#include "core/Logger.h"

FrameReadback::FrameReadback(int width, int height)
    : width(width),
      height(height),
      frameBytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4),
      ring(kRingSize) {
    for (Slot& slot : ring) {
        glGenBuffers(1, &slot.buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(frameBytes), nullptr,
                     GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

FrameReadback::~FrameReadback() {
    for (Slot& slot : ring) {
        if (slot.fence != nullptr) {
            glDeleteSync(static_cast<GLsync>(slot.fence));
        }
        glDeleteBuffers(1, &slot.buffer);
    }
}

void FrameReadback::WaitForDrawing() {
    glFinish();
}

// The pack buffer is bound only inside these calls: the state cache of the OpenGL layer never
// binds one, so leaving 0 bound keeps every other read of pixels into client memory.
bool FrameReadback::Submit(int64_t frame, const Sink& sink) {
    Slot& slot = ring[next];
    // With three slots, frames 0, 1 and 2 find theirs empty; frame 3 comes back to slot 0 and
    // hands over frame 0 first. A failed hand-over still frees the slot, and the new frame is
    // submitted regardless.
    const bool handed = slot.frame < 0 || HandOver(slot, sink);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // An alignment of 8 would pad a row of 3 pixels from 12 bytes to 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    slot.frame = frame;
    next = (next + 1) % ring.size();
    ++pending;
    return handed;
}

bool FrameReadback::Drain(const Sink& sink) {
    // The oldest frame sits in the slot the next one would go to, then onwards around the ring.
    bool handed = true;
    for (size_t step = 0; step < ring.size() && pending > 0; ++step) {
        Slot& slot = ring[(next + step) % ring.size()];
        if (slot.frame >= 0) {
            // HandOver stands first so that it still runs after an earlier failure.
            handed = HandOver(slot, sink) && handed;
        }
    }
    return handed;
}

bool FrameReadback::HandOver(Slot& slot, const Sink& sink) {
    GLsync fence = static_cast<GLsync>(slot.fence);
    // The flush bit sends the fence to the GPU; without it this unlimited wait might never end.
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(fence);
    slot.fence = nullptr;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
    const void* pixels = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0,
                                          static_cast<GLsizeiptr>(frameBytes), GL_MAP_READ_BIT);
    if (pixels != nullptr) {
        // The sink must leave the pack buffer binding alone, as the unmap acts on whatever is
        // bound.
        sink(static_cast<const uint8_t*>(pixels), slot.frame);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    } else {
        Log(LogLevel::Error, LOG_PREFIX, "frame %" PRId64 " could not be read back", slot.frame);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    slot.frame = -1;
    --pending;
    return pixels != nullptr;
}
