/*
 * Checks how a vertex mask becomes an interleaved layout, how GpuMesh manages its buffers and
 * picks a draw call, and what a shader then receives. The resource cache hands out both shared
 * formats and meshes: a format is looked up by mask, a mesh is created empty, given a format and
 * vertex count by Init, filled, drawn and finally destroyed through the cache. The last test runs
 * this whole path and reads the vertex data back as a pixel colour. Attribute arrays are context
 * state that outlives a mesh, so successive draws with different formats can affect one another.
 */
#include <memory>
#include <string>
#include <vector>

#include "GLCallCounter.h"
#include "GLTestContext.h"
#include "gl/GpuMesh.h"
#include "gl/VertexFormat.h"

namespace {

using VertexFormatTest = GLTest;

TEST_F(VertexFormatTest, AttributesFollowTheMaskInSemanticOrder) {
    struct Case {
        int32_t mask;
        int32_t stride;
        std::vector<int32_t> offsets;  // position, texcoord, normal, tangent; -1 when lacking
    };
    // Bits 1, 2, 4 and 8 add 12, 8, 12 and 12 bytes, packed without gaps. Mask 7 gives 12 + 8 + 12
    // = 32. In mask 5 the texture coordinate is missing, so the normal moves up from offset 20 to
    // 12.
    const Case cases[] = {
        {1, 12, {0, -1, -1, -1}}, {3, 20, {0, 12, -1, -1}},  {5, 24, {0, -1, 12, -1}},
        {7, 32, {0, 12, 20, -1}}, {15, 44, {0, 12, 20, 32}}, {8, 12, {-1, -1, -1, 0}},
        {0, 0, {-1, -1, -1, -1}},
    };
    for (const Case& test : cases) {
        const VertexFormat* format = cache().GetVertexFormat(test.mask);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->GetMask(), test.mask);
        EXPECT_EQ(format->GetStride(), test.stride) << "mask " << test.mask;
        EXPECT_EQ(VertexFormat::StrideOf(test.mask), test.stride);
        // Below the first semantic, 0, so that one passes too. The strict comparison also rules
        // out an attribute listed twice.
        int32_t previous = -1;
        for (const VertexFormat::Attribute& attribute : format->GetAttributes()) {
            EXPECT_GT(static_cast<int32_t>(attribute.semantic), previous);
            previous = static_cast<int32_t>(attribute.semantic);
        }
        for (int semantic = 0; semantic < VertexFormat::kSemanticCount; ++semantic) {
            const auto* attribute = format->Find(static_cast<VertexSemantic>(semantic));
            // The semantic's number is the index into the expected offsets, so their order must
            // match that of the enum.
            EXPECT_EQ(attribute != nullptr ? attribute->offset : -1, test.offsets[semantic])
                << "mask " << test.mask << " semantic " << semantic;
        }
    }
    // Sizes are in bytes: two floats for a texture coordinate, three for a tangent.
    EXPECT_EQ(cache().GetVertexFormat(15)->Find(VertexSemantic::TexCoord)->size, 8);
    EXPECT_EQ(cache().GetVertexFormat(15)->Find(VertexSemantic::Tangent)->size, 12);
    EXPECT_EQ(cache().GetVertexFormat(15)->Find(VertexSemantic::Unknown), nullptr);
}

// Only the low four bits choose a format: 0x1F and -1 both reduce to 15, 0x7FFFFFF5 to 5, and 16
// to 0, the empty format. Equal masks give the same pointer, not just an equal layout.
TEST_F(VertexFormatTest, FormatsAreSharedAndHighBitsIgnored) {
    const VertexFormat* full = cache().GetVertexFormat(15);
    EXPECT_EQ(cache().GetVertexFormat(15), full);
    EXPECT_EQ(cache().GetVertexFormat(0x1F), full);
    EXPECT_EQ(cache().GetVertexFormat(-1), full);
    EXPECT_EQ(cache().GetVertexFormat(0x7FFFFFF5), cache().GetVertexFormat(5));
    EXPECT_EQ(cache().GetVertexFormat(16), cache().GetVertexFormat(0));
    EXPECT_EQ(cache().GetVertexFormat(16)->GetStride(), 0);
}

class GpuMeshTest : public GLTest {
protected:
    // The pointer is still null in a test that never calls MakeMesh, and DestroyMesh accepts null.
    void TearDown() override { cache().DestroyMesh(mesh); }

