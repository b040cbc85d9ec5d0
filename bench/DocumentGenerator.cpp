/*
 * Builds JSON document texts by string concatenation, with values drawn from a seeded generator.
 * Demo, Chain and Spline each make one Writer, which holds the text so far and the random state;
 * Top writes the document, properties and graph entries through it, the member nodes follow, and
 * Finish wraps the result. Ids are worked out before anything is written: FirstMember tells where
 * the members will start, so that Top can list them ahead of their own entries. Every draw
 * advances the Writer's generator, so adding or moving one changes the values drawn after it.
 */
#include "bench/DocumentGenerator.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace DocumentGenerator {
namespace {

// The number of ids Scene uses. Demo spaces the scene bases by it, so a node added to Scene needs
// it raised too, or the next scene reuses an id.
constexpr size_t kSceneSize = 20;
constexpr size_t kScenesPerGraph = 5;
constexpr size_t kSplinePoints = 20;

// Keeps six significant digits: 12499.875 comes out as 12499.9.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", value);
    return text;
}

// Appends entries to one "nodes" array; each entry is one line.
class Writer {
public:
    explicit Writer(uint32_t seed) : random(seed) {}

    // Opens an entry with its class, id, name and position; Slot and Payload add to it, End
    // closes it.
    void Begin(const char* nodeClass, int32_t id, const std::string& name) {
        text += first ? "\n    " : ",\n    ";
        first = false;
        text += "{\"node\": \"" + std::string(nodeClass) + "\", \"id\": " + std::to_string(id) +
                ", \"name\": \"" + name + "\", \"position\": {\"x\": " + Number(Uniform(0, 2000)) +
                ", \"y\": " + Number(Uniform(0, 2000)) + "}";
        slotCount = 0;
    }
    // Must come before the entry's first Slot: that opens the "slots" object, which stays open
    // until End, so a later member would land inside it.
    void Payload(const std::string& member) { text += ", " + member; }
    // One slot entry: its settings without braces ("\"connect\": 5, \"default\": 1").
    void Slot(const std::string& name, const std::string& settings) {
        text += slotCount++ == 0 ? ", \"slots\": {" : ", ";
        text += "\"" + name + "\": {" + settings + "}";
    }
    void End() { text += slotCount > 0 ? "}}" : "}"; }

    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    }
    // Draws from 0 to bound - 1. The bound must be at least 1, since 0 - 1 would wrap to the
    // largest uint32_t.
    uint32_t Below(uint32_t bound) {
        return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random);
    }

    std::string Finish() { return "{\n  \"version\": 3,\n  \"nodes\": [" + text + "\n  ]\n}\n"; }

private:
    std::mt19937 random;
    std::string text;
    bool first = true;
    int slotCount = 0;
};

std::string Connect(int32_t id) {
    return "\"connect\": " + std::to_string(id);
}

std::string Default(double value) {
    return "\"default\": " + Number(value);
}

std::string ConnectWithDefault(int32_t id, double value) {
    return Connect(id) + ", " + Default(value);
}

std::string IdList(const std::vector<int32_t>& ids) {
    std::string list = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        list += (i == 0 ? "" : ", ") + std::to_string(ids[i]);
    }
    return list + "]";
}

std::string Point(double time, double value, bool autotangent, bool linear) {
    return "{\"time\": " + Number(time) + ", \"value\": " + Number(value) +
           ", \"autotangent\": " + (autotangent ? "true" : "false") +
           ", \"breakpoint\": false, \"linear\": " + (linear ? "true" : "false") + "}";
}

// Points in ascending time, as the editor keeps them.
std::string Curve(Writer& out, size_t points) {
    std::string curve = "[";
    double time = 0.0;
    for (size_t i = 0; i < points; ++i) {
        curve += (i == 0 ? "" : ", ") +
                 Point(time, out.Uniform(-1, 1), out.Below(8) != 0, out.Below(4) == 0);
        // The step is at least 0.25, so times strictly ascend; twenty points starting at 0 end
        // between 4.75 and 76.
        time += out.Uniform(0.25, 4);
    }
    return curve + "]";
}

void FloatConstant(Writer& out, int32_t id, const std::string& name) {
    out.Begin("Float", id, name);
    out.Payload("\"value\": " + Number(out.Uniform(-2, 2)));
    out.End();
}

// A negative `c` means no connection: C then gets a random default between -1 and 1, and only then
// is a number drawn for it. `exposeC` puts the "ghost" flag ahead of either form.
void Madd(Writer& out, int32_t id, int32_t a, int32_t b, int32_t c, bool exposeC) {
    out.Begin("MAdd", id, "MAdd " + std::to_string(id));
    out.Slot("A", ConnectWithDefault(a, 1));
    out.Slot("B", ConnectWithDefault(b, 1));
    const std::string ghost = exposeC ? "\"ghost\": true, " : "";
    out.Slot("C", ghost + (c >= 0 ? ConnectWithDefault(c, 0) : Default(out.Uniform(-1, 1))));
    out.End();
}

