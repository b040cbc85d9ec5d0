/*
 * Checks that the shared resource cache counts, configures and gives back textures and meshes. The
 * cache outlives a single test, so counts are compared with a value taken at the test's start
 * instead of with fixed numbers. Textures are handed out as plain pointers and go back through an
 * explicit destroy call, while meshes go back when the document whose nodes use them is released.
 */
#include <cstring>
#include <memory>
#include <vector>

#include "GLTestContext.h"
#include "document/JSONDeserializer.h"
#include "gl/TextureResource.h"
#include "graph/Evaluate.h"

namespace {

using ResourceCacheTest = GLTest;

TEST_F(ResourceCacheTest, ThereIsOneCacheWithTheFormatsMadeAtStart) {
    EXPECT_EQ(&ResourceCache::Get(), &cache());
    for (int32_t mask : {1, 3, 5, 7, 15}) {
        EXPECT_EQ(cache().GetVertexFormat(mask)->GetMask(), mask);
    }
}

TEST_F(ResourceCacheTest, RenderTexturesKeepNoPixels) {
    LogCapture log;
    const size_t before = cache().GetTextureCount();
    // Four texels in blue, green, red, alpha order, so each one is opaque red. The read below asks
    // for GL_RGBA and gets 255, 0, 0, 255.
    const uint8_t red[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    TextureResource* plain =
        cache().CreateRenderTexture(2, 2, TextureFormat::RGBA8, red, false, false);
    TextureResource* multisample =
        cache().CreateRenderTexture(4, 4, TextureFormat::RGBA16F, nullptr, true, false);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
    EXPECT_EQ(cache().GetTextureCount(), before + 2);

    EXPECT_EQ(plain->pixels, nullptr);
    EXPECT_EQ(plain->byteSize, 0);
    EXPECT_FALSE(plain->multisample);
    std::vector<uint8_t> pixels(16, 0);
    // The pixels have to come from OpenGL, as the record holds none. The 16 is the room in the
    // target: 2 * 2 texels of 4 bytes.
    glGetTextureImage(plain->name, 0, GL_RGBA, GL_UNSIGNED_BYTE, 16, pixels.data());
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    GLint minFilter = -1, wrap = 0;
    glGetTextureParameteriv(plain->name, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTextureParameteriv(plain->name, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);

    EXPECT_TRUE(multisample->multisample);
    EXPECT_EQ(multisample->width, 4);
    EXPECT_EQ(multisample->format, TextureFormat::RGBA16F);

    // The GL names are copied first, because the records must not be read once they are destroyed.
    const GLuint names[] = {plain->name, multisample->name};
    cache().DestroyTexture(plain);
    cache().DestroyTexture(multisample);
    // A null texture is accepted and must not change the count.
    cache().DestroyTexture(nullptr);
    EXPECT_EQ(cache().GetTextureCount(), before);
    for (GLuint name : names) {
        EXPECT_FALSE(glIsTexture(name));
    }
}

TEST_F(ResourceCacheTest, ATextureFromPixelsKeepsTheBuffer) {
    auto buffer = std::make_unique<uint8_t[]>(8);
    std::memset(buffer.get(), 7, 8);
    // The address is noted before ownership moves into the cache; finding it again in the record
    // shows that the allocation was taken over, not copied. Its 8 bytes are one texel of four
    // 16-bit channels.
    const uint8_t* data = buffer.get();
    TextureResource* texture =
        cache().CreateTextureFromPixels(1, 1, TextureFormat::RGBA16, std::move(buffer));
    EXPECT_EQ(texture->pixels.get(), data);
    EXPECT_EQ(texture->byteSize, 8);
    GLint minFilter = 0;
    glGetTextureParameteriv(texture->name, GL_TEXTURE_MIN_FILTER, &minFilter);
    // Unlike the render texture above, which filters with GL_LINEAR, this one is set up to sample
    // between mipmap levels.
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    cache().DestroyTexture(texture);
}

// Graphs listing each other keep each other, and so the meshes they list, alive until the
// document that holds them is released; then the meshes go back to the cache.
TEST_F(ResourceCacheTest, AReleasedCyclicDocumentGivesItsMeshesBack) {
    // Graph 2 lists graph 3 and graph 3 lists graph 2, which closes the cycle. Graph 2 also lists
    // the static mesh and the cube, the two nodes that account for the meshes counted below.
    const char* text = R"({"nodes": [
        {"node": "Document", "id": 1, "slots": {"graphs": {"connect": [2]}}},
        {"node": "Graph", "id": 2, "slots": {"nodes": {"connect": [3, 5, 6]}}},
        {"node": "Graph", "id": 3, "slots": {"nodes": {"connect": [2]}}},
        {"node": "Static Mesh", "id": 5, "format": 1, "vertexcount": 3,
         "vertices": [0, 0, 0, 1, 0, 0, 0, 1, 0]},
        {"node": "Cube", "id": 6}]})";
    const size_t meshesBefore = cache().GetMeshCount();
    std::shared_ptr<Document> document;
    {
        LogCapture log;
        document = LoadDocument(text);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
    }
    ASSERT_NE(document, nullptr);
    {
        LogCapture log;  // evaluating the graphs reports their cycle
        // The list holds owning pointers to the nodes, so it has to go out of scope before the
        // document is released; otherwise it would keep the meshes alive itself.
        std::vector<NodePtr> listed;
        CollectNodes(document, listed, true);
        for (const NodePtr& node : listed) {
            Evaluate(node);  // the cube makes its mesh when evaluated
        }
    }
    EXPECT_EQ(cache().GetMeshCount(), meshesBefore + 2);
    document.reset();
    EXPECT_EQ(cache().GetMeshCount(), meshesBefore);
}

}  // namespace
