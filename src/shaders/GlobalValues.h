#pragma once

#include <cstddef>

#include "math/Matrix.h"
#include "math/ValueType.h"
#include "math/Vector.h"
#include "shaders/GlobalUniform.h"

struct TextureResource;

// Where a member's value lives inside a GlobalValues record.
struct GlobalField {
    size_t offset;
    ValueType type;
};

// The current value of every global uniform, one field per member named after it, in member
// order: floats and vectors start at zero, matrices as the identity, textures as null. The
// renderer owns one record and keeps it current while it draws; drawables adjust copies per
// object. Writers set fields by name, the shader side reads them by member number. Texture
// fields do not own their textures.
struct GlobalValues {
#define LUMO_GLOBAL_FIELD(name, type) ValueOf<ValueType::type> name{};
    LUMO_GLOBAL_UNIFORMS(LUMO_GLOBAL_FIELD)
#undef LUMO_GLOBAL_FIELD

    // Null for a number outside the members.
    static const GlobalField* GetField(GlobalUniform member);

    // The value of a float, vector or matrix member as its 4, 8, 12, 16 or 64 bytes (a matrix
    // in its element order); null for a texture member and for a number outside the members.
    const void* GetBytes(GlobalUniform member) const;

    // The texture of a texture member, possibly null; null for every other member.
    TextureResource* GetTexture(GlobalUniform member) const;
};
