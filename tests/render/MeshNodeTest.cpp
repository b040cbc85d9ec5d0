/*
 * Checks the mesh-producing graph nodes against real GPU buffers: a node is evaluated, its GpuMesh
 * is fetched, and the vertex and index buffers are read back and compared with geometry worked out
 * by hand. Vertices arrive as one flat run of floats, so the helpers take a stride and an offset
 * counted in floats, and ExpectClosedFaces builds on them to test planes and winding. The later
 * tests leave geometry aside and cover registry lookup, the change messages a connected probe
 * receives, and how many meshes the cache holds as nodes come and go.
 */
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "ProbeNode.h"
#include "gl/GpuMesh.h"
#include "graph/Evaluate.h"
#include "graph/NodeRegistry.h"
#include "render/CubeMeshNode.h"
#include "render/HalfCubeMeshNode.h"
#include "render/StaticMeshNode.h"

namespace {

using Vec = std::array<float, 3>;

// Stride and offset count floats, not bytes. With stride 11 and offset 5, vertex 2 starts at float
// 27. Nothing is bounds-checked, so the caller must have read enough floats for the vertex.
Vec At(const std::vector<float>& vertices, int vertex, int stride, int offset) {
    const float* v = &vertices[static_cast<size_t>(vertex * stride + offset)];
    return {v[0], v[1], v[2]};
}

float Dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec Minus(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// The order of the operands decides the sign, and the winding test in ExpectClosedFaces depends on
// it.
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Faces of four vertices and six indices each: every vertex of a face lies in the plane the
// face's normal gives at `extent` along it, and both triangles run clockwise seen from outside.
void ExpectClosedFaces(const std::vector<float>& vertices, const std::vector<uint32_t>& indices,
                       int stride, int normalOffset, const std::vector<float>& extents) {
    const int faces = static_cast<int>(indices.size() / 6);
    // An ASSERT here leaves this helper but not the calling test, which carries on with its own
    // checks.
    ASSERT_EQ(extents.size(), static_cast<size_t>(faces));
    for (int face = 0; face < faces; ++face) {
        // The first vertex supplies the normal for the whole face; the loop below then requires
        // the other three to carry exactly the same one.
        const Vec normal = At(vertices, 4 * face, stride, normalOffset);
        for (int i = 0; i < 4; ++i) {
            const int vertex = 4 * face + i;
            EXPECT_EQ(At(vertices, vertex, stride, normalOffset), normal) << "vertex " << vertex;
            // The distance is measured along the outward normal, so it is positive on opposite
            // faces alike: (-1, -2, -3) with normal (-1, 0, 0) gives 1, just as (1, 2, 3) with (1,
            // 0, 0) does.
            EXPECT_FLOAT_EQ(Dot(At(vertices, vertex, stride, 0), normal), extents[face])
                << "vertex " << vertex;
        }
        for (int triangle = 0; triangle < 2; ++triangle) {
            const uint32_t* corner = &indices[static_cast<size_t>(6 * face + 3 * triangle)];
            for (int i = 0; i < 3; ++i) {
                // Integer division maps vertices 4 to 7 to face 1, so a triangle that borrows a
                // corner from a neighbouring face fails here.
                EXPECT_EQ(corner[i] / 4, static_cast<uint32_t>(face)) << "face " << face;
            }
            const Vec a = At(vertices, static_cast<int>(corner[0]), stride, 0);
            const Vec b = At(vertices, static_cast<int>(corner[1]), stride, 0);
            const Vec c = At(vertices, static_cast<int>(corner[2]), stride, 0);
            // For counter-clockwise corners the cross product points along the normal; clockwise
            // ones turn it against the normal and make the product negative. A triangle without
            // area gives 0 and fails too.
            EXPECT_LT(Dot(Cross(Minus(b, a), Minus(c, a)), normal), 0.0f)
                << "face " << face << " triangle " << triangle;
        }
    }
}

// The two triangles (k, k+1, k+2) and (k+2, k+1, k+3) of each face of four vertices from k.
std::vector<uint32_t> FaceIndices(uint32_t faces) {
    std::vector<uint32_t> indices;
    // Here k is the first vertex of a face, so it steps by four. Two faces give 0, 1, 2, 2, 1, 3,
    // 4, 5, 6, 6, 5, 7.
    for (uint32_t k = 0; k < 4 * faces; k += 4) {
        indices.insert(indices.end(), {k, k + 1, k + 2, k + 2, k + 1, k + 3});
    }
    return indices;
}

using MeshNodeTest = GLTest;

TEST_F(MeshNodeTest, TheCubeSpansItsHalfExtents) {
    auto cube = std::make_shared<CubeMeshNode>();
    // Three different sizes make a mix-up of axes visible. Each is a half extent: a SizeX of 1
    // puts the X faces at -1 and 1.
    cube->SizeX().GetDefault()->SetValue(1.0f);
    cube->SizeY().GetDefault()->SetValue(2.0f);
    cube->SizeZ().GetDefault()->SetValue(3.0f);
    Evaluate(cube);
    GpuMesh* mesh = cube->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetFormat(), cache().GetVertexFormat(15));
    ASSERT_EQ(mesh->GetVertexCount(), 24);
    ASSERT_EQ(mesh->GetIndexCount(), 36);

    // Eleven floats per vertex: position at 0, texture coordinate at 3, normal at 5 and tangent at
    // 8. The literal offsets below rely on this layout.
    const auto vertices = ReadBuffer<float>(mesh->GetVertexBuffer(), 24 * 11);
    const auto indices = ReadBuffer<uint32_t>(mesh->GetIndexBuffer(), 36);
    // One extent per face, in face order: the two X faces, then the two Y faces, then the two Z
    // faces.
    ExpectClosedFaces(vertices, indices, 11, 5, {1, 1, 2, 2, 3, 3});
    for (int vertex = 0; vertex < 24; ++vertex) {
        // Normals and tangents lie along the axes, so the product is exactly 0 and needs no
        // tolerance.
        EXPECT_EQ(Dot(At(vertices, vertex, 11, 5), At(vertices, vertex, 11, 8)), 0.0f)
            << "tangent of vertex " << vertex;
    }
    // A few rows as listed: position, texture coordinate, normal, tangent.
    const std::vector<std::pair<int, std::vector<float>>> rows = {
        {0, {1, 2, 3, 0, 0, 1, 0, 0, 0, -1, 0}},      {6, {-1, -2, -3, 1, 1, -1, 0, 0, 0, -1, 0}},
        {13, {-1, -2, -3, 1, 1, 0, -1, 0, -1, 0, 0}}, {16, {1, -2, 3, 0, 1, 0, 0, 1, -1, 0, 0}},
        {21, {-1, 2, -3, 1, 0, 0, 0, -1, -1, 0, 0}},
    };
    for (const auto& [vertex, expected] : rows) {
        const std::vector<float> actual(vertices.begin() + vertex * 11,
                                        vertices.begin() + vertex * 11 + 11);
        EXPECT_EQ(actual, expected) << "vertex " << vertex;
    }
    // Every texture coordinate and tangent as listed.
    const float texCoords[24][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 1}, {1, 0},
                                    {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 1}, {1, 1}, {0, 0}, {1, 0},
                                    {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int vertex = 0; vertex < 24; ++vertex) {
        EXPECT_EQ(vertices[static_cast<size_t>(vertex * 11 + 3)], texCoords[vertex][0])
            << "vertex " << vertex;
        EXPECT_EQ(vertices[static_cast<size_t>(vertex * 11 + 4)], texCoords[vertex][1])
            << "vertex " << vertex;
        // The X faces, vertices 0 to 7, have their normal along X and take -Y as tangent; the
        // other four faces take -X. The parentheses keep the preprocessor from splitting the macro
        // argument at the commas inside the braces.
        EXPECT_EQ(At(vertices, vertex, 11, 8), vertex < 8 ? (Vec{0, -1, 0}) : (Vec{-1, 0, 0}))
            << "vertex " << vertex;
    }
    EXPECT_EQ(indices, FaceIndices(6));
}

// No size is set, so the slots' defaults put every corner at the origin. ExpectClosedFaces cannot
// be used here, since triangles without area fail its winding test.
TEST_F(MeshNodeTest, ACubeOfSizeZeroIsStillUploaded) {
    auto cube = std::make_shared<CubeMeshNode>();
    Evaluate(cube);
    ASSERT_NE(cube->GetMesh(), nullptr);
    const auto vertices = ReadBuffer<float>(cube->GetMesh()->GetVertexBuffer(), 24 * 11);
    for (int vertex = 0; vertex < 24; ++vertex) {
        EXPECT_EQ(At(vertices, vertex, 11, 0), (Vec{0, 0, 0}));
        // Unit normals must survive even though the positions have collapsed and no direction
        // could be derived from them.
        EXPECT_EQ(std::fabs(Dot(At(vertices, vertex, 11, 5), At(vertices, vertex, 11, 5))), 1.0f);
    }
    EXPECT_EQ(cube->GetMesh()->GetIndexCount(), 36);
}

TEST_F(MeshNodeTest, TheHalfCubeIsTheTopAndTwoSidesOfTheUnitCube) {
    auto half = std::make_shared<HalfCubeMeshNode>();
    Evaluate(half);
    GpuMesh* mesh = half->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetFormat(), cache().GetVertexFormat(5));
    ASSERT_EQ(mesh->GetVertexCount(), 12);
    ASSERT_EQ(mesh->GetIndexCount(), 18);
    const auto vertices = ReadBuffer<float>(mesh->GetVertexBuffer(), 12 * 6);
    const auto indices = ReadBuffer<uint32_t>(mesh->GetIndexBuffer(), 18);
    // The extents put the top at y = 1 and the sides at x = 0.5 and z = 0.5. The box therefore
    // stands on y = 0 and is centred in X and Z, unlike the cube, which is centred on all three
    // axes.
    ExpectClosedFaces(vertices, indices, 6, 3, {1, 0.5f, 0.5f});
    EXPECT_EQ(indices, FaceIndices(3));
    EXPECT_EQ(At(vertices, 0, 6, 3), (Vec{0, 1, 0}));
    EXPECT_EQ(At(vertices, 4, 6, 3), (Vec{1, 0, 0}));
    EXPECT_EQ(At(vertices, 8, 6, 3), (Vec{0, 0, 1}));
    for (int vertex = 0; vertex < 12; ++vertex) {
        const Vec position = At(vertices, vertex, 6, 0);
        EXPECT_EQ(std::fabs(position[0]), 0.5f);
        EXPECT_TRUE(position[1] == 0.0f || position[1] == 1.0f);
        EXPECT_EQ(std::fabs(position[2]), 0.5f);
    }
}

