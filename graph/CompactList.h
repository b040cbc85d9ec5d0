#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// A growable array of plain values in two words (a pointer and two 32-bit counts) where a
// std::vector takes three: every node keeps two of them. Only what the node needs of a vector.
template <class T>
class CompactList {
    static_assert(std::is_trivially_copyable_v<T>, "moved with memcpy and realloc");

public:
    CompactList() = default;
    CompactList(const CompactList&) = delete;
    CompactList& operator=(const CompactList&) = delete;
    ~CompactList() { std::free(items); }

    const T* begin() const { return items; }
    const T* end() const { return items + count; }
    T* begin() { return items; }
    T* end() { return items + count; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const T& operator[](size_t index) const { return items[index]; }
    const T& front() const { return items[0]; }

    void push_back(const T& value) {
        if (count == capacity) {
            Grow();
        }
        items[count++] = value;
    }
    // Removes the item at `at`, keeping the order of the others.
    void erase(const T* at) {
        const size_t index = static_cast<size_t>(at - items);
        std::memmove(items + index, items + index + 1, (count - index - 1) * sizeof(T));
        --count;
    }
    void clear() { count = 0; }

private:
    void Grow() {
        if (capacity > UINT32_MAX / 2) {
            throw std::bad_alloc();
        }
        const uint32_t grown = capacity == 0 ? 2 : capacity * 2;
        void* moved = std::realloc(items, grown * sizeof(T));
        if (moved == nullptr) {
            throw std::bad_alloc();  // as a vector would
        }
        items = static_cast<T*>(moved);
        capacity = grown;
    }

    T* items = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};
