#pragma once

#include <cstdint>

// Texture formats by number; documents carry the numbers 0 to 3 and may carry others, which have
// no entry in the table below.
enum class TextureFormat : int32_t {
    RGBA8 = 0,
    RGBA16 = 1,
    RGBA16F = 2,
    RGBA32F = 3,
    Depth32F = 4,
};

// How a format is allocated and uploaded, as OpenGL enumerants kept in plain integers so that
// this header needs no OpenGL. Pixel data always arrives blue first (B, G, R, A), the bottom row
// first, rows packed.
struct TextureFormatInfo {
    int32_t internalFormat;
    uint32_t uploadFormat;
    uint32_t uploadType;
    int32_t bytesPerPixel;
};

// Null for a number outside the table.
const TextureFormatInfo* FindTextureFormat(TextureFormat format);

// 0 for a number outside the table.
int32_t BytesPerPixel(TextureFormat format);
