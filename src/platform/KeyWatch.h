#pragma once

#include <SDL2/SDL.h>

#include <mutex>
#include <vector>

// The keys pressed since the last frame, seen as SDL queues their events (an event watch), so a
// tap that is pressed and released between two frames still counts. The main loop goes on
// handling at most one window event per frame; the watch only records key-downs. Make it after
// the window's video system is up; it removes itself when it goes.
class KeyWatch {
public:
    KeyWatch();
    ~KeyWatch();
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;

    // Whether Escape went down since the last call.
    bool TakeEscape();
    // The keys that went down since the last call, in order; key repeats included, so a held
    // arrow keeps seeking.
    std::vector<SDL_Keycode> TakePresses();

private:
    static int Watch(void* context, SDL_Event* event);

    // SDL may call the watch on whichever thread queues an event.
    std::mutex lock;
    bool escape = false;
    std::vector<SDL_Keycode> presses;
};