// A `noiseVelocity` of 0 or more is the id that slot connects to, with noise enabled; a negative
// one writes the beat spike curves and slots instead. Payloads precede slots in both branches, as
// Writer needs.
void Spline(Writer& out, int32_t id, const std::string& name, int32_t noiseVelocity) {
    out.Begin("Float Spline", id, name);
    out.Payload("\"base\": " + Curve(out, kSplinePoints));
    out.Payload("\"noise\": " + Curve(out, 2));
    if (noiseVelocity >= 0) {
        out.Slot("Noise enabled", Default(1));
        out.Slot("Noise velocity", ConnectWithDefault(noiseVelocity, 20));
    } else {
        out.Payload("\"beat_spike_frequency\": " + Curve(out, 2));
        out.Payload("\"beat_spike_intensity\": " + Curve(out, 2));
        out.Slot("Beat spike enabled", Default(1));
        out.Slot("Beat spike length", Default(0.25));
    }
    out.End();
}

void Passing(Writer& out, int32_t id, int32_t x) {
    out.Begin("Float To Float", id, "Pass-through " + std::to_string(id));
    out.Slot("X", ConnectWithDefault(x, 0));
    out.End();
}

// Twenty nodes, ids from `base`:
//   time ─> scale (MAdd) ─> fade (spline, "Noise velocity") ─> 4 × F→F ─> mix0 ─┬─> rgb (Vec3)
//   speed ─┘      └────────────────────────────────> mix2 ───────────────────┤─> rgba (Vec4)
//   pulse (spline) ──> mix1 ─────────────────────────────────────────────────┘
//   gain ──> B of mix0..mix3 (a fan)       ghost of rgb, exposing "C" of mix0
void Scene(Writer& out, int32_t base) {
    // Offsets 0 to 19 are each used once: chain covers 5 to 8, mix 10 to 13, and color (16) is
    // followed by "Offset" and "Bias".
    const int32_t time = base, speed = base + 1, scale = base + 2, fade = base + 3,
                  pulse = base + 4, chain = base + 5, gain = base + 9, mix = base + 10,
                  rgb = base + 14, rgba = base + 15, color = base + 16, ghost = base + 19;
    out.Begin("Global Time", time, "Time");
    out.End();
    FloatConstant(out, speed, "Speed");
    Madd(out, scale, time, speed, -1, false);
    Spline(out, fade, "Fade", scale);
    Spline(out, pulse, "Pulse", -1);
    for (int32_t i = 0; i < 4; ++i) {
        // The first link reads the fade, each later one the id before it: with base 13, node 18
        // reads 16 and node 19 reads 18.
        Passing(out, chain + i, i == 0 ? fade : chain + i - 1);
    }
    FloatConstant(out, gain, "Gain");
    Madd(out, mix, chain + 3, gain, -1, true);
    Madd(out, mix + 1, pulse, gain, -1, false);
    Madd(out, mix + 2, scale, gain, speed, false);
    Madd(out, mix + 3, fade, gain, -1, false);
    out.Begin("Floats To Vec3", rgb, "Colour");
    out.Slot("X", ConnectWithDefault(mix, 0));
    out.Slot("Y", ConnectWithDefault(mix + 1, 0));
    out.Slot("Z", ConnectWithDefault(mix + 2, 0));
    out.End();
    out.Begin("Floats To Vec4", rgba, "Colour and alpha");
    const char* components[] = {"X", "Y", "Z", "W"};
    for (int32_t i = 0; i < 4; ++i) {
        out.Slot(components[i], ConnectWithDefault(mix + i, 0));
    }
    out.End();
    out.Begin("Vec3", color, "Tint");
    out.Payload("\"value\": {\"x\": " + Number(out.Uniform(0, 1)) + ", \"y\": " +
                Number(out.Uniform(0, 1)) + ", \"z\": " + Number(out.Uniform(0, 1)) + "}");
    out.End();
    FloatConstant(out, color + 1, "Offset");
    FloatConstant(out, color + 2, "Bias");
    out.Begin("ghost", ghost, "Colour again");
    // The original reads mix0 through its X, and mix0 is the one node of the scene that exposes C,
    // so the slot below names that C.
    out.Slot("Original", Connect(rgb));
    out.Slot("C", Default(out.Uniform(-1, 1)));
    out.End();
}

