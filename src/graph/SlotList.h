#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "graph/CompactList.h"
#include "graph/SlotFlags.h"

class Slot;

// The slots of one role of a node, in registration order: a view of the node's single vector of
// slot entries, each a slot's address with the slot's roles in its low bits (a slot is aligned to
// at least 8). Valid while the node lives. Positions are entry numbers, re-read at every step, so
// a node may register slots or clear its lists while one of them is walked.
class SlotList {
public:
    // Most nodes register a few slots: those are read without a trip to another block.
    using Entries = CompactList<uintptr_t, 4>;
    static constexpr uintptr_t kRoleBits = 7;

    // The role bits of an entry for `flags`: Dependency, Named and Listed; 0 for none of them.
    static constexpr uintptr_t RoleBits(SlotFlags flags) {
        return (static_cast<uintptr_t>(flags) >> 1) & kRoleBits;
    }
    static Slot* SlotOf(uintptr_t entry) { return reinterpret_cast<Slot*>(entry & ~kRoleBits); }

    SlotList(const Entries& entries, SlotFlags role) : entries(&entries), role(RoleBits(role)) {}

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Slot*;
        using difference_type = std::ptrdiff_t;
        using pointer = Slot* const*;
        using reference = Slot*;

        Iterator(const Entries* entries, uintptr_t role, size_t entry)
            : entries(entries), role(role), entry(entry) {
            SkipOthers();
        }
        Slot* operator*() const { return SlotOf((*entries)[entry]); }
        Iterator& operator++() {
            ++entry;
            SkipOthers();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        // Past the end once the entries run out, even when they shrank during the walk.
        bool operator==(const Iterator& other) const { return Position() == other.Position(); }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        void SkipOthers() {
            while (entry < entries->size() && ((*entries)[entry] & role) == 0) {
                ++entry;
            }
        }
        size_t Position() const { return entry < entries->size() ? entry : SIZE_MAX; }

        const Entries* entries;
        uintptr_t role;
        size_t entry;
    };

    Iterator begin() const { return Iterator(entries, role, 0); }
    Iterator end() const { return Iterator(entries, role, SIZE_MAX); }
    size_t size() const;
    bool empty() const { return begin() == end(); }
    // The index-th slot of the role; valid for index < size().
    Slot* operator[](size_t index) const;
    std::vector<Slot*> ToVector() const { return std::vector<Slot*>(begin(), end()); }

    // For walks that keep their place as an entry number (entries of every role count):
    // moves `entry` on to the first entry of the role at or after it and gives its slot; null
    // when there is none.
    Slot* SkipTo(size_t& entry) const {
        while (entry < entries->size() && ((*entries)[entry] & role) == 0) {
            ++entry;
        }
        return entry < entries->size() ? SlotOf((*entries)[entry]) : nullptr;
    }

private:
    const Entries* entries;
    uintptr_t role;
};
