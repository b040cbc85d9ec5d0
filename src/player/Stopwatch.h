#pragma once

#include <chrono>

// Wall time since it was made, for the player's statistics.
class Stopwatch {
public:
    Stopwatch() : start(std::chrono::steady_clock::now()) {}
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    void Restart() { start = std::chrono::steady_clock::now(); }

private:
    std::chrono::steady_clock::time_point start;
};
