#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "bench/ThreadClock.h"

// Times two pieces of work alternately in every iteration, in the thread's CPU time, so that
// whatever else loads the machine weighs on both alike. The iteration time Google Benchmark
// reports is the second's (register with UseManualTime); the counters give both in
// milliseconds and their ratio, second ÷ first, under "ratio".
class SideBySide {
public:
    SideBySide(benchmark::State& state, std::string firstName, std::string secondName)
        : state(state), firstName(std::move(firstName)), secondName(std::move(secondName)) {}

    // Call once per iteration: `between` runs untimed after each piece (releasing what it made).
    template <class First, class Second, class Between>
    void Run(First first, Second second, Between between) {
        firstTotal += Time(first);
        between();
        const double seconds = Time(second);
        between();
        secondTotal += seconds;
        state.SetIterationTime(seconds);
    }

    // Sets the counters; call after the loop.
    void Report() {
        const double runs = static_cast<double>(state.iterations());
        state.counters[firstName + "_ms"] = firstTotal / runs * 1e3;
        state.counters[secondName + "_ms"] = secondTotal / runs * 1e3;
        state.counters["ratio"] = secondTotal / firstTotal;
    }

private:
    template <class Work>
    static double Time(Work& work) {
        const double start = ThreadSeconds();
        work();
        return ThreadSeconds() - start;
    }

    benchmark::State& state;
    std::string firstName;
    std::string secondName;
    double firstTotal = 0.0;
    double secondTotal = 0.0;
};
