#pragma once

#include <memory>
#include <string>

// Slot names are shared immutable strings: the fixed slots of one class share one object, made
// once per class at start-up, and nodes find named slots by the identity of that object.
using SlotName = std::shared_ptr<const std::string>;

inline SlotName MakeSlotName(const char* text) {
    return std::make_shared<const std::string>(text);
}
