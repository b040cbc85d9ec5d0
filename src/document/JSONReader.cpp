/*
 * Looks up members of a JSON entry and converts them to C++ values, testing the type before a
 * RapidJSON accessor is called. The Read functions pass the result of Find to ReadFound, where
 * Require handles absence and Convert picks the To function by the type of `out`. A failing step
 * logs one Error line through ReportError and answers false, and the && chains stop there, so one
 * fault gives one line. `out` is written only on success.
 */
#include "document/JSONReader.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/Logger.h"

const JSONReader::Value* JSONReader::Find(const Value& object, const char* key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    auto member = object.FindMember(key);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

const JSONReader::Value* JSONReader::Require(const Value& object, const JSONPath& path,
                                             const char* key) const {
    // Find answers null for a non-object too; testing first keeps that case from being reported as
    // a missing member.
    return IsObject(object, path) ? Require(Find(object, key), path, key) : nullptr;
}

const JSONReader::Value* JSONReader::Require(const Value* found, const JSONPath& path,
                                             const char* key) const {
    if (found == nullptr) {
        ReportError(LOG_PREFIX, "\"%s\" is missing.", JSONPath(path, key).Text().c_str());
    }
    return found;
}

bool JSONReader::IsObject(const Value& value, const JSONPath& path) const {
    if (value.IsObject()) {
        return true;
    }
    ReportError(LOG_PREFIX, "\"%s\" is not an object.", path.Text().c_str());
    return false;
}

bool JSONReader::IsArray(const Value& value, const JSONPath& path) const {
    if (value.IsArray()) {
        return true;
    }
    ReportError(LOG_PREFIX, "\"%s\" is not an array.", path.Text().c_str());
    return false;
}

bool JSONReader::ToInt(const Value& value, const JSONPath& path, int32_t& out) const {
    if (value.IsInt()) {
        out = value.GetInt();
        return true;
    }
    // IsInt has failed by now, so a 64-bit integer here must lie outside the 32-bit range:
    // 2147483648 gets this message. 1.5 gets the other one, and so does 1.0, which RapidJSON
    // parses as a double.
    if (value.IsInt64() || value.IsUint64()) {
        ReportError(LOG_PREFIX, "\"%s\" is outside the signed 32-bit range.", path.Text().c_str());
    } else {
        ReportError(LOG_PREFIX, "\"%s\" is not an integer.", path.Text().c_str());
    }
    return false;
}

bool JSONReader::FitsFloat(double number) {
    // The conversion rounds to nearest: up to half a unit in the last place above the largest
    // float still gives the largest float; from there on (the tie included, since the largest
    // float's last bit is odd) it gives infinity.
    constexpr double kOverflow = static_cast<double>(FLT_MAX) + 0x1p103;
    // False for NaN and infinity as well, so neither passes. The limit is about 3.40282357e38.
    return std::fabs(number) < kOverflow;
}

bool JSONReader::ToFloat(const Value& value, const JSONPath& path, float& out) const {
    if (!value.IsNumber()) {
        ReportError(LOG_PREFIX, "\"%s\" is not a number.", path.Text().c_str());
        return false;
    }
    // GetDouble takes integers too, so a JSON 3 is read as 3.0f.
    const double number = value.GetDouble();
    if (!FitsFloat(number)) {
        ReportError(LOG_PREFIX, "\"%s\" is outside the range of a 32-bit float.",
                    path.Text().c_str());
        return false;
    }
    // Only large magnitudes were refused: a number too small for a float, such as 1e-60, becomes 0
    // without a report.
    out = static_cast<float>(number);
    return true;
}

bool JSONReader::ToBool(const Value& value, const JSONPath& path, bool& out) const {
    if (!value.IsBool()) {
        ReportError(LOG_PREFIX, "\"%s\" is not a boolean.", path.Text().c_str());
        return false;
    }
    out = value.GetBool();
    return true;
}

bool JSONReader::ToString(const Value& value, const JSONPath& path, std::string& out) const {
    std::string_view text;
    // The type of `text` selects the string_view overload, which tests and reports; the copy is
    // made only after it succeeds.
    if (!ToString(value, path, text)) {
        return false;
    }
    out = text;
    return true;
}

bool JSONReader::ToString(const Value& value, const JSONPath& path, std::string_view& out) const {
    if (!value.IsString()) {
        ReportError(LOG_PREFIX, "\"%s\" is not a string.", path.Text().c_str());
        return false;
    }
    out = StringViewOf(value);
    return true;
}

template <>
bool JSONReader::ToValue<ValueType::Float>(const Value& value, const JSONPath& path,
                                           float& out) const {
    return ToFloat(value, path, out);
}

template <>
bool JSONReader::ToValue<ValueType::Vec2>(const Value& value, const JSONPath& path,
                                          Vec2& out) const {
    // Components go into a local first, so a bad "y" leaves `out` untouched instead of half
    // written.
    Vec2 read;
    // Each ReadFloat tests again that `value` is an object; && keeps a non-object from being
    // reported once per component.
    if (ReadFloat(value, path, "x", read.x) && ReadFloat(value, path, "y", read.y)) {
        out = read;
        return true;
    }
    return false;
}

template <>
bool JSONReader::ToValue<ValueType::Vec3>(const Value& value, const JSONPath& path,
                                          Vec3& out) const {
    Vec3 read;
    if (ReadFloat(value, path, "x", read.x) && ReadFloat(value, path, "y", read.y) &&
        ReadFloat(value, path, "z", read.z)) {
        out = read;
        return true;
    }
    return false;
}

template <>
bool JSONReader::ToValue<ValueType::Vec4>(const Value& value, const JSONPath& path,
                                          Vec4& out) const {
    Vec4 read;
    // With {"x":1,"y":2,"z":3} at "slots/X/default" the first three reads succeed and the fourth
    // reports "slots/X/default/w" as missing.
    if (ReadFloat(value, path, "x", read.x) && ReadFloat(value, path, "y", read.y) &&
        ReadFloat(value, path, "z", read.z) && ReadFloat(value, path, "w", read.w)) {
        out = read;
        return true;
    }
    return false;
}

template <>
bool JSONReader::ToValue<ValueType::String>(const Value& value, const JSONPath& path,
                                            std::string& out) const {
    return ToString(value, path, out);
}

bool JSONReader::ReadInt(const Value& object, const JSONPath& path, const char* key,
                         int32_t& out) const {
    // A non-object is reported under `path` itself, a missing or mistyped member under `path` with
    // `key` appended.
    return IsObject(object, path) && ReadFound(Find(object, key), path, key, out);
}

bool JSONReader::ReadFloat(const Value& object, const JSONPath& path, const char* key,
                           float& out) const {
    return IsObject(object, path) && ReadFound(Find(object, key), path, key, out);
}

bool JSONReader::ReadBool(const Value& object, const JSONPath& path, const char* key,
                          bool& out) const {
    return IsObject(object, path) && ReadFound(Find(object, key), path, key, out);
}

bool JSONReader::ReadString(const Value& object, const JSONPath& path, const char* key,
                            std::string& out) const {
    return IsObject(object, path) && ReadFound(Find(object, key), path, key, out);
}

template <class T>
bool JSONReader::ReadFound(const Value* found, const JSONPath& path, const char* key,
                           T& out) const {
    const Value* member = Require(found, path, key);
    // Overload resolution on `out` picks the conversion at compile time. The extended path lives
    // on the stack until Convert returns, which is long enough for any error line.
    return member != nullptr && Convert(*member, JSONPath(path, key), out);
}

// The template's body is in this source file, so a type used from other files needs an
// instantiation here, besides a Convert overload in the class.
template bool JSONReader::ReadFound(const Value*, const JSONPath&, const char*, int32_t&) const;
template bool JSONReader::ReadFound(const Value*, const JSONPath&, const char*, float&) const;
template bool JSONReader::ReadFound(const Value*, const JSONPath&, const char*, bool&) const;
template bool JSONReader::ReadFound(const Value*, const JSONPath&, const char*, std::string&) const;
template bool JSONReader::ReadFound(const Value*, const JSONPath&, const char*,
                                    std::string_view&) const;

void JSONReader::ReportError(const char16_t* prefix, const char* format, ...) const {
    char message[1024];
    va_list args;
    va_start(args, format);
    // Messages are cut at 1023 bytes plus the terminating zero, so a very long path shortens the
    // line and cannot overrun the buffer.
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    // A separate flag is needed because 0 can be a real id. Before SetId the line names the entry
    // by index alone.
    if (hasId) {
        // The finished message is passed as an argument for %s, so a percent sign that came from a
        // member name is printed as it is.
        Log(LogLevel::Error, prefix, "Entry %zu (id %d): %s", index, id, message);
    } else {
        Log(LogLevel::Error, prefix, "Entry %zu: %s", index, message);
    }
}
