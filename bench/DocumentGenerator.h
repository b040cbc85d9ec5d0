#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes document texts the way the editor saves them, for the benchmarks: every entry with a
// name and a position, slots with their connections and defaults. The same arguments give the
// same text.
namespace DocumentGenerator {

enum class Layout {
    Spread,       // graphs of about a hundred nodes each
    SingleGraph,  // one graph lists every node
};

// A demo-like document of about `nodeCount` entries, built from scenes of twenty nodes: Global
// Time driving a multiply-add that drives splines of twenty points, operator chains and fans,
// constants, vector builders, and a ghost that re-binds an exposed slot of each scene.
std::string Demo(size_t nodeCount, Layout layout, uint32_t seed = 1);

enum class ChainOrder {
    DownstreamFirst,  // entry i connects "X" to entry i + 1: each new link lies above the chain
    UpstreamFirst,    // entry i connects "X" to entry i - 1
};

// A chain of `length` "Float To Float" nodes fed by one "Float", listed by one graph.
std::string Chain(size_t length, ChainOrder order);

// One "Float Spline" whose "base" holds `points` points listed in random time order.
std::string Spline(size_t points, uint32_t seed = 1);

}  // namespace DocumentGenerator
