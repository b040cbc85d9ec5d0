// LoadDocument against a bare RapidJSON parse of the same text, timed side by side: the loader
// parses once, so the ratio is what building the graph costs on top of reading the text.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "bench/DocumentGenerator.h"
#include "bench/SideBySide.h"
#include "document/JSONDeserializer.h"

namespace {

using DocumentGenerator::ChainOrder;
using DocumentGenerator::Layout;

// Texts are made once per argument set: generating a large one takes longer than loading it.
const std::string& DemoText(size_t nodes, Layout layout) {
    static std::map<std::tuple<size_t, Layout>, std::string> texts;
    auto& text = texts[{nodes, layout}];
    if (text.empty()) {
        text = DocumentGenerator::Demo(nodes, layout);
    }
    return text;
}

// Merges the blocks a release left to the C heap, untimed, rather than in the first large
// allocation of the piece timed next: neither side pays for what the other freed.
void SettleHeap() {
    void* block = std::malloc(size_t{64} << 10);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

void LoadAgainstParse(benchmark::State& state, const std::string& text) {
    SideBySide timing(state, "parse", "load");
    for (auto _ : state) {
        std::shared_ptr<Document> document;
        timing.Run(
            [&] {
                rapidjson::Document tree;
                tree.Parse(text.c_str());
                benchmark::DoNotOptimize(tree.IsObject());
            },
            [&] { document = LoadDocument(text); },
            [&] {
                document.reset();
                SettleHeap();
            });
    }
    timing.Report();
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void Demo(benchmark::State& state, Layout layout) {
    LoadAgainstParse(state, DemoText(static_cast<size_t>(state.range(0)), layout));
}
BENCHMARK_CAPTURE(Demo, spread, Layout::Spread)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Demo, single_graph, Layout::SingleGraph)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void Chain(benchmark::State& state, ChainOrder order) {
    static std::map<ChainOrder, std::string> texts;
    std::string& text = texts[order];
    if (text.empty()) {
        text = DocumentGenerator::Chain(static_cast<size_t>(state.range(0)), order);
    }
    LoadAgainstParse(state, text);
}
BENCHMARK_CAPTURE(Chain, downstream_first, ChainOrder::DownstreamFirst)
    ->Arg(150000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Chain, upstream_first, ChainOrder::UpstreamFirst)
    ->Arg(150000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void Spline(benchmark::State& state) {
    static const std::string text = DocumentGenerator::Spline(static_cast<size_t>(state.range(0)));
    LoadAgainstParse(state, text);
}
BENCHMARK(Spline)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
