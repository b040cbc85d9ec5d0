/*
 * Loads the OpenGL functions through GLEW and reports whether they can be used.
 */
#include "platform/GLLoader.h"

#include <GL/glew.h>

bool InitializeGLLoader() {
    const GLenum result = glewInit();
    if (result == GLEW_OK) {
        return true;
    }
    // A missing GLX display is accepted if a version string shows that a context is current.
    return result == GLEW_ERROR_NO_GLX_DISPLAY && glGetString(GL_VERSION) != nullptr;
}
