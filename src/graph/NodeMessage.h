#pragma once

#include <cstdint>
#include <memory>

class Node;
class Slot;

// Types 1 to 7 have a generic handling in Node::HandleMessage; from 8 upwards they belong to the
// node classes that use them.
enum class MessageType : int32_t {
    SlotConnectionChanged = 1,
    SlotGhostChanged = 2,
    UpstreamConnectionChanged = 3,
    UpstreamGhostChanged = 4,
    ValueChanged = 5,
    OutputChanged = 6,
    NameChanged = 7,
    SceneTimeChanged = 10,
};

// Holds shared references: a queued message keeps its sender and target alive until handled.
struct NodeMessage {
    std::shared_ptr<Node> sender;  // may be null
    std::shared_ptr<Node> target;  // never null
    Slot* slot = nullptr;          // a slot of `target`, or null
    MessageType type = MessageType::SlotConnectionChanged;
};
