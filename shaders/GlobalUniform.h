#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "graph/ValueType.h"

// The values every generated shader may read without wiring: a stub asks for one by name with a
// `global` line. The numbers are fixed; a member's name is also its GLSL identifier.
enum class GlobalUniform : int32_t {
    gTime = 0,
    gCamera = 1,
    gWorld = 2,
    gView = 3,
    gProjection = 4,
    gTransformation = 5,
    gSkylightCamera = 6,
    gSkylightProjection = 7,
    gSkylightTransformation = 8,
    gSkylightTexture = 9,
    gSkylightTextureSizeRecip = 10,
    gSkylightDirection = 11,
    gSkylightColor = 12,
    gSkylightAmbient = 13,
    gSkylightSpread = 14,
    gSkylightSampleSpread = 15,
    gRenderTargetSize = 16,
    gRenderTargetSizeRecip = 17,
    gViewportSize = 18,
    gPixelSize = 19,
    gDiffuseColor = 20,
    gAmbientColor = 21,
    gDepthBias = 22,
    gDepthBufferSource = 23,
    gGBufferSourceA = 24,
    gGBufferSampleCount = 25,
    gSecondaryTexture = 26,
    gPPGauss = 27,
    gPPGaussPixelSize = 28,
    gPPGaussRelativeSize = 29,
    gPPDofEnabled = 30,
    gPPDofFocusDistance = 31,
    gPPDofBlur = 32,
    gDirectToScreen = 33,
    gDirectToSquare = 34,
    gSquareTexture1 = 35,
    gSquareTexture2 = 36,
    // One past the last member: a binding whose value comes from a graph node, not a global.
    None = 37,
};

constexpr int kGlobalUniformCount = 37;

// Whole, case-sensitive comparison with the member names; nothing for an unknown name.
std::optional<GlobalUniform> FindGlobalUniform(std::string_view name);

// The value type a `global` line must declare for the member; None for a number outside 0..36.
ValueType GetGlobalUniformType(GlobalUniform member);

// The member's name; "" for a number outside 0..36.
const char* GetGlobalUniformName(GlobalUniform member);
