/*
 * Expands the global list into a table of names and types and answers lookups both ways: a linear
 * search from name to member, and a bounds-checked index from member to row.
 */
#include "shaders/GlobalUniform.h"

namespace {

struct GlobalUniformRow {
    const char* name;
    ValueType type;
};

// Indexed by member number.
constexpr GlobalUniformRow kRows[kGlobalUniformCount] = {
#define LUMO_GLOBAL_ROW(name, type) {#name, ValueType::type},
    LUMO_GLOBAL_UNIFORMS(LUMO_GLOBAL_ROW)
#undef LUMO_GLOBAL_ROW
};

const GlobalUniformRow* RowOf(GlobalUniform member) {
    const auto index = static_cast<int32_t>(member);
    // GlobalUniform::None equals the count, so it fails the upper test and gets no row, like a
    // negative number.
    return index >= 0 && index < kGlobalUniformCount ? &kRows[index] : nullptr;
}

}  // namespace

std::optional<GlobalUniform> FindGlobalUniform(std::string_view name) {
    for (int32_t index = 0; index < kGlobalUniformCount; ++index) {
        if (name == kRows[index].name) {
            return static_cast<GlobalUniform>(index);
        }
    }
    return std::nullopt;
}

ValueType GetGlobalUniformType(GlobalUniform member) {
    const GlobalUniformRow* row = RowOf(member);
    return row != nullptr ? row->type : ValueType::None;
}

const char* GetGlobalUniformName(GlobalUniform member) {
    const GlobalUniformRow* row = RowOf(member);
    return row != nullptr ? row->name : "";
}
