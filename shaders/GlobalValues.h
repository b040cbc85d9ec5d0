#pragma once

#include <cstddef>

#include "graph/ValueType.h"
#include "render/math/Matrix.h"
#include "render/math/Vector.h"
#include "shaders/GlobalUniform.h"

struct TextureResource;

// Where a member's value lives inside a GlobalValues record.
struct GlobalField {
    size_t offset;
    ValueType type;
};

// The current value of every global uniform. The renderer owns one record and keeps it current
// while it draws; drawables adjust copies per object. Writers set fields by name, the shader side
// reads them by member number. Texture fields do not own their textures; null means none.
struct GlobalValues {
    float gTime = 0.0f;
    Matrix gCamera;
    Matrix gWorld;
    Matrix gView;
    Matrix gProjection;
    Matrix gTransformation;
    Matrix gSkylightCamera;
    Matrix gSkylightProjection;
    Matrix gSkylightTransformation;
    TextureResource* gSkylightTexture = nullptr;
    float gSkylightTextureSizeRecip = 0.0f;
    Vec3 gSkylightDirection;
    Vec3 gSkylightColor;
    float gSkylightAmbient = 0.0f;
    float gSkylightSpread = 0.0f;
    float gSkylightSampleSpread = 0.0f;
    Vec2 gRenderTargetSize;
    Vec2 gRenderTargetSizeRecip;
    Vec2 gViewportSize;
    Vec2 gPixelSize;
    Vec4 gDiffuseColor;
    Vec4 gAmbientColor;
    float gDepthBias = 0.0f;
    TextureResource* gDepthBufferSource = nullptr;
    TextureResource* gGBufferSourceA = nullptr;
    float gGBufferSampleCount = 0.0f;
    TextureResource* gSecondaryTexture = nullptr;
    TextureResource* gPPGauss = nullptr;
    Vec2 gPPGaussPixelSize;
    Vec2 gPPGaussRelativeSize;
    float gPPDofEnabled = 0.0f;
    float gPPDofFocusDistance = 0.0f;
    float gPPDofBlur = 0.0f;
    float gDirectToScreen = 0.0f;
    float gDirectToSquare = 0.0f;
    TextureResource* gSquareTexture1 = nullptr;
    TextureResource* gSquareTexture2 = nullptr;

    // Null for a number outside 0..36.
    static const GlobalField* GetField(GlobalUniform member);

    // The value of a float, vector or matrix member as its 4, 8, 12, 16 or 64 bytes (a matrix
    // in its element order); null for a texture member and for a number outside 0..36.
    const void* GetBytes(GlobalUniform member) const;

    // The texture of a texture member, possibly null; null for every other member.
    TextureResource* GetTexture(GlobalUniform member) const;
};
