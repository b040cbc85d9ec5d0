// One frame of a loaded document: the Global Time nodes take the new time, and the nodes a
// renderer reads (the outputs nothing else holds) are evaluated. What changed should be all a
// frame costs: the time of a frame after the clock moved, per node whose Operate ran again, and
// the time of a frame in which nothing moved. Timed in the thread's CPU time.
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "bench/DocumentGenerator.h"
#include "bench/ThreadClock.h"
#include "document/JSONDeserializer.h"
#include "graph/Evaluate.h"
#include "graph/GlobalTimeNode.h"
#include "graph/Graph.h"
#include "graph/MessageQueue.h"

namespace {

// What a renderer reads of a document: every node that no node but a graph holds, seen through
// ghosts, and everything it depends on.
struct Outputs {
    std::vector<NodePtr> read;
    std::vector<NodePtr> upstream;  // `read` and what they depend on, each once

    explicit Outputs(const std::shared_ptr<Document>& document) {
        std::vector<NodePtr> nodes;
        CollectNodes(document, nodes, true);
        for (const NodePtr& node : nodes) {
            if (IsOutput(*node)) {
                if (NodePtr resolved = node->Resolve()) {
                    read.push_back(std::move(resolved));
                }
            }
        }
        std::unordered_set<const Node*> seen;
        for (const NodePtr& node : read) {
            std::vector<NodePtr> inputs;
            CollectNodes(node, inputs, false);
            for (NodePtr& input : inputs) {
                if (seen.insert(input.get()).second) {
                    upstream.push_back(std::move(input));
                }
            }
        }
    }

    static bool IsOutput(const Node& node) {
        if (node.GetValueType() == ValueType::None && !node.IsGhost()) {
            return false;
        }
        for (const Slot* slot : node.GetDependants()) {
            if (dynamic_cast<Graph*>(slot->GetOwner()) == nullptr) {
                return false;
            }
        }
        return true;
    }

    void Evaluate() const {
        for (const NodePtr& node : read) {
            ::Evaluate(node);
        }
    }

    size_t CountOutOfDate() const {
        size_t count = 0;
        for (const NodePtr& node : upstream) {
            count += node->IsClean() ? 0 : 1;
        }
        return count;
    }
};

// A frame as the main loop runs it; kept out of line so that profilers can pick it out.
__attribute__((noinline)) void OneFrame(const Outputs& outputs, float time) {
    frameCallbacks(time);
    outputs.Evaluate();
}

void Frame(benchmark::State& state) {
    const std::shared_ptr<Document> document = LoadDocument(DocumentGenerator::Demo(
        static_cast<size_t>(state.range(0)), DocumentGenerator::Layout::Spread));
    const Outputs outputs(document);
    float time = 0.0f;
    frameCallbacks(time);
    outputs.Evaluate();  // the warm-up: everything up to date

    time += 0.02f;
    const uint64_t handledBefore = MessageQueue::Get().HandledCount();
    frameCallbacks(time);
    const double messages = static_cast<double>(MessageQueue::Get().HandledCount() - handledBefore);
    const size_t rerun = outputs.CountOutOfDate();
    outputs.Evaluate();

    double moved = 0.0;
    double unchanged = 0.0;
    for (auto _ : state) {
        time += 0.02f;
        const double start = ThreadSeconds();
        OneFrame(outputs, time);
        const double middle = ThreadSeconds();
        OneFrame(outputs, time);
        const double end = ThreadSeconds();
        moved += middle - start;
        unchanged += end - middle;
        state.SetIterationTime(middle - start);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["rerun_nodes"] = static_cast<double>(rerun);
    state.counters["read_nodes"] = static_cast<double>(outputs.read.size());
    state.counters["messages_per_rerun_node"] = messages / static_cast<double>(rerun);
    state.counters["frame_us"] = moved / frames * 1e6;
    state.counters["unchanged_frame_us"] = unchanged / frames * 1e6;
    state.counters["us_per_rerun_node"] = moved / frames * 1e6 / static_cast<double>(rerun);
}
BENCHMARK(Frame)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
