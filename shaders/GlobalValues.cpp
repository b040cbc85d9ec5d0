/*
 * Gives access by member number to the fields of a GlobalValues record. A constant table pairs
 * each member's byte offset with its value type; GetField finds the entry, and GetBytes and
 * GetTexture add its offset to the record's address. The type splits the members between those
 * two: each returns null for the kind that the other serves.
 */
#include "shaders/GlobalValues.h"

#include <type_traits>

// offsetof is guaranteed only for standard-layout types, so the record must not gain a virtual
// function or a private field beside the public ones.
static_assert(std::is_standard_layout_v<GlobalValues>, "fields are addressed by offset");
static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12 && sizeof(Vec4) == 16 && sizeof(Matrix) == 64,
              "globals are copied into the uniform block as tightly packed floats");

namespace {

// The type is written by hand and must agree with the field's declaration, because GetBytes and
// GetTexture rely on it alone to decide how the bytes are read.
#define LUMO_GLOBAL_FIELD(member, type) \
    { offsetof(GlobalValues, member), ValueType::type }

// Indexed by member number.
const GlobalField kFields[kGlobalUniformCount] = {
    LUMO_GLOBAL_FIELD(gTime, Float),
    LUMO_GLOBAL_FIELD(gCamera, Matrix),
    LUMO_GLOBAL_FIELD(gWorld, Matrix),
    LUMO_GLOBAL_FIELD(gView, Matrix),
    LUMO_GLOBAL_FIELD(gProjection, Matrix),
    LUMO_GLOBAL_FIELD(gTransformation, Matrix),
    LUMO_GLOBAL_FIELD(gSkylightCamera, Matrix),
    LUMO_GLOBAL_FIELD(gSkylightProjection, Matrix),
    LUMO_GLOBAL_FIELD(gSkylightTransformation, Matrix),
    LUMO_GLOBAL_FIELD(gSkylightTexture, Texture),
    LUMO_GLOBAL_FIELD(gSkylightTextureSizeRecip, Float),
    LUMO_GLOBAL_FIELD(gSkylightDirection, Vec3),
    LUMO_GLOBAL_FIELD(gSkylightColor, Vec3),
    LUMO_GLOBAL_FIELD(gSkylightAmbient, Float),
    LUMO_GLOBAL_FIELD(gSkylightSpread, Float),
    LUMO_GLOBAL_FIELD(gSkylightSampleSpread, Float),
    LUMO_GLOBAL_FIELD(gRenderTargetSize, Vec2),
    LUMO_GLOBAL_FIELD(gRenderTargetSizeRecip, Vec2),
    LUMO_GLOBAL_FIELD(gViewportSize, Vec2),
    LUMO_GLOBAL_FIELD(gPixelSize, Vec2),
    LUMO_GLOBAL_FIELD(gDiffuseColor, Vec4),
    LUMO_GLOBAL_FIELD(gAmbientColor, Vec4),
    LUMO_GLOBAL_FIELD(gDepthBias, Float),
    LUMO_GLOBAL_FIELD(gDepthBufferSource, Texture),
    LUMO_GLOBAL_FIELD(gGBufferSourceA, Texture),
    LUMO_GLOBAL_FIELD(gGBufferSampleCount, Float),
    LUMO_GLOBAL_FIELD(gSecondaryTexture, Texture),
    LUMO_GLOBAL_FIELD(gPPGauss, Texture),
    LUMO_GLOBAL_FIELD(gPPGaussPixelSize, Vec2),
    LUMO_GLOBAL_FIELD(gPPGaussRelativeSize, Vec2),
    LUMO_GLOBAL_FIELD(gPPDofEnabled, Float),
    LUMO_GLOBAL_FIELD(gPPDofFocusDistance, Float),
    LUMO_GLOBAL_FIELD(gPPDofBlur, Float),
    LUMO_GLOBAL_FIELD(gDirectToScreen, Float),
    LUMO_GLOBAL_FIELD(gDirectToSquare, Float),
    LUMO_GLOBAL_FIELD(gSquareTexture1, Texture),
    LUMO_GLOBAL_FIELD(gSquareTexture2, Texture),
};

#undef LUMO_GLOBAL_FIELD

}  // namespace

const GlobalField* GlobalValues::GetField(GlobalUniform member) {
    const auto index = static_cast<int32_t>(member);
    return index >= 0 && index < kGlobalUniformCount ? &kFields[index] : nullptr;
}

const void* GlobalValues::GetBytes(GlobalUniform member) const {
    const GlobalField* field = GetField(member);
    if (field == nullptr || field->type == ValueType::Texture) {
        return nullptr;
    }
    // Offsets count bytes, hence the cast to char. The result points into this record, so it shows
    // later writes and must not outlive it.
    return reinterpret_cast<const char*>(this) + field->offset;
}

TextureResource* GlobalValues::GetTexture(GlobalUniform member) const {
    const GlobalField* field = GetField(member);
    if (field == nullptr || field->type != ValueType::Texture) {
        return nullptr;
    }
    // The field is itself a pointer, so its address is read as a pointer to a pointer; const
    // covers the field, not the texture.
    return *reinterpret_cast<TextureResource* const*>(reinterpret_cast<const char*>(this) +
                                                      field->offset);
}
