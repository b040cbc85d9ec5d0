#include "platform/Window.h"

#include <GL/glew.h>

#include <cstdlib>

#include "core/Logger.h"

namespace {

// Without an X display there is no screen to open: SDL's offscreen driver still gives an OpenGL
// context (through EGL), so the same code renders headless. SDL_VIDEODRIVER, when set, wins.
void ChooseVideoDriver() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
}

const char* GLText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "(unknown)";
}

// Destroying the last OpenGL window, or quitting SDL's video system, unloads the OpenGL driver,
// and with it the code that made the driver's own leftovers, which the leak check then cannot
// name. The first window therefore takes one more reference on both than it gives back: the
// driver stays loaded until the process ends, as the process-long test context keeps it.
void KeepVideoLoaded() {
    static const bool kept =
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)kept;
}

// `display` when that monitor is there; else a Warning, and the first.
int UsableDisplay(int display) {
    const int count = SDL_GetNumVideoDisplays();
    if (display == 0 || (display > 0 && display < count)) {
        return display;
    }
    Log(LogLevel::Warning, LOG_PREFIX, "There is no display %d (%d found): using display 0",
        display, count);
    return 0;
}

}  // namespace

std::unique_ptr<Window> Window::Open(int width, int height, bool shown, int display) {
    std::unique_ptr<Window> window(new Window());
    if (!window->Create(width, height, shown, display)) {
        return nullptr;
    }
    LogContext();
    return window;
}

bool Window::Create(int requestedWidth, int requestedHeight, bool shown, int display) {
    ChooseVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log(LogLevel::Error, LOG_PREFIX, "Cannot start the video system: %s", SDL_GetError());
        return false;
    }
    videoStarted = true;
    display = UsableDisplay(display);

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, debugContext ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);

    const bool fullScreen = requestedWidth <= 0 || requestedHeight <= 0;
    Uint32 flags = SDL_WINDOW_OPENGL | (shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (fullScreen) {
        SDL_DisplayMode desktop{};
        SDL_GetDesktopDisplayMode(display, &desktop);
        requestedWidth = desktop.w;
        requestedHeight = desktop.h;
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window = SDL_CreateWindow("lumo-player", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display), requestedWidth,
                              requestedHeight, flags);
    if (window == nullptr) {
        Log(LogLevel::Error, LOG_PREFIX, "Cannot create the window: %s", SDL_GetError());
        return false;
    }
    KeepVideoLoaded();
    context = SDL_GL_CreateContext(window);  // also makes it current
    if (context == nullptr) {
        Log(LogLevel::Error, LOG_PREFIX, "Cannot create the OpenGL context: %s", SDL_GetError());
        return false;
    }
    SDL_GL_GetDrawableSize(window, &width, &height);
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void Window::LogContext() {
    Log(LogLevel::Info, LOG_PREFIX, "OpenGL vendor: %s", GLText(GL_VENDOR));
    Log(LogLevel::Info, LOG_PREFIX, "OpenGL renderer: %s", GLText(GL_RENDERER));
    Log(LogLevel::Info, LOG_PREFIX, "OpenGL version: %s", GLText(GL_VERSION));
}

Window::~Window() {
    if (context != nullptr) {
        SDL_GL_DeleteContext(context);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    if (videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(window, context);
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(window);
}

std::vector<uint8_t> Window::ReadPixels() const {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);  // rows of 3-byte pixels are packed tight
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return rgb;
}

bool Window::SetVsync(bool enabled) {
    return SDL_GL_SetSwapInterval(enabled ? 1 : 0) == 0;
}

void Window::PollEvent() {
    SDL_Event event;
    if (SDL_PollEvent(&event) != 0 && event.type == SDL_QUIT) {
        closeRequested = true;
    }
}

bool Window::IsEscapeDown() const {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return keys[SDL_SCANCODE_ESCAPE] != 0;
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window, title.c_str());
}

double Window::GetRefreshMilliseconds() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window, &mode) != 0 || mode.refresh_rate <= 0) {
        return 1000.0 / 60.0;
    }
    return 1000.0 / mode.refresh_rate;
}
