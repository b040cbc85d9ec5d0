/*
 * Each mesh and texture is filed in a map under its own address, so the plain pointer handed out
 * is also the key that later destroys it. Textures are made through OpenGLAPI, which must exist
 * first; destroying one is an erase that runs the record's destructor. Vertex formats are made on
 * first request and then stay. Holders from ShareTexture keep only a weak reference to self, so
 * they may outlive the cache.
 */
#include "gl/ResourceCache.h"

#include "gl/OpenGLAPI.h"

ResourceCache::ResourceCache() {
    using F = VertexFormat;
    for (int32_t mask :
         {F::kPosition, F::kPosition | F::kNormal, F::kPosition | F::kTexCoord | F::kNormal,
          F::kMaskBits, F::kPosition | F::kTexCoord}) {
        GetVertexFormat(mask);
    }
}

ResourceCache::~ResourceCache() {
    self.reset();  // holders of shared textures find the cache gone from here on
    meshes.clear();
    textures.clear();
}

const VertexFormat* ResourceCache::GetVertexFormat(int32_t mask) {
    // Masking keeps the index inside the array: 21 & 15 is 5, so mask 21 lands in the slot of mask
    // 5.
    std::unique_ptr<VertexFormat>& format = formats[mask & VertexFormat::kMaskBits];
    if (!format) {
        format = std::make_unique<VertexFormat>(mask);
    }
    return format.get();
}

GpuMesh* ResourceCache::CreateMesh() {
    auto mesh = std::make_unique<GpuMesh>();
    // Read before the move below, which leaves the local pointer null; the mesh itself stays at
    // this address.
    GpuMesh* made = mesh.get();
    meshes.emplace(made, std::move(mesh));
    return made;
}

void ResourceCache::DestroyMesh(GpuMesh* mesh) {
    meshes.erase(mesh);
}

TextureResource* ResourceCache::CreateRenderTexture(int32_t width, int32_t height,
                                                    TextureFormat format, const void* pixels,
                                                    bool multisample, bool repeat) {
    OpenGLAPI& gl = OpenGLAPI::Get();
    auto texture = std::make_unique<TextureResource>();
    texture->format = format;
    texture->width = width;
    texture->height = height;
    texture->multisample = multisample;
    texture->name = gl.CreateTexture(width, height, format, multisample, repeat, false);
    if (pixels != nullptr) {
        gl.UploadTexture(texture->name, width, height, format, pixels);
    }
    TextureResource* made = texture.get();
    textures.emplace(made, std::move(texture));
    return made;
}

TextureResource* ResourceCache::CreateTextureFromPixels(int32_t width, int32_t height,
                                                        TextureFormat format,
                                                        std::unique_ptr<uint8_t[]> pixels) {
    OpenGLAPI& gl = OpenGLAPI::Get();
    auto texture = std::make_unique<TextureResource>();
    texture->format = format;
    texture->width = width;
    texture->height = height;
    texture->name = gl.CreateTexture(width, height, format, false, true, true);
    // Must come before pixels is moved into the record, after which pixels.get() would be null.
    gl.UploadTexture(texture->name, width, height, format, pixels.get());
    texture->byteSize = width * height * BytesPerPixel(format);
    texture->pixels = std::move(pixels);
    TextureResource* made = texture.get();
    textures.emplace(made, std::move(texture));
    return made;
}

void ResourceCache::DestroyTexture(TextureResource* texture) {
    textures.erase(texture);
}

// Each call starts a separate count, so share a texture once and copy the holder: of two counts,
// the first to reach zero would destroy the texture under the other.
std::shared_ptr<TextureResource> ResourceCache::ShareTexture(TextureResource* texture) {
    if (texture == nullptr) {
        return nullptr;
    }
    const std::weak_ptr<ResourceCache*> cache = self;
    return std::shared_ptr<TextureResource>(texture, [cache](TextureResource* shared) {
        if (const std::shared_ptr<ResourceCache*> live = cache.lock()) {
            (*live)->DestroyTexture(shared);
        }
    });
}