TEST_F(MeshNodeTest, TheClassesAreRegistered) {
    // Lambdas without captures convert to plain function pointers, which lets one table hold a
    // different dynamic_cast per row.
    const std::pair<const char*, bool (*)(const Node&)> classes[] = {
        {"Cube", [](const Node& n) { return dynamic_cast<const CubeMeshNode*>(&n) != nullptr; }},
        {"HalfCube",
         [](const Node& n) { return dynamic_cast<const HalfCubeMeshNode*>(&n) != nullptr; }},
        {"Static Mesh",
         [](const Node& n) { return dynamic_cast<const StaticMeshNode*>(&n) != nullptr; }},
    };
    for (const auto& [name, isClass] : classes) {
        const NodeClass* nodeClass = GetRegistry().FindByName(name);
        ASSERT_NE(nodeClass, nullptr) << name;
        const NodePtr node = nodeClass->Create();
        EXPECT_TRUE(isClass(*node)) << name;
        // The lookup has to work both ways: the node made by a class must lead back to the very
        // same NodeClass object, not merely to one of equal name.
        EXPECT_EQ(GetRegistry().FindByType(*node), nodeClass) << name;
    }
    auto cube = std::make_shared<CubeMeshNode>();
    EXPECT_NE(cube->FindSlot("SizeX"), nullptr);
    EXPECT_NE(cube->FindSlot("SizeY"), nullptr);
    EXPECT_NE(cube->FindSlot("SizeZ"), nullptr);
    EXPECT_EQ(cube->GetDependencySlots().size(), 3u);
}

