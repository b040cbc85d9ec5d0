/*
 * Collects key presses in an SDL event watch, which may run on whichever thread adds the event, so
 * a mutex guards the flag and the list that the two Take methods read and clear.
 */
#include "platform/KeyWatch.h"

namespace {

// A frame that stalls for long must not make the list grow without end.
constexpr size_t kMaxPresses = 64;

}  // namespace

KeyWatch::KeyWatch() {
    SDL_AddEventWatch(&KeyWatch::Watch, this);
}

KeyWatch::~KeyWatch() {
    SDL_DelEventWatch(&KeyWatch::Watch, this);
}

bool KeyWatch::TakeEscape() {
    const std::lock_guard<std::mutex> guard(lock);
    const bool pressed = escape;
    escape = false;
    return pressed;
}

std::vector<SDL_Keycode> KeyWatch::TakePresses() {
    const std::lock_guard<std::mutex> guard(lock);
    std::vector<SDL_Keycode> taken;
    taken.swap(presses);
    return taken;
}

int KeyWatch::Watch(void* context, SDL_Event* event) {
    if (event->type != SDL_KEYDOWN) {
        return 0;
    }
    auto* watch = static_cast<KeyWatch*>(context);
    const std::lock_guard<std::mutex> guard(watch->lock);
    // Escape has its own flag, so it is noticed even when the list is full; other presses beyond
    // 64 are dropped.
    if (event->key.keysym.scancode == SDL_SCANCODE_ESCAPE || event->key.keysym.sym == SDLK_ESCAPE) {
        watch->escape = true;
    } else if (watch->presses.size() < kMaxPresses) {
        watch->presses.push_back(event->key.keysym.sym);
    }
    return 0;
}
