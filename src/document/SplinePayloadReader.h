#pragma once

#include <array>
#include <string_view>

#include "document/EnumMapper.h"
#include "nodes/FloatSplineNode.h"

class JSONDeserializer;
class JSONReader;

// The names of the spline components in documents, by SplineComponentType.
extern const EnumMapper<char> splineComponentTypes[];

// The members that hold the curves' points, by SplineComponentType ("" for a number without a
// name).
using SplineCurveMembers = std::array<std::string_view, kSplineComponentCount>;
const SplineCurveMembers& GetSplineCurveMembers();

// The members of a point, in the order the editor writes them.
enum SplinePointMember {
    kPointTime,
    kPointValue,
    kPointAutotangent,
    kPointBreakpoint,
    kPointLinear
};
constexpr std::array<std::string_view, 5> kSplinePointMembers{"time", "value", "autotangent",
                                                              "breakpoint", "linear"};

// Reads the control points of a "Float Spline" entry: the arrays "base", "noise",
// "beat_spike_frequency", "beat_spike_intensity" and "beat_quantizer", in that (enumerator)
// order, each point inserted in time order with its flags. A point that cannot be read is
// reported and skipped.
void DeserializeSplineNode(JSONDeserializer& loader, const JSONReader& entry,
                           FloatSplineNode& node);
