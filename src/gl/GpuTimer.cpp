#include "gl/GpuTimer.h"

#include <GL/glew.h>

GpuTimer::GpuTimer() {
    glGenQueries(static_cast<GLsizei>(kDepth), queries.data());
}

GpuTimer::~GpuTimer() {
    glDeleteQueries(static_cast<GLsizei>(kDepth), queries.data());
}

void GpuTimer::BeginFrame() {
    if (pending[next]) {
        Collect(next, false);
        pending[next] = false;  // still busy: that frame goes uncounted
    }
    glBeginQuery(GL_TIME_ELAPSED, queries[next]);
}

void GpuTimer::EndFrame() {
    glEndQuery(GL_TIME_ELAPSED);
    pending[next] = true;
    next = (next + 1) % kDepth;
    // The oldest query in flight is read as soon as it is done, so times come in frame order.
    for (size_t age = 0; age < kDepth; ++age) {
        const size_t slot = (next + age) % kDepth;
        if (pending[slot]) {
            Collect(slot, false);
            if (pending[slot]) {
                break;
            }
        }
    }
}

void GpuTimer::Finish() {
    for (size_t age = 0; age < kDepth; ++age) {
        const size_t slot = (next + age) % kDepth;
        if (pending[slot]) {
            Collect(slot, true);
        }
    }
}

void GpuTimer::Collect(size_t slot, bool wait) {
    GLint available = GL_FALSE;
    if (!wait) {
        glGetQueryObjectiv(queries[slot], GL_QUERY_RESULT_AVAILABLE, &available);
        if (available == GL_FALSE) {
            return;
        }
    }
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v(queries[slot], GL_QUERY_RESULT, &nanoseconds);
    pending[slot] = false;
    // Mesa llvmpipe: the first time query of a fresh context reports the time since the context
    // was made (half an hour, say). The first frame is not counted.
    if (!firstDropped) {
        firstDropped = true;
        return;
    }
    milliseconds.push_back(static_cast<double>(nanoseconds) / 1.0e6);
}
