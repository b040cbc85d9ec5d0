#include "document/SplinePayloadReader.h"

#include <vector>

#include "document/JSONReader.h"
#include "document/PayloadReader.h"
#include "nodes/FloatSplineNode.h"

const EnumMapper<char> splineComponentTypes[] = {
    {"base", 0},           {"noise", 1},  {"beat_spike_intensity", 3}, {"beat_spike_frequency", 2},
    {"beat_quantizer", 4}, {nullptr, -1},
};

namespace {

bool ReadPoint(const JSONReader& entry, const rapidjson::Value& point, const JSONPath& path,
               SplinePoint& out) {
    return entry.ReadFloat(point, path, "time", out.time) &&
           entry.ReadFloat(point, path, "value", out.value) &&
           entry.ReadBool(point, path, "autotangent", out.autotangent) &&
           entry.ReadBool(point, path, "breakpoint", out.breakpoint) &&
           entry.ReadBool(point, path, "linear", out.linear);
}

const RegisteredPayloadReader<FloatSplineNode> splineReader(DeserializeSplineNode);

}  // namespace

void DeserializeSplineNode(JSONDeserializer&, const JSONReader& entry, FloatSplineNode& node) {
    for (int32_t c = 0; c < kSplineComponentCount; ++c) {
        const char* name = EnumMapper<char>::GetStringFromEnum(splineComponentTypes, c);
        const rapidjson::Value* points =
            name != nullptr ? JSONReader::Find(entry.GetEntry(), name) : nullptr;
        if (points == nullptr || !entry.IsArray(*points, name)) {
            continue;
        }
        // Read whole, then inserted in one sort as if each were added in turn and given its
        // flags: a point without "autotangent" keeps the tangent computed at its insertion.
        std::vector<SplinePoint> read;
        read.reserve(points->Size());
        const JSONPath array(name);
        for (rapidjson::SizeType k = 0; k < points->Size(); ++k) {
            SplinePoint point;
            if (ReadPoint(entry, (*points)[k], JSONPath(array, k), point)) {
                read.push_back(point);
            }
        }
        node.AddPoints(static_cast<SplineComponentType>(c), read);
    }
}
