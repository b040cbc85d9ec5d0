#include "graph/ValueSlot.h"

namespace {

template <ValueType N>
std::unique_ptr<Slot> MakeValueSlot(Node* owner, SlotName name, bool multi, bool dependency,
                                    bool named, float minimum, float maximum) {
    return std::make_unique<ValueSlot<N>>(owner, std::move(name), multi, dependency, named, minimum,
                                          maximum);
}

}  // namespace

std::unique_ptr<Slot> CreateValueSlot(ValueType type, Node* owner, SlotName name, bool multi,
                                      bool dependency, bool named, float minimum, float maximum) {
    using Factory = std::unique_ptr<Slot> (*)(Node*, SlotName, bool, bool, bool, float, float);
    static const Factory factories[kValueTypeCount] = {
        MakeValueSlot<ValueType::Float>,  MakeValueSlot<ValueType::Vec2>,
        MakeValueSlot<ValueType::Vec3>,   MakeValueSlot<ValueType::Vec4>,
        MakeValueSlot<ValueType::Uint>,   MakeValueSlot<ValueType::Matrix>,
        MakeValueSlot<ValueType::String>, MakeValueSlot<ValueType::Texture>,
    };
    const auto index = static_cast<int32_t>(type);
    if (index < 0 || index >= kValueTypeCount) {
        return nullptr;
    }
    return factories[index](owner, std::move(name), multi, dependency, named, minimum, maximum);
}
