#pragma once

#include "core/CallbackSet.h"
#include "graph/ValueNode.h"

// Called by the main loop once per frame with the playback time in beats.
extern CallbackSet<float>& frameCallbacks;  // made during static start-up, never destroyed

// Holds the playback time in beats. Each one is registered in frameCallbacks for its whole life,
// so every Global Time node of every loaded document follows the clock; its dependants hear
// ValueChanged only in frames in which the time moved.
class GlobalTimeNode : public StaticValueNode<ValueType::Float> {
public:
    GlobalTimeNode();
    ~GlobalTimeNode() override;

    // The frame callback: `context` is the node.
    static void OnFrame(void* context, float time);
};
