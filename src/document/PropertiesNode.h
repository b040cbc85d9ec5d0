#pragma once

#include "graph/Node.h"
#include "graph/ValueSlot.h"

// The document-wide settings: the tempo in beats per minute ("BPM"), 135 unless the document
// sets it. The declared range 60 to 160 is not enforced.
class PropertiesNode : public Node {
public:
    PropertiesNode();

    ValueSlot<ValueType::Float>& Bpm() { return bpm; }

private:
    ValueSlot<ValueType::Float> bpm;
};
