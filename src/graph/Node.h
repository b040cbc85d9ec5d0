#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "graph/CompactList.h"
#include "graph/NodeMessage.h"
#include "graph/SlotFlags.h"
#include "graph/SlotList.h"
#include "math/ValueType.h"

class Slot;
class Node;
using NodePtr = std::shared_ptr<Node>;

// The messages a node's OnMessage reacts to, among the types that travel downstream through
// NotifyDependants (3 to 7) and the changes of its own lists, combined with |. A node that hears
// neither a type nor anything below it that does is not sent that type: nothing could observe
// the delivery.
enum class Hearing : uint8_t {
    None = 0,
    UpstreamConnection = 1 << 0,  // UpstreamConnectionChanged
    UpstreamGhost = 1 << 1,       // UpstreamGhostChanged
    // ValueChanged with a reaction of the node's own.
    Value = 1 << 2,
    // ValueChanged only to clear `clean` and pass it on as ValueChanged (operators, splines).
    ValueAsInvalidation = 1 << 3,
    Output = 1 << 4,  // OutputChanged
    Name = 1 << 5,    // NameChanged
    // ValueChanged only to pass it on as ValueChanged (ghosts): it matters only to what is below.
    ValueRelay = 1 << 6,
    // SlotConnectionChanged from one of its own multi slots, with a reaction of the node's own.
    // Without it, with no single dependency slot (whose readiness the generic handling
    // recomputes) and with nothing below that hears of upstream connections, a change of such a
    // slot is not sent: its generic handling would change nothing.
    OwnConnections = 1 << 7,
    // What a node hears unless its class says otherwise.
    Everything = UpstreamConnection | UpstreamGhost | Value | Output | Name | OwnConnections,
};

