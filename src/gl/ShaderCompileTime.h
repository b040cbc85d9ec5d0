#pragma once

#include <chrono>

// The wall time spent building shader programs (compile, link, reflect), summed over the
// process: for the player's statistics. One Scope around each build; one thread.
class ShaderCompileTime {
public:
    class Scope {
    public:
        Scope() : start(std::chrono::steady_clock::now()) {}
        ~Scope() { total += std::chrono::steady_clock::now() - start; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::chrono::steady_clock::time_point start;
    };

    static double Seconds() { return std::chrono::duration<double>(total).count(); }

private:
    static inline std::chrono::steady_clock::duration total{};
};
