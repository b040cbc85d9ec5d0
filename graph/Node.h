#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "graph/NodeMessage.h"
#include "graph/SlotFlags.h"
#include "graph/ValueType.h"

class Slot;
class Node;
using NodePtr = std::shared_ptr<Node>;

// Base of every graph node. A node is always owned by shared pointers; the weak self of
// enable_shared_from_this is set by its first owner. Until then (and again while it is being
// destroyed) messages posted to it are dropped.
//
// Slots are members of their node and register themselves in its lists when constructed; their
// construction order is the order of evaluation and traversal. `dependants` holds plain pointers
// to the slots of other nodes that hold this one; those slots remove themselves when they let go.
class Node : public std::enable_shared_from_this<Node> {
public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node() = default;

    // The node that stands behind this one: itself, or for a ghost the node it resolves to
    // (possibly null). Null for a node that no shared pointer owns.
    virtual NodePtr Resolve();
    virtual bool IsGhost() const { return false; }
    // Called on a freshly created node with the node it is to copy.
    virtual void CloneFrom(const NodePtr& original);
    // Recomputes the node's outputs from its inputs; called only by Evaluate.
    virtual void Operate() {}
    // The class's reaction to a delivered message, after the generic handling.
    virtual void OnMessage(const NodeMessage& message);

    void SetName(const std::string& text);
    const std::string& GetName() const { return name; }
    // Stored floored; nothing in the player reads it.
    void SetPosition(float x, float y);
    Vec2 GetPosition() const { return position; }
    void SetTag(uint64_t value);
    uint64_t GetTag() const { return tag; }

    ValueType GetValueType() const { return valueType; }
    bool IsReady() const { return ready; }
    bool IsClean() const { return clean; }

    // Slot registration, called by the Slot constructor: Dependency, Named and Listed put the
    // slot in the lists of that role (Multi is the slot's own business).
    void AddSlot(Slot* slot, SlotFlags flags);
    // Forgets the registered slots without touching them; for nodes that rebuild their slot set.
    void ClearSlotLists();
    // The first named slot whose name equals `text`, in registration order; null when none.
    Slot* FindSlot(std::string_view text) const;
    const std::vector<Slot*>& GetDependencySlots() const { return dependencySlots; }
    const std::vector<Slot*>& GetListedSlots() const { return listedSlots; }
    const std::vector<Slot*>& GetDependants() const { return dependants; }

    // Queues a message addressed to this node.
    void PostMessage(MessageType type, Slot* slot, const NodePtr& sender);
    // Posts `type` to the owner of every slot that holds this node, with that slot. While the
    // node handles a message this passes news on, at most once per type and generation of the
    // message queue; otherwise it is news of the node's own and opens a new generation.
    void NotifyDependants(MessageType type);
    // The generic handling of a message, then OnMessage. Called only by the message queue.
    void HandleMessage(const NodeMessage& message);
    // Makes every slot that holds this node let go of it.
    void DisconnectDependants();

protected:
    bool ready = true;   // every single dependency slot holds a node
    bool clean = false;  // evaluated, and nothing it depends on has changed since
    ValueType valueType = ValueType::None;

private:
    friend class Slot;
    friend class Evaluation;

    void AddDependant(Slot* slot) { dependants.push_back(slot); }
    void RemoveDependant(Slot* slot);
    bool HasDependant(const Slot* slot) const;
    void RecomputeReady();
    // False when this node, handling a message, has already passed `type` on in the current
    // generation; otherwise records that it does so now.
    bool MayPassOn(MessageType type);

    std::vector<Slot*> dependants;
    std::string name;
    Vec2 position;
    uint64_t tag = 0;
    std::vector<Slot*> dependencySlots;
    std::vector<Slot*> listedSlots;
    // Keyed by the identity of the shared name string, kept in registration order.
    std::vector<std::pair<const std::string*, Slot*>> namedSlots;
    bool evaluating = false;  // inside Evaluate, between its first visit and its Operate
    // The queue generation in which each message type was last passed on: types 1 to 7 at their
    // own index, all others sharing index 0.
    std::array<uint64_t, 8> passedOn{};
};
