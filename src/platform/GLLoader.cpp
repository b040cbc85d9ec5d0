/*
 * Sets up GLEW and checks the version of the context current on the calling thread.
 */
#include "platform/GLLoader.h"

#include <GL/glew.h>

bool InitializeGLLoader() {
    const GLenum result = glewInit();
    if (result == GLEW_OK) {
        return true;
    }
    return result == GLEW_ERROR_NO_GLX_DISPLAY && glGetString(GL_VERSION) != nullptr;
}

bool HasOpenGLVersion(int major, int minor) {
    if (glGetString(GL_VERSION) == nullptr) {
        return false;
    }
    GLint found[2] = {0, 0};  // stay 0 before OpenGL 3.0, which cannot answer
    glGetIntegerv(GL_MAJOR_VERSION, &found[0]);
    glGetIntegerv(GL_MINOR_VERSION, &found[1]);
    // The minor number counts only when the majors are equal: 4.1 satisfies a request for 3.3.
    return found[0] > major || (found[0] == major && found[1] >= minor);
}
