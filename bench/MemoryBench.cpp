// What a loaded document keeps on the heap per entry, and the highest the heap climbs while it
// loads against while RapidJSON alone builds the tree of the same text.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "bench/DocumentGenerator.h"
#include "bench/HeapCounter.h"
#include "document/JSONDeserializer.h"

namespace {

struct Heap {
    long long peak = 0;  // above what was live before
    long long kept = 0;  // still live after, above the same
};

long long Live() {
    return HeapCounter::Live();
}

template <class Work>
Heap Measure(Work work) {
    HeapCounter::Start();
    const long long before = Live();
    HeapCounter::ResetPeak();
    work();
    const long long peak = HeapCounter::Peak();
    const Heap heap{peak - before, Live() - before};
    HeapCounter::Stop();
    return heap;
}

void Memory(benchmark::State& state, DocumentGenerator::Layout layout) {
    const std::string text = DocumentGenerator::Demo(static_cast<size_t>(state.range(0)), layout);
    size_t entries = 0;
    Heap tree;
    Heap load;
    for (auto _ : state) {
        tree = Measure([&] {
            rapidjson::Document parsed;
            parsed.Parse(text.c_str());
            entries = parsed["nodes"].Size();
        });
        std::shared_ptr<Document> document;
        load = Measure([&] { document = LoadDocument(text); });
        benchmark::DoNotOptimize(document.get());
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["tree_peak_MB"] = static_cast<double>(tree.peak) / 1e6;
    state.counters["load_peak_MB"] = static_cast<double>(load.peak) / 1e6;
    state.counters["bytes_per_node"] =
        static_cast<double>(load.kept) / static_cast<double>(entries);
    state.counters["ratio"] = static_cast<double>(load.peak) / static_cast<double>(tree.peak);
}
BENCHMARK_CAPTURE(Memory, spread, DocumentGenerator::Layout::Spread)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
