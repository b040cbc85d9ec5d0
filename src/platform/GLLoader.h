#pragma once

// Loads the OpenGL entry points above 1.1 for the current context. True when they are usable.
// Under an EGL context GLEW loads everything and then fails to find a GLX display; that result
// counts as success as long as the context reports a version.
bool InitializeGLLoader();

// Whether the current context offers at least OpenGL major.minor. False without a context.
bool HasOpenGLVersion(int major, int minor);
