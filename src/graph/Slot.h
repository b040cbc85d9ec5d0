#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "graph/Node.h"
#include "graph/SlotName.h"

// A connection point of a node, holding shared references to other nodes: one or, for a multi
// slot, an ordered list without duplicates. A slot is a member of its owner (or an object its
// owner keeps) and points back to it by plain pointer. Whatever changes the held nodes posts
// SlotConnectionChanged to the owner.
class Slot {
public:
    // Registers the slot with `owner` (Node::AddSlot) under its roles.
    Slot(Node* owner, SlotName name, SlotFlags flags);
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    // Lets go of every held node without sending a message.
    virtual ~Slot();

    // False when refused (not accepted; for a multi slot also null or already held).
    virtual bool Connect(const NodePtr& node);
    // Single slot: empties it whatever `node` is. Multi slot: drops the entry for `node`.
    virtual void Disconnect(const NodePtr& node);
    virtual void DisconnectAll(bool notify);
    // Lets go of `node` where this slot holds it, without a message: a single slot empties (a
    // value slot returns to its default), a multi slot drops its entry. For breaking cycles of
    // nodes that are being released.
    void LetGoOf(const Node* node);
    virtual bool Accepts(const NodePtr& node) const;
    virtual bool AcceptsType(ValueType type) const;
    // N for a ValueSlot<N>; None for every other slot.
    virtual ValueType GetValueType() const { return ValueType::None; }
    // True when the slot holds only its own default value node.
    virtual bool IsDefault() const { return false; }

    // The held node resolved (a ghost gives the node behind it); null when empty or multi.
    NodePtr GetNode() const;
    // The held node as it is. A value slot on its default makes the default node first.
    const NodePtr& GetDirectNode() const {
        if (multi) {
            return kNoNode;
        }
        return held.node ? held.node : MakeHeldDefault();
    }
    // The held node as it is, without making a default node: null for a value slot whose
    // default node does not exist yet. For walks that have nothing to do with defaults.
    const NodePtr& GetHeld() const { return multi ? kNoNode : held.node; }
    // The connections of a multi slot; empty for a single slot.
    const std::vector<NodePtr>& GetNodes() const { return multi ? *held.list : kNone; }
    size_t GetCount() const { return multi ? held.list->size() : 0; }
    // Makes room in a multi slot for `more` connections beyond those it has: a caller about to
    // make many spares the list its growing. Grows at least twofold, as adding one by one does, so
    // that many small calls cost no more than the connections would. Nothing for a single slot.
    void Reserve(size_t more);

    bool GetGhost() const { return ghost; }
    // Posts SlotGhostChanged to the owner, even when the flag did not change.
    void SetGhost(bool flag);

    Node* GetOwner() const { return owner; }
    const std::string& GetName() const { return *name; }
    const SlotName& GetNameObject() const { return name; }
    bool IsMulti() const { return multi; }

protected:
    // Single-slot building blocks for the connection rules of derived slots.
    void Hold(const NodePtr& node);
    void LeaveHeld();
    void PostToOwner(const NodePtr& sender);
    // Posts `type` to the owner about this slot, with no sender: the message a default node not
    // made yet would have sent.
    void TellOwner(MessageType type);
    // Whether the owner, once owned, would be sent `type` by a node this slot holds.
    bool OwnerWouldHear(MessageType type) const;
    // Value slots make and hold their default node here when it is first asked for; an empty
    // plain slot holds nothing.
    virtual const NodePtr& MakeHeldDefault() const { return held.node; }

private:
    friend class Node;

    static const std::vector<NodePtr> kNone;
    static const NodePtr kNoNode;

    void Leave(Node* node) { node->RemoveDependant(this); }
    // Whether a multi slot holds `node`: walks whichever is shorter, its connections or the
    // node's dependants (which hold this slot exactly when it holds the node).
    bool Holds(const Node& node) const;

    Node* owner;
    // A single slot's node or a multi slot's list, which `multi` tells apart: one pair of words
    // for either, as every node has several slots.
    union Held {
        Held() {}   // the Slot constructor makes the member its kind uses
        ~Held() {}  // and the Slot destructor destroys it
        NodePtr node;
        std::vector<NodePtr>* list;  // owned
    };
    Held held;
    SlotName name;
    Slot* nextOfOwner = nullptr;  // the owner's next slot, registered or not
    bool multi;
    bool ghost = false;
};
