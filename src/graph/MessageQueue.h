#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/NodeMessage.h"

// The one program-wide queue. Messages are handled on the posting thread inside the outermost
// Post; a Post made while the queue drains only appends. Equal waiting messages are refused.
//
// Nodes pass messages on downstream (Node::NotifyDependants), so a cycle of connections would pass
// them round for ever. The queue counts generations instead: a new one opens with every drain,
// with every change a slot posts (SlotConnectionChanged, SlotGhostChanged) and with every node
// that sends a message of its own (NotifyDependants outside the handling of a message to that
// node). Within one generation a node passes each type of message on at most once. A wave that
// comes round a cycle therefore ends at the first node it has already crossed, while the messages
// of a later change, even within the same drain, travel the whole way again: nothing that needs to
// hear of it (a ghost rebuilding from its referenced node's upstream, a pass, a scene) misses it.
// An acyclic graph loses nothing either: within a generation nothing has changed since a node
// last passed the message on. A drain ends as long as handlers change slots only when something
// upstream changed (a ghost rebuilding an unchanged upstream connects nothing anew).
//
// Posting allocates nothing once the queue has grown to the largest wave it has carried: the
// waiting messages sit in a ring, and the set that refuses duplicates is an open-addressing
// table beside it.
class MessageQueue {
public:
    // The queue is made on first use and never destroyed: nodes that static objects hold are
    // released at exit, and may still post and handle messages then. Inline: every message asks
    // for it several times.
    static MessageQueue& Get() {
        static auto* queue = new MessageQueue();
        return *queue;
    }

    // True when the message waits in the queue afterwards (it, or an equal one posted before);
    // false when it was handled at once.
    bool Post(NodeMessage&& message);

    bool IsBusy() const { return busy; }
    bool IsEmpty() const { return queue.Empty(); }

    // The node whose message is being handled; null outside HandleMessage.
    const Node* Handling() const { return handling ? handling->target.get() : nullptr; }
    uint64_t Generation() const { return generation; }
    // How many messages have been handled since start-up; for measurements.
    uint64_t HandledCount() const { return handled; }
    void OpenGeneration() { ++generation; }

private:
    // What makes two messages equal: target, sender, slot and type, by identity and value.
    struct Key {
        const Node* target = nullptr;  // null marks a free place in the table
        const Node* sender = nullptr;
        const Slot* slot = nullptr;
        MessageType type = MessageType::SlotConnectionChanged;
        // Of the four above, computed once (KeyOf): erasing moves keys back by their home
        // place, which would otherwise hash every key of the run again. Fills the padding.
        uint32_t hash = 0;
        bool operator==(const Key& other) const {
            return hash == other.hash && target == other.target && sender == other.sender &&
                   slot == other.slot && type == other.type;
        }
    };

    // The keys of the waiting messages: linear probing, erasing by shifting back, so that no
    // place is ever left marked as deleted.
    class PendingSet {
    public:
        bool Insert(const Key& key);  // false when the key is already there
        void Erase(const Key& key);

    private:
        size_t Home(const Key& key) const;
        void Grow();

        std::vector<Key> places = std::vector<Key>(64);
        size_t count = 0;
    };

    // A waiting message with its key, which the drain needs again to erase it.
    struct Waiting {
        NodeMessage message;
        Key key;
    };

    // First in, first out, in a ring that doubles when full.
    class Ring {
    public:
        bool Empty() const { return count == 0; }
        void Push(NodeMessage&& message, const Key& key);
        Waiting Pop();

    private:
        std::vector<Waiting> waiting = std::vector<Waiting>(64);
        size_t head = 0;
        size_t count = 0;
    };

    static Key KeyOf(const NodeMessage& message);

    void Drain();
    void Handle(const NodeMessage& message);

    Ring queue;
    PendingSet pending;  // the messages in `queue`; only refuses duplicates
    const NodeMessage* handling = nullptr;
    uint64_t generation = 1;  // nodes start with every mark at 0: nothing passed on yet
    bool busy = false;
    uint64_t handled = 0;  // HandledCount
};