// Rounds up, so a partly filled graph counts: 1020 members at 100 each give 11. `perGraph` must
// not be zero.
size_t GraphCount(size_t count, size_t perGraph) {
    return (count + perGraph - 1) / perGraph;
}

// The document's own entries: the document (id 1), its properties (2) and its graphs (from 3),
// each graph listing `perGraph` consecutive ids from `first`. Returns the id after the graphs.
int32_t Top(Writer& out, int32_t first, size_t count, size_t perGraph) {
    constexpr int32_t documentId = 1;
    const size_t graphs = GraphCount(count, perGraph);
    std::vector<int32_t> graphIds(graphs);
    std::iota(graphIds.begin(), graphIds.end(), documentId + 2);
    out.Begin("Document", documentId, "demo");
    out.Slot("graphs", "\"connect\": " + IdList(graphIds));
    out.Slot("properties", Connect(documentId + 1));
    out.End();
    out.Begin("Properties", documentId + 1, "Properties");
    out.Slot("BPM", Default(128));
    out.End();
    for (size_t g = 0; g < graphs; ++g) {
        std::vector<int32_t> members;
        // The minimum cuts the last graph short: with 1020 members at 100 each, graph 10 lists
        // only indices 1000 to 1019.
        for (size_t i = g * perGraph; i < std::min(count, (g + 1) * perGraph); ++i) {
            members.push_back(first + static_cast<int32_t>(i));
        }
        out.Begin("Graph", graphIds[g], "Graph " + std::to_string(g));
        out.Slot("nodes", "\"connect\": " + IdList(members));
        out.End();
    }
    // Agrees with FirstMember for the same counts, which callers rely on: they choose `first`
    // before the graphs are written.
    return documentId + 2 + static_cast<int32_t>(graphs);
}

// The first id after the document's own entries.
int32_t FirstMember(size_t count, size_t perGraph) {
    return 3 + static_cast<int32_t>(GraphCount(count, perGraph));
}

}  // namespace

std::string Demo(size_t nodeCount, Layout layout, uint32_t seed) {
    Writer out(seed);
    // Fewer than twenty nodes still make one scene, and a remainder is dropped: 1019 gives 50
    // scenes, so 1000 members.
    const size_t scenes = std::max<size_t>(1, nodeCount / kSceneSize);
    const size_t members = scenes * kSceneSize;
    const size_t perGraph = layout == Layout::Spread ? kSceneSize * kScenesPerGraph : members;
    // With 1000 members in graphs of 100, the graphs take ids 3 to 12 and the members start at 13.
    const int32_t first = FirstMember(members, perGraph);
    Top(out, first, members, perGraph);
    for (size_t scene = 0; scene < scenes; ++scene) {
        Scene(out, first + static_cast<int32_t>(scene * kSceneSize));
    }
    return out.Finish();
}

std::string Chain(size_t length, ChainOrder order) {
    Writer out(1);
    // The count includes the "Float" at the end: length 3 gives ids 4 to 6 to the chain and 7 to
    // the source. Length 0 makes `last` 3, so the loop is skipped and the source gets id 4.
    const int32_t first = FirstMember(length + 1, length + 1);
    const auto last = static_cast<int32_t>(first + length - 1);
    Top(out, first, length + 1, length + 1);
    for (int32_t id = first; id <= last; ++id) {
        // The link towards the source; the end of the chain reads the "Float" after it.
        const int32_t from = order == ChainOrder::DownstreamFirst ? id + 1 : id - 1;
        // For length 3, downstream first connects 4 to 5, 5 to 6 and 6 to 7; upstream first
        // connects 4 to 7, 5 to 4 and 6 to 5.
        const bool atSource = order == ChainOrder::DownstreamFirst ? id == last : id == first;
        Passing(out, id, atSource ? last + 1 : from);
    }
    FloatConstant(out, last + 1, "Source");
    return out.Finish();
}

std::string Spline(size_t points, uint32_t seed) {
    Writer out(seed);
    std::vector<size_t> order(points);
    std::iota(order.begin(), order.end(), 0);
    // Shuffles with a generator of its own, so the number of points shuffled does not shift the
    // Writer's draws.
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    std::string curve = "[";
    for (size_t i = 0; i < points; ++i) {
        curve += (i == 0 ? "" : ", ") + Point(static_cast<double>(order[i]) * 0.125,
                                              out.Uniform(-1, 1), true, out.Below(4) == 0);
    }
    curve += "]";
    // One member in one graph: Top returns 4, the same id the graph already lists.
    const int32_t id = Top(out, FirstMember(1, 1), 1, 1);
    out.Begin("Float Spline", id, "Long curve");
    out.Payload("\"base\": " + curve);
    out.End();
    return out.Finish();
}

}  // namespace DocumentGenerator
