/*
 * Picks the ValueSlot instance for a value type known only at run time, and keeps the table that
 * lets a slot store a 16-bit number in place of its range. A slot's constructor gets the number
 * from Number, and GetMinimum and GetMaximum look it up through At. Entries are only appended, so
 * a number keeps its meaning once given.
 */
#include "graph/ValueSlot.h"

#include <vector>

namespace {

template <ValueType N>
std::unique_ptr<Slot> MakeValueSlot(Node* owner, SlotName name, SlotFlags flags, ValueRange range) {
    return std::make_unique<ValueSlot<N>>(owner, std::move(name), flags, range);
}

// Entry 0 holds the default range from the start, which the early return of Number relies on.
std::vector<ValueRange>& RangeTable() {
    static auto* table = new std::vector<ValueRange>{ValueRange{}};  // read while statics go
    return *table;
}

}  // namespace

uint16_t ValueRanges::Number(const ValueRange& range) {
    constexpr ValueRange kDefault;
    if (range.minimum == kDefault.minimum && range.maximum == kDefault.maximum) {
        return 0;  // most slots, each node made asks
    }
    std::vector<ValueRange>& table = RangeTable();
    // Equal ranges share a number: the first range other than the default gets 1, and asking for
    // it again finds 1.
    for (size_t number = 0; number < table.size(); ++number) {
        if (table[number].minimum == range.minimum && table[number].maximum == range.maximum) {
            return static_cast<uint16_t>(number);
        }
    }
    // With 65536 entries the numbers 0 to 65535 are all taken, and the next would wrap to 0 in the
    // cast.
    if (table.size() > UINT16_MAX) {
        return 0;  // never reached by the classes' constants
    }
    table.push_back(range);
    return static_cast<uint16_t>(table.size() - 1);
}

// Read the result at once: a later Number call may grow the vector and move its entries.
const ValueRange& ValueRanges::At(uint16_t number) {
    return RangeTable()[number];
}

std::unique_ptr<Slot> CreateValueSlot(ValueType type, Node* owner, SlotName name, SlotFlags flags,
                                      ValueRange range) {
    using Factory = std::unique_ptr<Slot> (*)(Node*, SlotName, SlotFlags, ValueRange);
    // Indexed by the type's number, so the order must match ValueType.
    static const Factory factories[kValueTypeCount] = {
        MakeValueSlot<ValueType::Float>,  MakeValueSlot<ValueType::Vec2>,
        MakeValueSlot<ValueType::Vec3>,   MakeValueSlot<ValueType::Vec4>,
        MakeValueSlot<ValueType::Uint>,   MakeValueSlot<ValueType::Matrix>,
        MakeValueSlot<ValueType::String>, MakeValueSlot<ValueType::Texture>,
    };
    const auto index = static_cast<int32_t>(type);
    // Catches negative numbers as well as None, which is 8.
    if (index < 0 || index >= kValueTypeCount) {
        return nullptr;
    }
    return factories[index](owner, std::move(name), flags, range);
}
