#pragma once

#include <cstddef>
#include <deque>
#include <set>
#include <tuple>
#include <unordered_map>

#include "graph/NodeMessage.h"

// The one program-wide queue. Messages are handled on the posting thread inside the outermost
// Post; a Post made while the queue drains only appends. Equal waiting messages are refused.
//
// Nodes pass news on downstream, so a cycle of connections would pass it round for ever. Within
// one drain, a message equal to one already handled kRepeatLimit times is dropped instead, with
// one Error line per drain; an acyclic graph never comes near the limit.
class MessageQueue {
public:
    static constexpr int kRepeatLimit = 64;

    // The queue lives from static start-up to exit, so it is always there.
    static MessageQueue& Get();

    void Post(NodeMessage message);

    bool IsBusy() const { return busy; }
    bool IsEmpty() const { return queue.empty(); }

private:
    using Key = std::tuple<const Node*, const Node*, const Slot*, MessageType>;
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    static Key KeyOf(const NodeMessage& message);

    void Drain();
    bool WithinRepeatLimit(const NodeMessage& message);

    std::deque<NodeMessage> queue;
    std::set<Key> pending;  // the messages in `queue`; only refuses duplicates
    std::unordered_map<Key, int, KeyHash> handled;  // times each message was handled this drain
    bool loopReported = false;
    bool busy = false;
};
