#pragma once

#include <memory>

#include "graph/Slot.h"

// Accepts the nodes whose resolved node is a T or derived from it, so a ghost is judged by the
// node behind it.
//
// The members that need T complete are defined out of the class: a header that knows T only by
// declaration can hold a TypedSlot<T> when it declares `extern template class TypedSlot<T>;`
// and the unit that defines T instantiates it.
template <class T>
class TypedSlot : public Slot {
public:
    using Slot::Slot;

    bool Accepts(const NodePtr& node) const override;
    bool AcceptsType(ValueType) const override { return false; }

    // The held node resolved, as a T; null when empty or when it no longer resolves to a T.
    std::shared_ptr<T> GetTyped() const;
};

template <class T>
bool TypedSlot<T>::Accepts(const NodePtr& node) const {
    if (!node) {
        return false;
    }
    const NodePtr resolved = node->Resolve();
    return dynamic_cast<T*>(resolved.get()) != nullptr;
}

template <class T>
std::shared_ptr<T> TypedSlot<T>::GetTyped() const {
    return std::dynamic_pointer_cast<T>(GetNode());
}
