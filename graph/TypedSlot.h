#pragma once

#include "graph/Slot.h"

// Accepts the nodes whose resolved node is a T or derived from it, so a ghost is judged by the
// node behind it.
template <class T>
class TypedSlot : public Slot {
public:
    using Slot::Slot;

    bool Accepts(const NodePtr& node) const override {
        if (!node) {
            return false;
        }
        const NodePtr resolved = node->Resolve();
        return dynamic_cast<T*>(resolved.get()) != nullptr;
    }

    bool AcceptsType(ValueType) const override { return false; }
};
