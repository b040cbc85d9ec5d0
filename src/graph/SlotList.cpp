/*
 * Counts and indexes the slots of one role by walking the entries, so both take linear time.
 */
#include "graph/SlotList.h"

#include <iterator>

size_t SlotList::size() const {
    return static_cast<size_t>(std::distance(begin(), end()));
}

Slot* SlotList::operator[](size_t index) const {
    Iterator slot = begin();
    std::advance(slot, index);
    return *slot;
}
