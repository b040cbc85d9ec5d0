#include "document/SplinePayloadReader.h"

#include <array>
#include <string_view>
#include <vector>

#include "document/JSONReader.h"
#include "document/PayloadReader.h"
#include "nodes/FloatSplineNode.h"

// The number beside a name, not its position, is the component: "beat_spike_frequency" is 2
// although it is listed after 3.
const EnumMapper<char> splineComponentTypes[] = {
    {"base", 0},           {"noise", 1},  {"beat_spike_intensity", 3}, {"beat_spike_frequency", 2},
    {"beat_quantizer", 4}, {nullptr, -1},
};

namespace {

enum PointMember { kTime, kValue, kAutotangent, kBreakpoint, kLinear };
constexpr std::array<std::string_view, 5> kPointMembers{"time", "value", "autotangent",
                                                        "breakpoint", "linear"};

// A spline may have 100,000 points: their members are found in one pass.
bool ReadPoint(const JSONReader& entry, const rapidjson::Value& point, const JSONPath& path,
               SplinePoint& out) {
    if (!entry.IsObject(point, path)) {
        return false;
    }
    const auto found = JSONReader::FindAll(point, kPointMembers);
    auto read = [&](PointMember member, auto& value) {
        return entry.ReadFound(found[member], path, kPointMembers[member].data(), value);
    };
    return read(kTime, out.time) && read(kValue, out.value) &&
           read(kAutotangent, out.autotangent) && read(kBreakpoint, out.breakpoint) &&
           read(kLinear, out.linear);
}

const RegisteredPayloadReader<FloatSplineNode> splineReader(DeserializeSplineNode);

// The members that hold the components' points, by component: found in one pass per entry.
using ComponentMembers = std::array<std::string_view, kSplineComponentCount>;

const ComponentMembers& GetComponentMembers() {
    static const ComponentMembers members = [] {
        ComponentMembers names;
        for (int32_t c = 0; c < kSplineComponentCount; ++c) {
            const char* name = EnumMapper<char>::GetStringFromEnum(splineComponentTypes, c);
            names[static_cast<size_t>(c)] = name != nullptr ? name : "";
        }
        return names;
    }();
    return members;
}

}  // namespace

void DeserializeSplineNode(JSONDeserializer&, const JSONReader& entry, FloatSplineNode& node) {
    const ComponentMembers& names = GetComponentMembers();
    const auto found = JSONReader::FindAll(entry.GetEntry(), names);
    for (int32_t c = 0; c < kSplineComponentCount; ++c) {
        const std::string_view name = names[static_cast<size_t>(c)];
        const rapidjson::Value* points = found[static_cast<size_t>(c)];
        if (name.empty() || points == nullptr || !entry.IsArray(*points, name.data())) {
            continue;
        }
        // Read whole, then inserted in one sort as if each were added in turn and given its
        // flags: a point without "autotangent" keeps the tangent computed at its insertion.
        std::vector<SplinePoint> read;
        read.reserve(points->Size());
        const JSONPath array(name.data());
        for (rapidjson::SizeType k = 0; k < points->Size(); ++k) {
            SplinePoint point;
            if (ReadPoint(entry, (*points)[k], JSONPath(array, k), point)) {
                read.push_back(point);
            }
        }
        node.AddPoints(static_cast<SplineComponentType>(c), read);
    }
}