//   [Float] --SizeX--> [Cube] --mesh--> [probe]
TEST_F(MeshNodeTest, ACubeTellsItsDependantsOnceUntilItIsRebuilt) {
    auto cube = std::make_shared<CubeMeshNode>();
    auto probe = ProbeNode::Make("drawable");
    probe->AddSlot("mesh").Connect(cube);
    Evaluate(cube);
    ASSERT_TRUE(cube->IsClean());
    GpuMesh* mesh = cube->GetMesh();
    // Messages from connecting and from the first evaluation are dropped, so the counts below
    // start at zero.
    probe->received.clear();

    cube->SizeX().GetDefault()->SetValue(0.5f);
    EXPECT_FALSE(cube->IsClean());
    EXPECT_EQ(probe->CountReceived(MessageType::OutputChanged), 1u);
    cube->SizeY().GetDefault()->SetValue(0.5f);  // already out of date: nothing new to tell
    EXPECT_EQ(probe->CountReceived(MessageType::OutputChanged), 1u);

    Evaluate(cube);
    EXPECT_EQ(cube->GetMesh(), mesh);  // refilled, not remade
    // The first two floats are x and y of vertex 0, which shows that both changes reached the
    // buffer, including the one that sent no message.
    EXPECT_EQ(ReadBuffer<float>(mesh->GetVertexBuffer(), 2), (std::vector<float>{0.5f, 0.5f}));

    auto value = std::make_shared<StaticValueNode<ValueType::Float>>();
    // Connecting a node to a slot puts the cube out of date just as a new default does. It is told
    // as a second message because the evaluation above made the cube clean again.
    ASSERT_TRUE(cube->SizeX().Connect(value));
    EXPECT_FALSE(cube->IsClean());
    EXPECT_EQ(probe->CountReceived(MessageType::OutputChanged), 2u);
    EXPECT_EQ(probe->CountReceived(MessageType::ValueChanged), 0u);
}

