#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

// An ordered set of (context, function) pairs, each present at most once. Calling the set calls
// every function with its context first and the call's arguments after it.
//
// Adding and removing a pair cost the same however many there are: a document may make a Global
// Time node, one pair of the frame callbacks, for every entry. A removed pair leaves a gap in the
// order until the gaps outnumber the pairs.
template <typename... Args>
class CallbackSet {
public:
    using Function = void (*)(void* context, Args...);

    // `function` must not be null.
    void Add(void* context, Function function) {
        const Entry entry{context, function};
        if (places.emplace(entry, order.size()).second) {
            order.push_back(entry);
        }
    }

    void Remove(void* context, Function function) {
        auto place = places.find(Entry{context, function});
        if (place == places.end()) {
            return;
        }
        order[place->second] = Entry{};
        places.erase(place);
        if (order.size() - places.size() > places.size()) {
            Compact();
        }
    }

    // Calls a snapshot of the set, so a callback may add or remove entries, its own included.
    void operator()(Args... args) const {
        std::vector<Entry> snapshot;
        snapshot.reserve(places.size());
        for (const Entry& entry : order) {
            if (entry.function != nullptr) {
                snapshot.push_back(entry);
            }
        }
        for (const Entry& entry : snapshot) {
            entry.function(entry.context, args...);
        }
    }

    size_t Size() const { return places.size(); }

private:
    struct Entry {
        void* context = nullptr;
        Function function = nullptr;  // null marks the gap a removed pair left
        bool operator==(const Entry& other) const {
            return context == other.context && function == other.function;
        }
    };
    struct Hash {
        size_t operator()(const Entry& entry) const {
            const auto context = reinterpret_cast<uintptr_t>(entry.context);
            const auto function = reinterpret_cast<uintptr_t>(entry.function);
            return std::hash<uintptr_t>()(context * 0x9E3779B97F4A7C15ull ^ function);
        }
    };

    // Closes the gaps, keeping the order of the pairs.
    void Compact() {
        size_t kept = 0;
        for (const Entry& entry : order) {
            if (entry.function != nullptr) {
                places[entry] = kept;
                order[kept++] = entry;
            }
        }
        order.resize(kept);
    }

    std::vector<Entry> order;                        // in the order of adding, with gaps
    std::unordered_map<Entry, size_t, Hash> places;  // each pair's index in `order`
};
