#include "document/SplinePayloadReader.h"

#include <array>
#include <string_view>
#include <vector>

#include "document/JSONReader.h"
#include "document/PayloadReader.h"
#include "nodes/FloatSplineNode.h"

const EnumMapper<char> splineComponentTypes[] = {
    {"base", 0},           {"noise", 1},  {"beat_spike_intensity", 3}, {"beat_spike_frequency", 2},
    {"beat_quantizer", 4}, {nullptr, -1},
};

namespace {

// The members that hold the curves' points, by SplineComponentType ("" for a number without a
// name).
using SplineCurveMembers = std::array<std::string_view, kSplineComponentCount>;

// The members of a point.
enum SplinePointMember {
    kPointTime,
    kPointValue,
    kPointAutotangent,
    kPointBreakpoint,
    kPointLinear
};
constexpr std::array<std::string_view, 5> kSplinePointMembers{"time", "value", "autotangent",
                                                              "breakpoint", "linear"};

// A spline may have 100,000 points: their members are found in one pass.
bool ReadPoint(const JSONReader& entry, const rapidjson::Value& point, const JSONPath& path,
               SplinePoint& out) {
    if (!entry.IsObject(point, path)) {
        return false;
    }
    const auto found = JSONReader::FindAll(point, kSplinePointMembers);
    auto read = [&](SplinePointMember member, auto& value) {
        return entry.ReadFound(found[member], path, kSplinePointMembers[member].data(), value);
    };
    return read(kPointTime, out.time) && read(kPointValue, out.value) &&
           read(kPointAutotangent, out.autotangent) && read(kPointBreakpoint, out.breakpoint) &&
           read(kPointLinear, out.linear);
}

const SplineCurveMembers& GetSplineCurveMembers() {
    static const SplineCurveMembers members = [] {
        SplineCurveMembers names;
        for (int32_t c = 0; c < kSplineComponentCount; ++c) {
            const char* name = EnumMapper<char>::GetStringFromEnum(splineComponentTypes, c);
            names[static_cast<size_t>(c)] = name != nullptr ? name : "";
        }
        return names;
    }();
    return members;
}

const RegisteredPayloadReader<FloatSplineNode> splineReader(DeserializeSplineNode);

}  // namespace

void DeserializeSplineNode(JSONDeserializer&, const JSONReader& entry, FloatSplineNode& node) {
    const SplineCurveMembers& names = GetSplineCurveMembers();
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
