#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Whether two names of `length` bytes are equal. The short names of documents and slots are
// compared in line, by two reads of a size the compiler knows that overlap for the lengths
// between; a call to memcmp for each would cost more than the rest.
inline bool SameName(const char* a, const char* b, size_t length) {
    if (length >= 4 && length <= 8) {
        return std::memcmp(a, b, 4) == 0 && std::memcmp(a + length - 4, b + length - 4, 4) == 0;
    }
    if (length >= 2 && length < 4) {
        return std::memcmp(a, b, 2) == 0 && std::memcmp(a + length - 2, b + length - 2, 2) == 0;
    }
    if (length < 2) {
        return length == 0 || a[0] == b[0];
    }
    return std::memcmp(a, b, length) == 0;
}

// The same for two names of any lengths.
inline bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && SameName(a.data(), b.data(), a.size());
}

// The bytes of a name of 1 to 8 bytes in one number, read as SameName compares them: two names
// of one length are equal when their keys are. 0 for other lengths.
inline uint64_t ShortNameKey(const char* text, size_t length) {
    if (length >= 4 && length <= 8) {
        uint32_t first = 0;
        uint32_t last = 0;
        std::memcpy(&first, text, 4);
        std::memcpy(&last, text + length - 4, 4);
        return uint64_t{first} | uint64_t{last} << 32;
    }
    if (length >= 2 && length < 4) {
        uint16_t first = 0;
        uint16_t last = 0;
        std::memcpy(&first, text, 2);
        std::memcpy(&last, text + length - 2, 2);
        return uint64_t{first} | uint64_t{last} << 16;
    }
    return length == 1 ? static_cast<unsigned char>(text[0]) : 0;
}
