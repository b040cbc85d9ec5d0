/*
 * Creates a value slot whose type is known only at run time, by using the type's number to pick a
 * factory from a table.
 */
#include "graph/ValueSlot.h"

namespace {

// Gives each slot type the same signature, so that all fit in one table.
template <ValueType N>
std::unique_ptr<Slot> MakeValueSlot(Node* owner, SlotName name, SlotFlags flags, ValueRange range) {
    return std::make_unique<ValueSlot<N>>(owner, std::move(name), flags, range);
}

}  // namespace

std::unique_ptr<Slot> CreateValueSlot(ValueType type, Node* owner, SlotName name, SlotFlags flags,
                                      ValueRange range) {
    using Factory = std::unique_ptr<Slot> (*)(Node*, SlotName, SlotFlags, ValueRange);
    // The entry at position i must create the slot for the type numbered i.
    static const Factory factories[kValueTypeCount] = {
        MakeValueSlot<ValueType::Float>,  MakeValueSlot<ValueType::Vec2>,
        MakeValueSlot<ValueType::Vec3>,   MakeValueSlot<ValueType::Vec4>,
        MakeValueSlot<ValueType::Uint>,   MakeValueSlot<ValueType::Matrix>,
        MakeValueSlot<ValueType::String>, MakeValueSlot<ValueType::Texture>,
    };
    // Signed, so that numbers below zero are refused as well as those past the end.
    const auto index = static_cast<int32_t>(type);
    if (index < 0 || index >= kValueTypeCount) {
        return nullptr;
    }
    return factories[index](owner, std::move(name), flags, range);
}
