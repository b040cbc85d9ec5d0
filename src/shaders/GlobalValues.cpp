/*
 * Reads a global's value by member number: a table built from the global list gives each field's
 * offset and type, and the readers add that offset to the record's address.
 */
#include "shaders/GlobalValues.h"

#include <type_traits>

// offsetof is guaranteed by the language for standard-layout types; a virtual function in a
// field's type would break this.
static_assert(std::is_standard_layout_v<GlobalValues>, "fields are addressed by offset");

namespace {

// Indexed by member number.
const GlobalField kFields[kGlobalUniformCount] = {
#define LUMO_GLOBAL_FIELD(name, type) {offsetof(GlobalValues, name), ValueType::type},
    LUMO_GLOBAL_UNIFORMS(LUMO_GLOBAL_FIELD)
#undef LUMO_GLOBAL_FIELD
};

}  // namespace

const GlobalField* GlobalValues::GetField(GlobalUniform member) {
    const auto index = static_cast<int32_t>(member);
    return index >= 0 && index < kGlobalUniformCount ? &kFields[index] : nullptr;
}

const void* GlobalValues::GetBytes(GlobalUniform member) const {
    const GlobalField* field = GetField(member);
    // A texture field holds a pointer, so its bytes would be an address, not a uniform value.
    if (field == nullptr || field->type == ValueType::Texture) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(this) + field->offset;
}

TextureResource* GlobalValues::GetTexture(GlobalUniform member) const {
    const GlobalField* field = GetField(member);
    if (field == nullptr || field->type != ValueType::Texture) {
        return nullptr;
    }
    return *reinterpret_cast<TextureResource* const*>(reinterpret_cast<const char*>(this) +
                                                      field->offset);
}