    // A triangle strip of `count` vertices in format 1.
    void MakeMesh(int32_t count) {
        // Overwrites the pointer without destroying an earlier mesh, so a test should call this
        // once: TearDown destroys only the last one.
        mesh = cache().CreateMesh();
        mesh->Init(cache().GetVertexFormat(1), count);
        std::vector<float> positions(static_cast<size_t>(count) * 3, 0.5f);
        mesh->SetVertices(positions.data());
    }

    GpuMesh* mesh = nullptr;
};

TEST_F(GpuMeshTest, BuffersAreRemadeOnlyWhenTheirSizeChanges) {
    GpuMesh* fresh = cache().CreateMesh();
    EXPECT_EQ(fresh->GetVertexBuffer(), 0u);
    EXPECT_EQ(fresh->GetVertexCount(), 0);
    EXPECT_EQ(fresh->GetFormat(), nullptr);
    cache().DestroyMesh(fresh);

    MakeMesh(11);  // 132 bytes
    const GLuint vertices = mesh->GetVertexBuffer();
    EXPECT_NE(vertices, 0u);
    EXPECT_EQ(mesh->GetVertexBufferSize(), 132);
    // 3 vertices of 44 bytes need as much as the former 11 of 12 bytes. The byte size decides
    // whether the buffer is kept, not the format or the count.
    mesh->Init(cache().GetVertexFormat(15), 3);  // 132 bytes again
    EXPECT_EQ(mesh->GetVertexBuffer(), vertices);
    EXPECT_EQ(mesh->GetVertexCount(), 3);
    mesh->Init(cache().GetVertexFormat(15), 4);
    EXPECT_EQ(mesh->GetVertexBufferSize(), 176);
    GLint size = 0;
    // Asks the driver as well, since the mesh's own figure could change without the buffer being
    // reallocated.
    glGetNamedBufferParameteriv(mesh->GetVertexBuffer(), GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 176);

    mesh->SetIndexCount(6);
    const GLuint indices = mesh->GetIndexBuffer();
    EXPECT_NE(indices, 0u);
    mesh->SetIndexCount(6);
    EXPECT_EQ(mesh->GetIndexBuffer(), indices);
    const uint32_t order[] = {0, 1, 2, 2, 1, 3};
    mesh->SetIndices(order);
    EXPECT_EQ(ReadBuffer<uint32_t>(mesh->GetIndexBuffer(), 6),
              std::vector<uint32_t>(std::begin(order), std::end(order)));
}

TEST_F(GpuMeshTest, WithoutIndicesTheVerticesAreDrawnInOrder) {
    MakeMesh(3);
    {
        // Each counter lives in its own block, so it counts this draw alone. No attributes are
        // passed because only the choice of draw call matters here.
        GLCallCounter<__glewDrawArraysInstanced> arrays;
        GLCallCounter<__glewDrawElementsInstanced> elements;
        mesh->Draw({}, 1, PrimitiveType::Triangles);
        EXPECT_EQ(arrays.Count(), 1);
        EXPECT_EQ(elements.Count(), 0);
    }
    mesh->SetIndexCount(3);
    const uint32_t order[] = {0, 1, 2};
    mesh->SetIndices(order);
    {
        GLCallCounter<__glewDrawElementsInstanced> elements;
        mesh->Draw({}, 1, PrimitiveType::Triangles);
        EXPECT_EQ(elements.Count(), 1);
    }
    // Back to no indices: the buffer goes and the vertices are drawn again.
    mesh->SetIndexCount(0);
    EXPECT_EQ(mesh->GetIndexBuffer(), 0u);
    EXPECT_EQ(mesh->GetIndexCount(), 0);
    GLCallCounter<__glewDrawArraysInstanced> arrays;
    mesh->Draw({}, 1, PrimitiveType::Triangles);
    EXPECT_EQ(arrays.Count(), 1);
}

TEST_F(GpuMeshTest, TheCacheOwnsItsMeshes) {
    const size_t before = cache().GetMeshCount();
    GpuMesh* made = cache().CreateMesh();
    EXPECT_EQ(cache().GetMeshCount(), before + 1);
    // Made outside the cache and living on the stack: the cache must leave it alone, as freeing it
    // would be undefined behaviour.
    GpuMesh stranger;
    cache().DestroyMesh(&stranger);
    cache().DestroyMesh(nullptr);
    EXPECT_EQ(cache().GetMeshCount(), before + 1);
    cache().DestroyMesh(made);
    EXPECT_EQ(cache().GetMeshCount(), before);
}

