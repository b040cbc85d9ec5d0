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
    JSONPath(const char* text) : name(text), kind(Kind::Text) {}  // NOLINT: converts
    JSONPath(const std::string& text)                             // NOLINT: converts
        : name(text.data()), length(text.size()), kind(Kind::Text) {}
    JSONPath(const JSONPath& parent, std::string_view member)
        : parent(&parent), name(member.data()), length(member.size()), kind(Kind::Member) {}
    JSONPath(const JSONPath& parent, const char* member)
        : parent(&parent), name(member), kind(Kind::Member) {}
    JSONPath(const JSONPath& parent, size_t arrayIndex)
        : parent(&parent), index(arrayIndex), kind(Kind::Index) {}

    std::string Text() const;

private:
    void Append(std::string& out) const;

    // A name given as a C string is measured only when written out.
    static constexpr size_t kUnmeasured = SIZE_MAX;
    std::string_view Name() const {
        return length == kUnmeasured ? std::string_view(name) : std::string_view(name, length);
    }

    enum class Kind : uint8_t { Entry, Text, Member, Index };
    const JSONPath* parent = nullptr;
    const char* name = "";
    size_t length = kUnmeasured;
    size_t index = 0;
    Kind kind = Kind::Entry;
};
