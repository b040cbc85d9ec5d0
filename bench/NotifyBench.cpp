// A value node telling its dependants of a new value: each dependant should cost the same
// however many there are. A fan of 10 and a fan of 10,000 "Float To Float" nodes are told in
// turn, the small one a thousand times for each time the large one is.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/SideBySide.h"
#include "graph/ValueNode.h"
#include "nodes/FloatToFloatNode.h"

namespace {

struct Fan {
    std::shared_ptr<StaticValueNode<ValueType::Float>> source =
        std::make_shared<StaticValueNode<ValueType::Float>>();
    std::vector<std::shared_ptr<FloatToFloatNode>> dependants;
    float value = 0.0f;

    explicit Fan(size_t width) {
        for (size_t i = 0; i < width; ++i) {
            dependants.push_back(std::make_shared<FloatToFloatNode>());
            dependants.back()->X().Connect(source);
        }
    }

    void Notify() {
        value += 1.0f;
        source->SetValue(value);  // outside a drain, as the frame's clock does it
    }
};

void Notify(benchmark::State& state) {
    constexpr size_t kSmall = 10;
    constexpr size_t kLarge = 10000;
    Fan small(kSmall);
    Fan large(kLarge);
    SideBySide timing(state, "small_fan", "large_fan");
    for (auto _ : state) {
        timing.Run(
            [&] {
                for (size_t i = 0; i < kLarge / kSmall; ++i) {
                    small.Notify();
                }
            },
            [&] { large.Notify(); }, [] {});
    }
    timing.Report();
    state.counters["ns_per_dependant"] =
        state.counters["large_fan_ms"] * 1e6 / static_cast<double>(kLarge);
}
BENCHMARK(Notify)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