constexpr Hearing operator|(Hearing a, Hearing b) {
    return static_cast<Hearing>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

// Base of every graph node. A node is always owned by shared pointers; the weak self of
// enable_shared_from_this is set by its first owner. Until then (and again while it is being
// destroyed) messages posted to it are dropped.
//
// Slots are members of their node and register themselves in its lists when constructed; their
// construction order is the order of evaluation and traversal. `dependants` holds plain pointers
// to the slots of other nodes that hold this one; those slots remove themselves when they let go.
//
// Kept small: a document may hold a node for every value slot's default. The slot lists are one
// vector of entries with their roles; the name, position and tag live in a block of their own,
// made when first needed.
class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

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

    void SetName(std::string_view text);
    // Valid until the name is set again or the node goes.
    std::string_view GetName() const;
    // Stored floored; nothing in the player reads it.
    void SetPosition(float x, float y);
    Vec2 GetPosition() const;
    void SetTag(uint64_t value);
    uint64_t GetTag() const;

    ValueType GetValueType() const { return valueType; }
    bool IsReady() const { return ready; }
    bool IsClean() const { return clean; }

    // Slot registration, called by the Slot constructor: Dependency, Named and Listed put the
    // slot in the lists of that role (Multi is the slot's own business).
    void AddSlot(Slot* slot, SlotFlags flags);
    // Forgets the registered slots without touching them; for nodes that rebuild their slot set.
    void ClearSlotLists();
    // The named slot called `text`: of the names with that text, the first registered; of the
    // slots registered under that name object, the last (it replaced the others). Null when none.
    Slot* FindSlot(std::string_view text) const;
    // Counts every change to any node's slot lists and every slot destroyed: while it stands
    // still, a slot FindSlot returned is still there and still the one it would return.
    static uint64_t SlotChanges();
    // Counts every slot that starts or stops holding a node and every ghost flag set: while it
    // and SlotChanges stand still, the graph has the shape it had.
    static uint64_t ShapeChanges();
    static void NoteShapeChange();  // for a change that no dependants list shows
    SlotList GetDependencySlots() const { return SlotList(slotEntries, SlotFlags::Dependency); }
    SlotList GetListedSlots() const { return SlotList(slotEntries, SlotFlags::Listed); }
    // The slots that hold this node. Most nodes have one or two (the graph that lists them and a
    // reader), kept in the node itself.
    using Dependants = CompactList<Slot*, 2>;
    const Dependants& GetDependants() const { return dependants; }
    // Appends every node a slot of this node holds as it is, each connection of a multi slot
    // once, whether the slot is registered in a list or not. A default node not made yet holds
    // nothing and is not met.
    void AppendHeld(std::vector<Node*>& out) const;

    // Queues a message addressed to this node. True when it waits in the queue afterwards; false
    // when it was handled at once, or dropped because the node is not (or no longer) owned.
    bool PostMessage(MessageType type, Slot* slot, const NodePtr& sender);
    // Posts `type` to the owner of every slot that holds this node, with that slot. While the
    // node handles a message this passes a message on, at most once per type and generation of the
    // message queue; otherwise it is a message of the node's own and opens a new generation. Owners
    // that hear neither the type nor anything below them that does are left out, and so is
    // ValueChanged to owners that hear it only as invalidation, with nothing below them that
    // reacts to the message itself, when they are out of date and ready (they have heard since they
    // were last brought up to date, and so has everything that depends on them) or have
    // ValueChanged messages waiting in the queue already.
    void NotifyDependants(MessageType type);
    // The generic handling of a message, then OnMessage. Called only by the message queue.
    void HandleMessage(const NodeMessage& message);
    // Makes every slot that holds this node let go of it.
    void DisconnectDependants();

protected:
    // Declares what OnMessage of the class Self reacts to; call it in Self's constructor, before
    // anything but default nodes is connected to or by the node. A node of a class derived from
    // Self hears Everything unless that class declares again: it may react to more.
    template <class Self>
    void HearOnly(Hearing what) {
        static const uint8_t declaring = RegisterHearingClass(typeid(Self));
        if (declaring != 0) {  // else too many classes declare: this one hears Everything
            hearing = static_cast<uint8_t>(what);
            hearingDeclaredBy = declaring;
        }
    }
    bool ready : 1;  // every single dependency slot holds a node
    bool clean : 1;  // evaluated, and nothing it depends on has changed since

private:
    friend class Slot;
    friend class Evaluation;
    struct EditorData;

    bool evaluating : 1;  // inside Evaluate, between its first visit and its Operate
    // A ValueChanged that a node passed on waits in the queue for this node: set when Tell
    // queues one, cleared when this node handles any ValueChanged.
    bool valueNewsWaiting : 1;
    // Beside the flags, so that the small fields share one word.
    mutable uint8_t hearing;
    mutable uint8_t hearingDeclaredBy = 0;
    uint8_t heardBelow = 0;  // grows only: what the owners of `dependants` reach, or reached

protected:
    ValueType valueType = ValueType::None;

private:
    // Every slot the node owns, registered in its lists or not, in a chain through the slots.
    void LinkSlot(Slot* slot);
    void UnlinkSlot(Slot* slot);
    void AddDependant(Slot* slot);
    void RemoveDependant(Slot* slot);
    bool HasDependant(const Slot* slot) const;
    void RecomputeReady();
    // False when this node, handling a message, has already passed `type` on in the current
    // generation; otherwise records that it does so now.
    bool MayPassOn(MessageType type);
    void Tell(MessageType type);
    // A reference to this node, null once it is being destroyed (or still being constructed).
    NodePtr SelfReference();
    // Whether a change of the connections of `slot`, one of this node's own, is to be sent.
    bool HearsConnectionChangeOf(const Slot& slot) const;
    // True when a single dependency slot can leave the node not ready: a change of any of its
    // slots recomputes readiness, so none may go unsent.
    bool ReadinessFollowsSlots() const;
    // Posts `type` to the owner of `slot`, one of `dependants`, noting ValueChanged messages left
    // waiting. `self` is this node's reference for the posts of one Tell, taken here when still
    // null.
    void Deliver(Slot& slot, MessageType type, NodePtr& self);
    void PostNameChangedToSelf();
    bool ShouldTell(const Node& owner, MessageType type) const;
    // The Hearing bits for which a message sent here has an effect: what the node hears, and
    // what travels through it to nodes below that hear it.
    uint8_t Reach() const;
    // A number for a class that declares its hearing, from 1; 0 when there are too many.
    static uint8_t RegisterHearingClass(const std::type_info& declaring);
    // Hears Everything when the node's class is not the one that declared its hearing.
    void SettleHearing() const;
    // Widens what this node knows is heard below it, and so what the nodes it holds know.
    static void HeardBelow(Node* node, uint8_t hearing);
    // Passes what `node` now reaches on to the nodes below it, as far as it widens theirs.
    static void SpreadHeardBelow(Node* node);
    // Adds `hearing` to what `node` knows is heard below it; true when that widens what the
    // node reaches, which the nodes it holds must then know.
    static bool Widen(Node* node, uint8_t hearing);
    EditorData& Editor();

    Dependants dependants;
    SlotList::Entries slotEntries;  // the registered slots with their roles (SlotList)
    Slot* firstSlot = nullptr;      // every slot the node owns, registered or not, newest first
    std::unique_ptr<EditorData> editor;
    // The queue generation in which message types were last passed on (above the low byte), and
    // those types (one bit each: 1 to 7 at their own bit, all others at bit 0).
    uint64_t passedOn = 0;
};
