/*
 * Handles messages in posting order without nesting: Post runs one directly when idle, then drains
 * what its handlers posted, while posts made during handling only join the ring. Ring and pending
 * set change together, a key going in with its message and out just before that message is
 * handled. Both start at 64 places and only double, because their wrap-around uses the size minus
 * one as a mask.
 */
#include "graph/MessageQueue.h"

#include <utility>

#include "graph/Node.h"

MessageQueue::Key MessageQueue::KeyOf(const NodeMessage& message) {
    Key key{message.target.get(), message.sender.get(), message.slot, message.type};
    auto mix = [](const void* pointer) {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
    };
    uint64_t hash = mix(key.target) * 0x9E3779B97F4A7C15ull;
    hash ^= mix(key.sender) * 0xC2B2AE3D27D4EB4Full;
    hash ^= mix(key.slot) * 0x165667B19E3779F9ull;
    hash ^= static_cast<uint64_t>(static_cast<uint32_t>(key.type)) * 0x27D4EB2F165667C5ull;
    key.hash = static_cast<uint32_t>(hash ^ (hash >> 29) ^ (hash >> 32));
    return key;
}

bool MessageQueue::Post(NodeMessage&& message) {
    // Stands before the busy test, so that a change posted during a drain opens a generation even
    // when its message is refused as a duplicate.
    if (message.type == MessageType::SlotConnectionChanged ||
        message.type == MessageType::SlotGhostChanged) {
        OpenGeneration();  // a slot has changed (or may have): messages about it must go everywhere
    }
    if (!busy) {
        // Nothing waits: the drain would take this message first, so it is handled at once.
        busy = true;
        OpenGeneration();
        Handle(message);
        if (!queue.Empty()) {  // handling it often posts nothing further
            Drain();
        }
        busy = false;
        return false;
    }
    const Key key = KeyOf(message);
    if (pending.Insert(key)) {
        queue.Push(std::move(message), key);
    }
    return true;
}

void MessageQueue::Drain() {
    while (!queue.Empty()) {
        const Waiting next = queue.Pop();
        // Erased before handling, so that a handler can queue an equal message again; otherwise
        // that post would be refused.
        pending.Erase(next.key);
        Handle(next.message);
    }
}

void MessageQueue::Handle(const NodeMessage& message) {
    ++handled;
    handling = &message;
    message.target->HandleMessage(message);
    handling = nullptr;
}

size_t MessageQueue::PendingSet::Home(const Key& key) const {
    return key.hash & (places.size() - 1);
}

bool MessageQueue::PendingSet::Insert(const Key& key) {
    // Keeps at least half the places free, so every probe run ends: the 33rd key doubles 64 places
    // to 128.
    if (2 * (count + 1) > places.size()) {
        Grow();
    }
    for (size_t place = Home(key);; place = (place + 1) & (places.size() - 1)) {
        if (places[place].target == nullptr) {
            places[place] = key;
            ++count;
            return true;
        }
        if (places[place] == key) {
            return false;
        }
    }
}

void MessageQueue::PendingSet::Erase(const Key& key) {
    const size_t mask = places.size() - 1;
    size_t place = Home(key);
    while (!(places[place] == key)) {
        place = (place + 1) & mask;
    }
    // Moves back each later key of the run whose home does not lie between the hole and it.
    size_t hole = place;
    for (size_t next = (hole + 1) & mask; places[next].target != nullptr;
         next = (next + 1) & mask) {
        const size_t home = Home(places[next]);
        // Distances wrap with the mask. With the hole at 62 and a key at 1 of 64 places, home 63
        // gives 2 < 3 and stays; home 62 gives 3 < 3 and moves, as a probe from there would stop
        // at the hole.
        const bool staysAfterHole = ((next - home) & mask) < ((next - hole) & mask);
        if (!staysAfterHole) {
            places[hole] = places[next];
            hole = next;
        }
    }
    places[hole] = Key{};
    --count;
}

void MessageQueue::PendingSet::Grow() {
    // A home depends on the table size, so keys are inserted anew: hash 70 has home 6 among 64
    // places, 70 among 128.
    std::vector<Key> old = std::exchange(places, std::vector<Key>(places.size() * 2));
    count = 0;
    for (const Key& key : old) {
        if (key.target != nullptr) {
            Insert(key);
        }
    }
}

void MessageQueue::Ring::Push(NodeMessage&& message, const Key& key) {
    if (count == waiting.size()) {
        // Unwraps the ring with the oldest message at index 0, since the old positions would not
        // follow the larger mask.
        std::vector<Waiting> grown(waiting.size() * 2);
        for (size_t i = 0; i < count; ++i) {
            grown[i] = std::move(waiting[(head + i) & (waiting.size() - 1)]);
        }
        waiting = std::move(grown);
        head = 0;
    }
    Waiting& place = waiting[(head + count) & (waiting.size() - 1)];
    place.message = std::move(message);
    place.key = key;
    ++count;
}

MessageQueue::Waiting MessageQueue::Ring::Pop() {
    Waiting next = std::move(waiting[head]);
    head = (head + 1) & (waiting.size() - 1);
    --count;
    return next;
}
