#pragma once

#include <string_view>

// One row of a constant table of (name, value) rows ended by a row with value -1. The table is
// looked up in both directions: GetStringFromEnum gives the name of the first row with a value,
// GetEnumFromString the value of the first row with a name.
template <typename Char>
struct EnumMapper {
    const Char* name;
    int value;

    // Null, with an Error line, when no row has `value`.
    static const Char* GetStringFromEnum(const EnumMapper* table, int value);
    // -1 when no row has `name`.
    static int GetEnumFromString(const EnumMapper* table, std::basic_string_view<Char> name);
};

template <>
const char* EnumMapper<char>::GetStringFromEnum(const EnumMapper* table, int value);
template <>
int EnumMapper<char>::GetEnumFromString(const EnumMapper* table, std::string_view name);