TEST_F(MeshNodeTest, MeshesGoBackToTheCacheWithTheirNode) {
    // Counts are compared with this starting value, so meshes already in the cache do not disturb
    // the test.
    const size_t before = cache().GetMeshCount();
    auto cube = std::make_shared<CubeMeshNode>();
    Evaluate(cube);
    EXPECT_EQ(cache().GetMeshCount(), before + 1);
    cube.reset();
    EXPECT_EQ(cache().GetMeshCount(), before);

    auto mesh = std::make_shared<StaticMeshNode>();
    auto probe = ProbeNode::Make("drawable");
    probe->reactsToChanges = false;
    probe->AddSlot("mesh").Connect(mesh);
    probe->received.clear();
    GpuMesh* first = cache().CreateMesh();
    // The node takes over the mesh handed to it. Unlike the cube, it reports the change as
    // ValueChanged, and without an Evaluate.
    mesh->SetMesh(first);
    EXPECT_EQ(mesh->GetMesh(), first);
    EXPECT_EQ(probe->CountReceived(MessageType::ValueChanged), 1u);
    mesh->SetMesh(cache().CreateMesh());  // the first one is destroyed
    // Two meshes were created but the count has risen by one, so replacing a mesh destroys the old
    // one. The pointer `first` must not be used from here on.
    EXPECT_EQ(cache().GetMeshCount(), before + 1);
    EXPECT_EQ(probe->CountReceived(MessageType::ValueChanged), 2u);
    mesh.reset();
    probe.reset();
    // The count is checked after both the node and the probe connected to it have been released.
    EXPECT_EQ(cache().GetMeshCount(), before);
}

}  // namespace
