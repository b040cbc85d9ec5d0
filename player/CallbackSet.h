#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// An ordered set of (context, function) pairs, each present at most once. Calling the set calls
// every function with its context first and the call's arguments after it.
template <typename... Args>
class CallbackSet {
public:
    using Function = void (*)(void* context, Args...);

    void Add(void* context, Function function) {
        if (std::find(entries.begin(), entries.end(), Entry{context, function}) == entries.end()) {
            entries.push_back(Entry{context, function});
        }
    }

    void Remove(void* context, Function function) {
        entries.erase(std::remove(entries.begin(), entries.end(), Entry{context, function}),
                      entries.end());
    }

    // Calls a snapshot of the set, so a callback may add or remove entries, its own included.
    void operator()(Args... args) const {
        const std::vector<Entry> snapshot = entries;
        for (const Entry& entry : snapshot) {
            entry.function(entry.context, args...);
        }
    }

    size_t Size() const { return entries.size(); }

private:
    struct Entry {
        void* context;
        Function function;
        bool operator==(const Entry& other) const {
            return context == other.context && function == other.function;
        }
    };
    std::vector<Entry> entries;
};
