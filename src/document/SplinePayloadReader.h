#pragma once

#include "document/EnumMapper.h"
#include "nodes/FloatSplineNode.h"

class JSONDeserializer;
class JSONReader;

// The names of the spline components in documents, by SplineComponentType.
extern const EnumMapper<char> splineComponentTypes[];

// Reads the control points of a "Float Spline" entry: the arrays "base", "noise",
// "beat_spike_frequency", "beat_spike_intensity" and "beat_quantizer", in that (enumerator)
// order, each point inserted in time order with its flags. A point that cannot be read is
// reported and skipped.
void DeserializeSplineNode(JSONDeserializer& loader, const JSONReader& entry,
                           FloatSplineNode& node);
