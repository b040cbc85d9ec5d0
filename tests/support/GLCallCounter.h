#pragma once

#include <type_traits>

// Counts the calls made through one OpenGL entry point that GLEW loads (the `__glewXxx` function
// pointers behind `glXxx`) while the counter exists, and passes each call on. Entry points of
// OpenGL 1.1 are plain functions and cannot be counted this way.
//
//     GLCallCounter<__glewBindFramebuffer> binds;
//     ...
//     EXPECT_EQ(binds.Count(), 1);
template <auto& Entry, typename Pointer = std::remove_reference_t<decltype(Entry)>>
class GLCallCounter;

template <auto& Entry, typename Result, typename... Args>
class GLCallCounter<Entry, Result (*)(Args...)> {
public:
    GLCallCounter() {
        original = Entry;
        count = 0;
        Entry = &Counted;
    }
    ~GLCallCounter() { Entry = original; }
    GLCallCounter(const GLCallCounter&) = delete;
    GLCallCounter& operator=(const GLCallCounter&) = delete;

    int Count() const { return count; }
    void Reset() { count = 0; }

private:
    static Result Counted(Args... args) {
        ++count;
        return original(args...);
    }

    static inline Result (*original)(Args...) = nullptr;
    static inline int count = 0;
};
