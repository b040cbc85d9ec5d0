/*
 * Maps the names of the global uniforms to member numbers, and member numbers back to names and
 * value types. Everything is read from one constant table whose row position is the member number,
 * so its order must follow the enum. Lookups by number share one range check, and numbers without
 * a row get a fallback value.
 */
#include "shaders/GlobalUniform.h"

namespace {

struct GlobalUniformRow {
    // Must be set in every row: a table with a row too few still compiles, and its last name is
    // then null, which FindGlobalUniform cannot compare.
    const char* name;
    ValueType type;
};

// Indexed by member number.
constexpr GlobalUniformRow kRows[kGlobalUniformCount] = {
    {"gTime", ValueType::Float},
    {"gCamera", ValueType::Matrix},
    {"gWorld", ValueType::Matrix},
    {"gView", ValueType::Matrix},
    {"gProjection", ValueType::Matrix},
    {"gTransformation", ValueType::Matrix},
    {"gSkylightCamera", ValueType::Matrix},
    {"gSkylightProjection", ValueType::Matrix},
    {"gSkylightTransformation", ValueType::Matrix},
    {"gSkylightTexture", ValueType::Texture},
    {"gSkylightTextureSizeRecip", ValueType::Float},
    {"gSkylightDirection", ValueType::Vec3},
    {"gSkylightColor", ValueType::Vec3},
    {"gSkylightAmbient", ValueType::Float},
    {"gSkylightSpread", ValueType::Float},
    {"gSkylightSampleSpread", ValueType::Float},
    {"gRenderTargetSize", ValueType::Vec2},
    {"gRenderTargetSizeRecip", ValueType::Vec2},
    {"gViewportSize", ValueType::Vec2},
    {"gPixelSize", ValueType::Vec2},
    {"gDiffuseColor", ValueType::Vec4},
    {"gAmbientColor", ValueType::Vec4},
    {"gDepthBias", ValueType::Float},
    {"gDepthBufferSource", ValueType::Texture},
    {"gGBufferSourceA", ValueType::Texture},
    {"gGBufferSampleCount", ValueType::Float},
    {"gSecondaryTexture", ValueType::Texture},
    {"gPPGauss", ValueType::Texture},
    {"gPPGaussPixelSize", ValueType::Vec2},
    {"gPPGaussRelativeSize", ValueType::Vec2},
    {"gPPDofEnabled", ValueType::Float},
    {"gPPDofFocusDistance", ValueType::Float},
    {"gPPDofBlur", ValueType::Float},
    {"gDirectToScreen", ValueType::Float},
    {"gDirectToSquare", ValueType::Float},
    {"gSquareTexture1", ValueType::Texture},
    {"gSquareTexture2", ValueType::Texture},
};

// gTime, number 0, gets the first row; None, number 37, fails the upper bound and gets null, as
// does a negative number.
const GlobalUniformRow* RowOf(GlobalUniform member) {
    const auto index = static_cast<int32_t>(member);
    return index >= 0 && index < kGlobalUniformCount ? &kRows[index] : nullptr;
}

}  // namespace

std::optional<GlobalUniform> FindGlobalUniform(std::string_view name) {
    for (int32_t index = 0; index < kGlobalUniformCount; ++index) {
        if (name == kRows[index].name) {
            // Row index and member number are the same, so "gCamera", found at index 1, becomes
            // member 1.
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
