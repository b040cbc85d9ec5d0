/*
 * A post is refused while an equal one waits; otherwise it is appended, and the outermost Post
 * handles the whole queue in arrival order before it returns.
 */
#include "graph/MessageQueue.h"

#include <utility>

#include "graph/Node.h"

MessageQueue& MessageQueue::Get() {
    static MessageQueue queue;
    return queue;
}

MessageQueue::Key MessageQueue::KeyOf(const NodeMessage& message) {
    return Key{message.target.get(), message.sender.get(), message.slot, message.type};
}

void MessageQueue::Post(NodeMessage message) {
    if (message.type == MessageType::SlotConnectionChanged ||
        message.type == MessageType::SlotGhostChanged) {
        // The generation opens even if the message is then refused as a duplicate.
        OpenGeneration();  // a slot has changed (or may have): news of it must go everywhere
    }
    if (!pending.insert(KeyOf(message)).second) {
        return;
    }
    queue.push_back(std::move(message));
    if (!busy) {
        busy = true;
        OpenGeneration();
        Drain();
        busy = false;
    }
}

void MessageQueue::Drain() {
    while (!queue.empty()) {
        NodeMessage message = std::move(queue.front());
        queue.pop_front();
        // The key goes before the handler runs, so the handler can queue an equal message again.
        pending.erase(KeyOf(message));
        handling = message.target.get();
        message.target->HandleMessage(message);
        handling = nullptr;
    }
}
