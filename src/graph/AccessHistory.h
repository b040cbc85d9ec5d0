#pragma once

#include <cstddef>
#include <vector>

// The order in which a walk that repeats met its items the last time round, so that the walk
// can ask for the items it will meet a few steps on. Every frame re-runs mostly the same nodes in
// the same order, scattered over the heap: knowing the order from the frame before lets their
// cache misses overlap instead of following one another.
//
// Only a hint. Items are plain addresses, possibly of nodes released since; callers only prefetch
// them, which never faults and never reads. A round that differs from the last one overwrites it
// as it goes, so the history follows a walk that changes.
template <class Item>
class AccessHistory {
public:
    // Steps ahead: about as long as a miss takes, once the steps no longer wait for misses.
    static constexpr size_t kAhead = 16;
    // The items a round keeps; the rest of a longer round goes without hints.
    static constexpr size_t kLongest = size_t{1} << 18;

    // Notes that the walk met `item`, the first of a new round when `beginsRound`. Returns the
    // item met `kAhead` steps later the last time round, or null when there is none; valid until
    // the next call.
    const Item* Met(const Item& item, bool beginsRound) {
        if (beginsRound) {
            lastRound = next;
            next = 0;
            begun = true;
        }
        if (!begun) {
            return nullptr;  // what comes before the first round (a document loading) is not kept
        }
        if (next < items.size()) {
            items[next] = item;
        } else if (next < kLongest) {
            items.push_back(item);
        } else {
            return nullptr;
        }
        ++next;
        const size_t ahead = next + kAhead - 1;
        return ahead < lastRound ? &items[ahead] : nullptr;
    }

private:
    std::vector<Item> items;
    size_t next = 0;       // where this round's next item goes
    size_t lastRound = 0;  // the items of the last round; this one has overwritten the first
    bool begun = false;
};
