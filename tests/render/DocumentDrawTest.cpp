// A whole document on the GPU: a texture, a static mesh, two stubs with value nodes on their
// parameters and a pass, loaded from a file and drawn into a target of its own.
#include <memory>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "StubGraphs.h"
#include "document/JSONDeserializer.h"
#include "gl/GpuMesh.h"
#include "gl/TextureResource.h"
#include "graph/Evaluate.h"
#include "graph/ValueNode.h"
#include "render/StaticMeshNode.h"
#include "shaders/Pass.h"
#include "shaders/StubLibrary.h"
#include "shaders/StubScan.h"

namespace {

constexpr int kSize = 8;

template <class T>
std::vector<std::shared_ptr<T>> NodesOf(const std::vector<NodePtr>& nodes) {
    std::vector<std::shared_ptr<T>> found;
    for (const NodePtr& node : nodes) {
        if (auto typed = std::dynamic_pointer_cast<T>(node)) {
            found.push_back(typed);
        }
    }
    return found;
}

// The library the player would have: every stub file of the repository's engine/main/, "uber"
// among them.
class DocumentDrawTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        library = std::make_unique<StubLibrary>();
        ScanStubFolder(std::string(LUMO_SOURCE_DIR) + "/engine/main/", *library);
        ASSERT_NE(library->FindStub("uber"), nullptr);
    }

    void TearDown() override { library.reset(); }

    std::unique_ptr<StubLibrary> library;
};

// textured-quad.lumo, in an 8 x 8 target:
//
//   [Texture 4x4] --albedo--> [quad-fragment] --Fragment shader--> [Pass]    [Static Mesh]
//   [Float 0.5] ----gain----/                                      /        drawn with the
//   [Vec2 (0.5, 1)] --offset--> [quad-vertex] ----Vertex shader---/         pass's inputs
//
// The quad's corners (-1, -1) and (0, 0), moved by the offset, cover columns 2 to 5 and rows 4
// to 7. Its texture coordinates put every pixel centre on a texel centre, where the texture's
// linear filter returns the texel itself; the gain halves it, through the library's Saturate.
// Its triangles run clockwise, so the pass's default face mode (cull front faces) keeps them;
// "Blending" 1 writes the colour as it is. The texels are stored blue first, row 0 first, and
// differ from the mean of their neighbours, so any blur shows.
TEST_F(DocumentDrawTest, ATexturedQuadShowsItsTexels) {
    const uint8_t red[4] = {40, 200, 80, 160};    // by column
    const uint8_t green[4] = {120, 20, 240, 60};  // by row
    const auto blue = [](int c, int r) {
        return static_cast<uint8_t>(16 * ((5 * c + 3 * r) % 16));
    };
    const std::string text =
        ReadTextFile(std::string(LUMO_TEST_DATA) + "/render/fixtures/textured-quad.lumo");
    ASSERT_FALSE(text.empty());
    const size_t meshesBefore = cache().GetMeshCount();
    LogCapture log;
    std::shared_ptr<Document> document = LoadDocument(text);
    ASSERT_NE(document, nullptr) << log.Dump();
    // A sound document: the pass, wired one stub at a time, reports nothing.
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();

    // Warm up as the player does: list the document's nodes and evaluate each.
    std::vector<NodePtr> nodes;
    CollectNodes(document, nodes, true);
    for (const NodePtr& node : nodes) {
        Evaluate(node);
    }
    auto passes = NodesOf<Pass>(nodes);
    auto meshes = NodesOf<StaticMeshNode>(nodes);
    auto textures = NodesOf<StaticValueNode<ValueType::Texture>>(nodes);
    ASSERT_EQ(passes.size(), 1u);
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(textures.size(), 1u);
    Pass& pass = *passes[0];
    ASSERT_TRUE(pass.HasProgram()) << log.Dump();
    GpuMesh* mesh = meshes[0]->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetIndexCount(), 6);
    TextureResource* texture = *textures[0]->GetValue();
    ASSERT_NE(texture, nullptr);
    // llvmpipe's anisotropic filter weighs in the neighbouring texels even where one pixel
    // covers exactly one texel; without it the linear filter at texel centres is exact.
    glTextureParameterf(texture->name, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);

    {
        TestTarget target(gl(), kSize, kSize);
        target.Clear(0x000000);
        pass.Apply(GlobalValues());
        mesh->Draw(pass.GetAttributes(), 1, PrimitiveType::Triangles);
        EXPECT_EQ(target.Compare([&](int x, int y) -> std::vector<uint8_t> {
            const int c = x - 2;
            const int r = y - 4;
            if (c < 0 || c > 3 || r < 0) {
                return {0, 0, 0, 255};
            }
            return {static_cast<uint8_t>(red[c] / 2), static_cast<uint8_t>(green[r] / 2),
                    static_cast<uint8_t>(blue(c, r) / 2), 127};
        }),
                  "");
    }
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u) << log.Dump();

    // The mesh goes with the document; textures stay with the cache until it is destroyed.
    passes.clear();
    meshes.clear();
    textures.clear();
    nodes.clear();
    document.reset();
    EXPECT_EQ(cache().GetMeshCount(), meshesBefore);
    cache().DestroyTexture(texture);
}

}  // namespace
