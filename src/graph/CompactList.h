#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// A growable array of plain values in two words (a pointer and two 32-bit counts) where a
// std::vector takes three: every node keeps two of them. Only what the node needs of a vector.
//
// With `Local` above 0 the first `Local` values live in the object itself, in place of the
// pointer: a list that stays that short costs no allocation, and reading it no cache miss.
template <class T, uint32_t Local = 0>
class CompactList {
    static_assert(std::is_trivially_copyable_v<T>, "moved with memcpy and realloc");

public:
    CompactList() = default;
    CompactList(const CompactList&) = delete;
    CompactList& operator=(const CompactList&) = delete;
    ~CompactList() {
        if (OnHeap()) {
            std::free(storage.heap);
        }
    }

    const T* begin() const { return Items(); }
    const T* end() const { return Items() + count; }
    T* begin() { return Items(); }
    T* end() { return Items() + count; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const T& operator[](size_t index) const { return Items()[index]; }
    const T& front() const { return Items()[0]; }

    void push_back(const T& value) {
        if (count == capacity) {
            Grow();
        }
        Items()[count++] = value;
    }
    // Removes the item at `at`, keeping the order of the others.
    void erase(const T* at) {
        T* items = Items();
        const size_t index = static_cast<size_t>(at - items);
        std::memmove(items + index, items + index + 1, (count - index - 1) * sizeof(T));
        --count;
    }
    void clear() { count = 0; }

private:
    bool OnHeap() const { return capacity > Local; }
    T* Items() { return OnHeap() ? storage.heap : storage.local; }
    const T* Items() const { return OnHeap() ? storage.heap : storage.local; }

    void Grow() {
        if (capacity > UINT32_MAX / 2) {
            throw std::bad_alloc();
        }
        const uint32_t grown = capacity == 0 ? 2 : capacity * 2;
        void* moved = OnHeap() ? std::realloc(storage.heap, grown * sizeof(T))
                               : std::malloc(grown * sizeof(T));
        if (moved == nullptr) {
            throw std::bad_alloc();  // as a vector would
        }
        if (!OnHeap()) {
            std::memcpy(moved, storage.local, count * sizeof(T));
        }
        storage.heap = static_cast<T*>(moved);
        capacity = grown;
    }

    union Storage {
        T* heap;
        T local[Local > 0 ? Local : 1];
    };
    Storage storage{};
    uint32_t count = 0;
    uint32_t capacity = Local;  // at most Local: the values are in `storage.local`
};
