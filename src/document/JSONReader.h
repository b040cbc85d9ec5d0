#pragma once

#include <rapidjson/document.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/JSONPath.h"
#include "math/ValueType.h"

// Checked reading of one entry of a document's "nodes" array. Documents come from outside, and
// RapidJSON's accessors are undefined on a value of the wrong type, so every value is type-tested
// here before it is read. A missing member, a wrong JSON type, an integer outside the signed
// 32-bit range or a number outside the range of a 32-bit float is reported with one Error line
// naming the entry's index in "nodes", its id and the member's path, and answered with false.
class JSONReader {
public:
    using Value = rapidjson::Value;

    JSONReader(const Value& entry, size_t index) : entry(&entry), index(index) {}

    const Value& GetEntry() const { return *entry; }
    size_t GetIndex() const { return index; }
    int32_t GetId() const { return id; }
    // Once known, the id is named in every line about the entry.
    void SetId(int32_t value) {
        id = value;
        hasId = true;
    }

    // An optional member: null when `object` is not an object or has no member `key`.
    static const Value* Find(const Value& object, const char* key);
    // Find for several keys in one pass over the members, for the many small objects of one
    // shape a document repeats: out[i] is the first member named keys[i], or null.
    template <size_t N>
    static std::array<const Value*, N> FindAll(const Value& object,
                                               const std::array<std::string_view, N>& keys);

    // A required member of the object found at `path`; reported when missing.
    const Value* Require(const Value& object, const JSONPath& path, const char* key) const;
    // The same for a member looked up already (`found`, null when there is none).
    const Value* Require(const Value* found, const JSONPath& path, const char* key) const;

    // Type tests and conversions of the value found at `path`.
    bool IsObject(const Value& value, const JSONPath& path) const;
    bool IsArray(const Value& value, const JSONPath& path) const;
    bool ToInt(const Value& value, const JSONPath& path, int32_t& out) const;
    bool ToFloat(const Value& value, const JSONPath& path, float& out) const;
    bool ToBool(const Value& value, const JSONPath& path, bool& out) const;
    bool ToString(const Value& value, const JSONPath& path, std::string& out) const;
    // The same without a copy: `out` is valid while `value` is.
    bool ToString(const Value& value, const JSONPath& path, std::string_view& out) const;
    // Whether ToFloat takes the number: within the range of a 32-bit float once rounded.
    static bool FitsFloat(double number);
    // A value of type Float (number), Vec2, Vec3, Vec4 (objects with numbers "x", "y", "z",
    // "w") or String (string).
    template <ValueType N>
    bool ToValue(const Value& value, const JSONPath& path, ValueOf<N>& out) const;

    // Require and convert in one step.
    bool ReadInt(const Value& object, const JSONPath& path, const char* key, int32_t& out) const;
    bool ReadFloat(const Value& object, const JSONPath& path, const char* key, float& out) const;
    bool ReadBool(const Value& object, const JSONPath& path, const char* key, bool& out) const;
    bool ReadString(const Value& object, const JSONPath& path, const char* key,
                    std::string& out) const;
    // The Read steps for a member looked up already (FindAll) in the object at `path`; T is
    // int32_t, float, bool, std::string or std::string_view (valid while `found` is).
    template <class T>
    bool ReadFound(const Value* found, const JSONPath& path, const char* key, T& out) const;
    template <ValueType N>
    bool ReadValue(const Value& object, const JSONPath& path, const char* key,
                   ValueOf<N>& out) const {
        const Value* member = Require(object, path, key);
        return member != nullptr && ToValue<N>(*member, JSONPath(path, key), out);
    }

    // One Error line about this entry: the prefix, "Entry <index> (id <id>): ", the message.
    void ReportError(const char16_t* prefix, const char* format, ...) const
        __attribute__((format(printf, 3, 4)));

private:
    bool Convert(const Value& value, const JSONPath& path, int32_t& out) const {
        return ToInt(value, path, out);
    }
    bool Convert(const Value& value, const JSONPath& path, float& out) const {
        return ToFloat(value, path, out);
    }
    bool Convert(const Value& value, const JSONPath& path, bool& out) const {
        return ToBool(value, path, out);
    }
    bool Convert(const Value& value, const JSONPath& path, std::string& out) const {
        return ToString(value, path, out);
    }
    bool Convert(const Value& value, const JSONPath& path, std::string_view& out) const {
        return ToString(value, path, out);
    }

    const Value* entry;
    size_t index;
    int32_t id = 0;
    bool hasId = false;
};

template <>
bool JSONReader::ToValue<ValueType::Float>(const Value& value, const JSONPath& path,
                                           float& out) const;
template <>
bool JSONReader::ToValue<ValueType::Vec2>(const Value& value, const JSONPath& path,
                                          Vec2& out) const;
template <>
bool JSONReader::ToValue<ValueType::Vec3>(const Value& value, const JSONPath& path,
                                          Vec3& out) const;
template <>
bool JSONReader::ToValue<ValueType::Vec4>(const Value& value, const JSONPath& path,
                                          Vec4& out) const;
template <>
bool JSONReader::ToValue<ValueType::String>(const Value& value, const JSONPath& path,
                                            std::string& out) const;

// The bytes of a JSON string, embedded zero bytes included. Valid only for a string value.
inline std::string StringOf(const rapidjson::Value& value) {
    return std::string(value.GetString(), value.GetStringLength());
}

inline std::string_view StringViewOf(const rapidjson::Value& value) {
    return std::string_view(value.GetString(), value.GetStringLength());
}

template <size_t N>
std::array<const JSONReader::Value*, N> JSONReader::FindAll(
    const Value& object, const std::array<std::string_view, N>& keys) {
    std::array<const Value*, N> found{};
    if (!object.IsObject()) {
        return found;
    }
    size_t missing = N;
    for (auto member = object.MemberBegin(); member != object.MemberEnd() && missing > 0;
         ++member) {
        const std::string_view name = StringViewOf(member->name);
        for (size_t i = 0; i < N; ++i) {
            if (found[i] == nullptr && name == keys[i]) {
                found[i] = &member->value;
                --missing;
                break;
            }
        }
    }
    return found;
}
