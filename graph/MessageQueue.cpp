#include "graph/MessageQueue.h"

#include <functional>
#include <utility>

#include "graph/Node.h"
#include "graph/NodeRegistry.h"
#include "player/Logger.h"

MessageQueue& MessageQueue::Get() {
    static MessageQueue queue;
    return queue;
}

size_t MessageQueue::KeyHash::operator()(const Key& key) const {
    size_t hash = std::hash<const void*>()(std::get<0>(key));
    hash = hash * 31 + std::hash<const void*>()(std::get<1>(key));
    hash = hash * 31 + std::hash<const void*>()(std::get<2>(key));
    return hash * 31 + static_cast<size_t>(std::get<3>(key));
}

MessageQueue::Key MessageQueue::KeyOf(const NodeMessage& message) {
    return Key{message.target.get(), message.sender.get(), message.slot, message.type};
}

void MessageQueue::Post(NodeMessage message) {
    if (!pending.insert(KeyOf(message)).second) {
        return;
    }
    queue.push_back(std::move(message));
    if (!busy) {
        busy = true;
        Drain();
        busy = false;
    }
}

void MessageQueue::Drain() {
    while (!queue.empty()) {
        NodeMessage message = std::move(queue.front());
        queue.pop_front();
        pending.erase(KeyOf(message));
        if (WithinRepeatLimit(message)) {
            message.target->HandleMessage(message);
        }
    }
    handled.clear();
    loopReported = false;
}

bool MessageQueue::WithinRepeatLimit(const NodeMessage& message) {
    if (++handled[KeyOf(message)] <= kRepeatLimit) {
        return true;
    }
    if (!loopReported) {
        loopReported = true;
        Log(LogLevel::Error, LOG_PREFIX,
            "Message loop: node \"%s\" keeps receiving message %d; the connections form a cycle.",
            DescribeNode(*message.target).c_str(), static_cast<int>(message.type));
    }
    return false;
}
