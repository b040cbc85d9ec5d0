#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Where a value lies inside a node entry: member names and array indices joined by "/", for
// example "slots/X/default" or "base/2/time". A path is a chain of small records on the stack,
// each naming its parent, and is written out only when an error line names it: reading a
// correct document builds no text. A path must not outlive the paths and keys it is made of.
class JSONPath {
public:
    // The entry itself (an empty path).
    JSONPath() = default;
    // A path written out already.
    JSONPath(const char* text) : key(text), kind(Kind::Text) {}         // NOLINT: converts
    JSONPath(const std::string& text) : key(text), kind(Kind::Text) {}  // NOLINT: converts
    JSONPath(const JSONPath& parent, std::string_view member)
        : parent(&parent), key(member), kind(Kind::Member) {}
    JSONPath(const JSONPath& parent, const char* member)
        : parent(&parent), key(member), kind(Kind::Member) {}
    JSONPath(const JSONPath& parent, size_t arrayIndex)
        : parent(&parent), index(arrayIndex), kind(Kind::Index) {}

    std::string Text() const;

private:
    void Append(std::string& out) const;

    enum class Kind : uint8_t { Entry, Text, Member, Index };
    const JSONPath* parent = nullptr;
    std::string_view key;
    size_t index = 0;
    Kind kind = Kind::Entry;
};
