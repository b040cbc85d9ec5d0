#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The player's window with its OpenGL context made current and the entry points loaded. Full
// screen at desktop size unless a size is asked for; the cursor is hidden. With no X display the
// window lives in SDL's offscreen driver (an EGL context without a screen), which is how tests
// and offline rendering run. The context is a compatibility one: no profile is requested.
class Window {
public:
    // A width or height of 0 means full screen at desktop size. A window that is not `shown` is
    // never mapped on the screen; its framebuffer still works. `display` picks the monitor, from
    // 0; one that is not there is a Warning, and the first is used. Null, with an Error line,
    // when no window or context can be made.
    static std::unique_ptr<Window> Open(int width = 0, int height = 0, bool shown = true,
                                        int display = 0);
    // Windows opened from now on get a debug context (KHR_debug): the driver then reports
    // errors and misuse as messages. For tests; a debug context may run slower.
    static void RequestDebugContext() { debugContext = true; }
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The size of the drawable area in pixels.
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

    // Opening a window makes its context current; this takes this window's back.
    void MakeCurrent();
    void SwapBuffers();
    // The back buffer's pixels as RGB bytes, bottom row first. The window's framebuffer must be
    // the one bound for reading; call after drawing a frame and before swapping it.
    std::vector<uint8_t> ReadPixels() const;
    // Whether a swap waits for the display's vertical blank. False when the driver refuses.
    bool SetVsync(bool enabled);
    // Handles at most one waiting event, once per frame; SDL_QUIT marks the window as closed.
    void PollEvent();
    bool IsEscapeDown() const;
    bool IsCloseRequested() const { return closeRequested; }
    // The title bar's text, UTF-8.
    void SetTitle(const std::string& title);
    // The display's refresh period in milliseconds; 60 Hz when the driver does not tell.
    double GetRefreshMilliseconds() const;

private:
    Window() = default;
    bool Create(int requestedWidth, int requestedHeight, bool shown, int display);
    static void LogContext();

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int width = 0;
    int height = 0;
    bool closeRequested = false;
    bool videoStarted = false;
    static inline bool debugContext = false;
};
