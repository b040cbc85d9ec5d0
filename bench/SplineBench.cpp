// Evaluating a spline frame after frame starts from the segment of the previous frame; a jump
// across the curve searches from there.
#include <benchmark/benchmark.h>

#include "nodes/SplineFloatComponent.h"

namespace {

SplineFloatComponent MakeCurve(int points) {
    SplineFloatComponent curve;
    for (int i = 0; i < points; ++i) {
        curve.AddPoint(static_cast<float>(i), static_cast<float>(i % 7));
    }
    return curve;
}

void AdvancingTime(benchmark::State& state) {
    SplineFloatComponent curve = MakeCurve(static_cast<int>(state.range(0)));
    const float end = static_cast<float>(state.range(0));
    float x = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.ValueAt(x));
        x += 0.016f;
        if (x >= end) {
            x = 0.0f;
        }
    }
}
BENCHMARK(AdvancingTime)->Arg(16)->Arg(1024);

void JumpingTime(benchmark::State& state) {
    SplineFloatComponent curve = MakeCurve(static_cast<int>(state.range(0)));
    const float end = static_cast<float>(state.range(0));
    bool start = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.ValueAt(start ? 0.5f : end - 0.5f));
        start = !start;
    }
}
BENCHMARK(JumpingTime)->Arg(16)->Arg(1024);

}  // namespace
