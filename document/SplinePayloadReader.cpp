#include "document/SplinePayloadReader.h"

#include "document/JSONReader.h"
#include "document/PayloadReader.h"
#include "nodes/FloatSplineNode.h"

const EnumMapper<char> splineComponentTypes[] = {
    {"base", 0},           {"noise", 1},  {"beat_spike_intensity", 3}, {"beat_spike_frequency", 2},
    {"beat_quantizer", 4}, {nullptr, -1},
};

namespace {

struct PointEntry {
    float time = 0.0f;
    float value = 0.0f;
    bool autotangent = false;
    bool breakpoint = false;
    bool linear = false;
};

bool ReadPoint(const JSONReader& entry, const rapidjson::Value& point, const std::string& path,
               PointEntry& out) {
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
        const auto component = static_cast<SplineComponentType>(c);
        for (rapidjson::SizeType k = 0; k < points->Size(); ++k) {
            PointEntry point;
            if (!ReadPoint(entry, (*points)[k], JSONReader::JoinPath(name, k), point)) {
                continue;
            }
            // Inserted as an autotangent point; a point without the flag keeps the tangent
            // computed at its insertion.
            const int32_t index = node.AddPoint(component, point.time, point.value);
            node.SetAutotangent(component, index, point.autotangent);
            node.SetBreakpoint(component, index, point.breakpoint);
            node.SetLinear(component, index, point.linear);
        }
    }
}
