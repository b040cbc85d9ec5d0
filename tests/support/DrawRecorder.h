#pragma once

#include <GL/glew.h>

#include <vector>

// Records the instance count of every indexed draw made while it exists, and passes each draw on
// to the driver. Meshes with indices draw through glDrawElementsInstanced.
class DrawRecorder {
public:
    DrawRecorder() {
        original = __glewDrawElementsInstanced;
        instances.clear();
        __glewDrawElementsInstanced = &Record;
    }
    ~DrawRecorder() { __glewDrawElementsInstanced = original; }
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

    // One entry per draw, in order.
    const std::vector<GLsizei>& Instances() const { return instances; }
    size_t Draws() const { return instances.size(); }
    void Clear() { instances.clear(); }

private:
    static void GLAPIENTRY Record(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                  GLsizei primcount) {
        instances.push_back(primcount);
        original(mode, count, type, indices, primcount);
    }

    static inline PFNGLDRAWELEMENTSINSTANCEDPROC original = nullptr;
    static inline std::vector<GLsizei> instances;
};
