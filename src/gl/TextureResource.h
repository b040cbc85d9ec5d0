#pragma once

#include <cstdint>
#include <memory>

#include "gl/TextureFormat.h"

// A texture on the GPU with the pixels it was filled from. Owned by whoever made it (the resource
// cache, a render target); destroying it deletes the texture and frees the pixel copy.
struct TextureResource {
    TextureFormat format = TextureFormat::RGBA8;
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint8_t[]> pixels;  // null for render targets
    int32_t byteSize = 0;               // width * height * bytes per pixel when pixels is set
    uint32_t name = 0;
    bool multisample = false;

    TextureResource() = default;
    ~TextureResource();
    TextureResource(const TextureResource&) = delete;
    TextureResource& operator=(const TextureResource&) = delete;
};