using GpuMeshDrawTest = GLTest;

// Colours from the inputs: red the texture coordinate's u, green the normal's y, blue the
// tangent's x. Inputs at fixed locations, so both programs use location 3 for the tangent.
const char* const kVertex = R"(#version 430
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in vec3 aTangent;
out vec4 vColor;
void main() {
    vColor = vec4(aTexCoord.x, aNormal.y, aTangent.x, 1.0);
    gl_Position = vec4(aPosition, 1.0);
}
)";

const char* const kFragment = R"(#version 430
in vec4 vColor;
layout(location = 0) out vec4 GBufferTargetA;
void main() { GBufferTargetA = vColor; }
)";

// Two triangles covering the viewport, from the corners of a format-15 vertex.
std::vector<float> FullScreenQuad(int32_t mask, float u, float normalY, float tangentX) {
    // Already in clip space, as the vertex shader passes positions through. All six vertices get
    // the same attribute values, so the quad has one flat colour and a single pixel is enough to
    // judge it.
    const float corners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {1, 1}};
    std::vector<float> vertices;
    for (const auto& corner : corners) {
        vertices.insert(vertices.end(), {corner[0], corner[1], 0});
        // The appends must follow the order of the format's attributes, because the data is
        // interleaved and read by offset.
        if (mask & VertexFormat::kTexCoord) {
            vertices.insert(vertices.end(), {u, 0});
        }
        if (mask & VertexFormat::kNormal) {
            vertices.insert(vertices.end(), {0, normalY, 0});
        }
        if (mask & VertexFormat::kTangent) {
            vertices.insert(vertices.end(), {tangentX, 0, 0});
        }
    }
    return vertices;
}

TEST_F(GpuMeshDrawTest, AMeshFeedsTheInputsItHasAndNoStaleOnes) {
    const auto program = gl().CreateShaderFromSource(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    // All four inputs must be active in the linked program, otherwise a missing one could not show
    // a stale value.
    ASSERT_EQ(program->attributes.size(), 4u);
    const GLuint color = gl().CreateTexture(8, 8, TextureFormat::RGBA8, false, false, false);
    const GLuint frameBuffer = gl().CreateFrameBuffer(0, color, 0, false);
    gl().SetViewport(0, 0, 8, 8, 0, 1);
    gl().Clear(true, false, 0);
    gl().UseProgram(*program, nullptr);

    // No clear is needed between draws, since each quad covers the whole viewport. The temporary
    // vertex vector lives until SetVertices returns, and the drawn pixels outlast the destroyed
    // mesh.
    auto draw = [&](int32_t mask, float u, float normalY, float tangentX) {
        GpuMesh* mesh = cache().CreateMesh();
        mesh->Init(cache().GetVertexFormat(mask), 6);
        mesh->SetVertices(FullScreenQuad(mask, u, normalY, tangentX).data());
        mesh->Draw(program->attributes, 1, PrimitiveType::Triangles);
        cache().DestroyMesh(mesh);
        return ReadPixels(4, 4, 1, 1);
    };
    // Every input fed, each from its own offset.
    EXPECT_PRED2(NearPixels, draw(15, 0.25f, 0.5f, 1.0f),
                 (std::vector<uint8_t>{64, 128, 255, 255}));
    // The tangent array of the last draw is left disabled: the input reads its constant 0.
    EXPECT_PRED2(NearPixels, draw(7, 0.75f, 1.0f, 0.0f), (std::vector<uint8_t>{191, 255, 0, 255}));
    // Now the texture coordinate is missing too: a stale array would bring back red 191 from the
    // draw before. Green 64 is 0.25 of 255, read from the normal at its new offset 12.
    EXPECT_PRED2(NearPixels, draw(5, 0.0f, 0.25f, 0.0f), (std::vector<uint8_t>{0, 64, 0, 255}));
    // Starts at 1 so that a query that writes nothing fails the check. Location 3 is the tangent,
    // which only the first draw supplied.
    GLint enabled = 1;
    glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);

    gl().BindFrameBuffer(0);
    gl().DeleteFrameBuffer(frameBuffer);
    gl().DeleteTexture(color);
}

}  // namespace
