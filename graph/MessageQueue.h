#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <tuple>

#include "graph/NodeMessage.h"

// The one program-wide queue. Messages are handled on the posting thread inside the outermost
// Post; a Post made while the queue drains only appends. Equal waiting messages are refused.
//
// Nodes pass news on downstream (Node::NotifyDependants), so a cycle of connections would pass
// it round for ever. The queue counts generations instead: a new one opens with every drain,
// with every change a slot posts (SlotConnectionChanged, SlotGhostChanged) and with every node
// that announces news of its own (NotifyDependants outside the handling of a message to that
// node). Within one generation a node passes each type of message on at most once. A wave that
// comes round a cycle therefore ends at the first node it has already crossed, while news of a
// later change, even within the same drain, travels the whole way again: nothing that needs to
// hear of it (a ghost rebuilding from its referenced node's upstream, a pass, a scene) misses it.
// An acyclic graph loses nothing either: within a generation nothing has changed since a node
// last passed the news on. A drain ends as long as handlers change slots only when something
// upstream changed (a ghost rebuilding an unchanged upstream connects nothing anew).
class MessageQueue {
public:
    // The queue lives from static start-up to exit, so it is always there.
    static MessageQueue& Get();

    void Post(NodeMessage message);

    bool IsBusy() const { return busy; }
    bool IsEmpty() const { return queue.empty(); }

    // The node whose message is being handled; null outside HandleMessage.
    const Node* Handling() const { return handling; }
    uint64_t Generation() const { return generation; }
    void OpenGeneration() { ++generation; }

private:
    using Key = std::tuple<const Node*, const Node*, const Slot*, MessageType>;
    static Key KeyOf(const NodeMessage& message);

    void Drain();

    std::deque<NodeMessage> queue;
    std::set<Key> pending;  // the messages in `queue`; only refuses duplicates
    const Node* handling = nullptr;
    uint64_t generation = 1;  // nodes start with every mark at 0: nothing passed on yet
    bool busy = false;
};
