#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/ProcessWide.h"
#include "gl/GpuMesh.h"
#include "gl/ProgramCache.h"
#include "gl/TextureFormat.h"
#include "gl/TextureResource.h"
#include "gl/VertexFormat.h"

// The process-wide owner of vertex formats, meshes and textures. Made once the OpenGL layer
// exists and reachable (ProcessWide) until destroyed; destroying it destroys every mesh and
// texture it made, so it must go before the OpenGL layer. Main thread only.
//
// Meshes and textures are handed out as plain pointers that stay valid until DestroyMesh or
// DestroyTexture, or until the cache itself goes.
class ResourceCache : public ProcessWide<ResourceCache> {
public:
    // Makes the formats 1, 5, 7, 15 and 3 (positions alone; with normals; with texture
    // coordinates and normals; with everything; with texture coordinates).
    ResourceCache();
    ~ResourceCache();

    // Shared per mask; bits above 3 are ignored. Valid as long as the cache.
    const VertexFormat* GetVertexFormat(int32_t mask);

    // A mesh without buffers or format.
    GpuMesh* CreateMesh();
    // Deletes the mesh's buffers and frees it; null and meshes of another cache are ignored.
    void DestroyMesh(GpuMesh* mesh);

    // Without mipmaps, and without a copy of `pixels` (which may be null).
    TextureResource* CreateRenderTexture(int32_t width, int32_t height, TextureFormat format,
                                         const void* pixels, bool multisample, bool repeat);
    // Repeating and mipmapped; the texture keeps `pixels`, which holds width x height x bytes
    // per pixel bytes. A format outside the table gets the OpenGL layer's placeholder.
    TextureResource* CreateTextureFromPixels(int32_t width, int32_t height, TextureFormat format,
                                             std::unique_ptr<uint8_t[]> pixels);
    // Deletes the texture and frees its pixels; null and textures of another cache are ignored.
    void DestroyTexture(TextureResource* texture);
    // A holder of `texture` (one of this cache's) that destroys it when the last copy goes, so
    // that what owns the holder decides when the texture goes. When the cache goes first it
    // destroys the texture itself, and the holder then lets go of nothing. Null for null.
    std::shared_ptr<TextureResource> ShareTexture(TextureResource* texture);

    // One program per distinct pair of shader texts, shared by the passes; valid as long as the
    // cache, whose going deletes only the builds nobody asked for.
    ProgramCache& GetPrograms() { return programs; }

    size_t GetMeshCount() const { return meshes.size(); }
    size_t GetTextureCount() const { return textures.size(); }

private:
    std::array<std::unique_ptr<VertexFormat>, VertexFormat::kMaskBits + 1> formats;
    std::unordered_map<GpuMesh*, std::unique_ptr<GpuMesh>> meshes;
    std::unordered_map<TextureResource*, std::unique_ptr<TextureResource>> textures;
    // What holders from ShareTexture reach the cache through while it lives.
    std::shared_ptr<ResourceCache*> self = std::make_shared<ResourceCache*>(this);
    ProgramCache programs;
};
