#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "math/ValueType.h"

// The values every generated shader may read without wiring: a stub asks for one by name with a
// `global` line. This list is the one place they are written: in member-number order, each with
// the value type its `global` line must declare. A member's name is also its GLSL identifier and
// the name of its field in GlobalValues.
#define LUMO_GLOBAL_UNIFORMS(X)         \
    X(gTime, Float)                     \
    X(gCamera, Matrix)                  \
    X(gWorld, Matrix)                   \
    X(gView, Matrix)                    \
    X(gProjection, Matrix)              \
    X(gTransformation, Matrix)          \
    X(gSkylightCamera, Matrix)          \
    X(gSkylightProjection, Matrix)      \
    X(gSkylightTransformation, Matrix)  \
    X(gSkylightTexture, Texture)        \
    X(gSkylightTextureSizeRecip, Float) \
    X(gSkylightDirection, Vec3)         \
    X(gSkylightColor, Vec3)             \
    X(gSkylightAmbient, Float)          \
    X(gSkylightSpread, Float)           \
    X(gSkylightSampleSpread, Float)     \
    X(gRenderTargetSize, Vec2)          \
    X(gRenderTargetSizeRecip, Vec2)     \
    X(gViewportSize, Vec2)              \
    X(gPixelSize, Vec2)                 \
    X(gDiffuseColor, Vec4)              \
    X(gAmbientColor, Vec4)              \
    X(gDepthBias, Float)                \
    X(gDepthBufferSource, Texture)      \
    X(gGBufferSourceA, Texture)         \
    X(gGBufferSampleCount, Float)       \
    X(gSecondaryTexture, Texture)       \
    X(gPPGauss, Texture)                \
    X(gPPGaussPixelSize, Vec2)          \
    X(gPPGaussRelativeSize, Vec2)       \
    X(gPPDofEnabled, Float)             \
    X(gPPDofFocusDistance, Float)       \
    X(gPPDofBlur, Float)                \
    X(gDirectToScreen, Float)           \
    X(gDirectToSquare, Float)           \
    X(gSquareTexture1, Texture)         \
    X(gSquareTexture2, Texture)

enum class GlobalUniform : int32_t {
#define LUMO_GLOBAL_MEMBER(name, type) name,
    LUMO_GLOBAL_UNIFORMS(LUMO_GLOBAL_MEMBER)
#undef LUMO_GLOBAL_MEMBER
    // One past the last member: a binding whose value comes from a graph node, not a global.
    None,
};

constexpr int kGlobalUniformCount = static_cast<int>(GlobalUniform::None);

// Whole, case-sensitive comparison with the member names; nothing for an unknown name.
std::optional<GlobalUniform> FindGlobalUniform(std::string_view name);

// The value type a `global` line must declare for the member; None for a number outside the
// members.
ValueType GetGlobalUniformType(GlobalUniform member);

// The member's name; "" for a number outside the members.
const char* GetGlobalUniformName(GlobalUniform member);
