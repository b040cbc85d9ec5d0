#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// Slot names are shared immutable strings: the fixed slots of one class share one object, made
// once per class at start-up, and nodes find named slots by the identity of that object.
//
// One counted pointer, half the size of a shared pointer: every slot of every node holds one.
// The count is not atomic; names are shared only on the thread that loads and plays documents.
class SlotName {
public:
    SlotName() = default;
    SlotName(const SlotName& other) : text(other.text) { Acquire(); }
    SlotName(SlotName&& other) noexcept : text(std::exchange(other.text, nullptr)) {}
    SlotName& operator=(SlotName other) noexcept {
        std::swap(text, other.text);
        return *this;
    }
    ~SlotName() { Release(); }

    const std::string* get() const { return text ? &text->value : nullptr; }
    const std::string& operator*() const { return text->value; }
    const std::string* operator->() const { return &text->value; }
    explicit operator bool() const { return text != nullptr; }
    bool operator==(const SlotName& other) const { return text == other.text; }
    bool operator!=(const SlotName& other) const { return text != other.text; }

private:
    struct Counted {
        std::string value;
        size_t holders;
    };
    friend SlotName MakeSlotName(std::string_view text);

    explicit SlotName(Counted* text) : text(text) {}
    void Acquire() {
        if (text) {
            ++text->holders;
        }
    }
    void Release() {
        if (text && --text->holders == 0) {
            delete text;
        }
    }

    Counted* text = nullptr;
};

inline SlotName MakeSlotName(std::string_view text) {
    return SlotName(new SlotName::Counted{std::string(text), 1});
}
