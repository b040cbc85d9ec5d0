#pragma once

#include <time.h>

// The CPU time of the calling thread in seconds. The benchmarks time with it rather than the
// wall clock: other programs on the machine then weigh on a measurement only through the caches.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
