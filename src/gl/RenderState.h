#pragma once

#include <cstdint>

// The numbers travel between subsystems and must not change. Values outside an enumeration are
// stored by the state cache and change nothing.
enum class CullMode : int32_t { Front = 0, Back = 1, None = 2 };

enum class BlendMode : int32_t { None = 0, Additive = 1, Alpha = 2 };

// What a pass asks of the fixed-function state before it draws.
struct RenderState {
    bool depthTest = false;
    CullMode cullMode = CullMode::None;
    BlendMode blendMode = BlendMode::None;
};

// Any value other than the first three draws points.
enum class PrimitiveType : int32_t { Triangles = 0, Lines = 1, LineStrip = 2, Points = 3 };
