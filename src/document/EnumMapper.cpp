/*
 * Searches a table row by row, in either direction, and stops at the row with value -1 before
 * looking at its name.
 */
#include "document/EnumMapper.h"

#include "core/Logger.h"

template <>
const char* EnumMapper<char>::GetStringFromEnum(const EnumMapper* table, int value) {
    for (const EnumMapper* row = table; row->value != -1; ++row) {
        if (row->value == value) {
            return row->name;
        }
    }
    Log(LogLevel::Error, FixedPrefix::kEnumMapperGetStringFromEnum132,
        "GetStringFromEnum: Unknown enum: %d.", value);
    return nullptr;
}

template <>
int EnumMapper<char>::GetEnumFromString(const EnumMapper* table, std::string_view name) {
    for (const EnumMapper* row = table; row->value != -1; ++row) {
        if (name == row->name) {
            return row->value;
        }
    }
    // Unlike the other lookup, this logs nothing: the caller has only the -1 to go by.
    return -1;
}
