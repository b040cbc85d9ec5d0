/*
 * Looks up a format's OpenGL enumerants and pixel size in one constant table, with the range check
 * kept in a single place.
 */
#include "gl/TextureFormat.h"

#include <GL/glew.h>

namespace {

// Indexed by the enum's number, so rows must keep its order: RGBA16F is 2, the third row.
const TextureFormatInfo kFormats[] = {
    {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, 4},
    {GL_RGBA16, GL_BGRA, GL_UNSIGNED_SHORT, 8},
    {GL_RGBA16F, GL_BGRA, GL_HALF_FLOAT, 8},
    {GL_RGBA32F, GL_BGRA, GL_FLOAT, 16},
    {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4},
};

}  // namespace

const TextureFormatInfo* FindTextureFormat(TextureFormat format) {
    const auto index = static_cast<int32_t>(format);
    if (index < 0 || index >= static_cast<int32_t>(sizeof(kFormats) / sizeof(kFormats[0]))) {
        return nullptr;
    }
    return &kFormats[index];
}

int32_t BytesPerPixel(TextureFormat format) {
    const TextureFormatInfo* info = FindTextureFormat(format);
    return info != nullptr ? info->bytesPerPixel : 0;
}
