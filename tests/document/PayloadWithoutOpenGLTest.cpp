// This program has no OpenGL context and so no resource cache, like the loader's fuzzer: texture
// and mesh payloads are still checked, then reported as not made.
#include <gtest/gtest.h>

#include <memory>

#include "LogCapture.h"
#include "document/JSONDeserializer.h"
#include "gl/ResourceCache.h"
#include "graph/Evaluate.h"
#include "graph/ValueNode.h"
#include "render/CubeMeshNode.h"
#include "render/HalfCubeMeshNode.h"
#include "render/StaticMeshNode.h"

namespace {

// The entries mix sound payloads (ids 1 and 2), broken ones (3 and 4) and generated meshes with no
// payload (5 and 6). Loading reports the first four, while the last two stay silent until they are
// evaluated.
TEST(PayloadWithoutOpenGLTest, NothingIsMadeAndEachEntrySaysSo) {
    ASSERT_EQ(ResourceCache::TryGet(), nullptr);
    LogCapture log;
    JSONDeserializer loader(R"({"nodes": [
        {"node": "Texture", "id": 1, "width": 1, "height": 1, "type": "RGBA8", "base64": "AQIDBA"},
        {"node": "Static Mesh", "id": 2, "format": 1, "vertexcount": 1, "vertices": [1, 2, 3]},
        {"node": "Static Mesh", "id": 3, "format": 1, "vertexcount": 1, "vertices": [1, 2, 3],
         "indexcount": 1, "indices": [1]},
        {"node": "Texture", "id": 4, "width": 1, "height": 1, "type": "RGBA8", "base64": "AQ"},
        {"node": "Cube", "id": 5},
        {"node": "HalfCube", "id": 6}
    ]})");
    // One error each for ids 1, 2 and 3, and two for id 4, make five. The generated meshes add
    // none at this point.
    EXPECT_EQ(log.Count(LogLevel::Error), 5u) << log.Dump();
    EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                  "Entry 0 (id 1): no OpenGL resources to make "
                                  "the texture with; it is not made."),
              1u);
    EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                  "Entry 1 (id 2): no OpenGL resources to make the mesh with"),
              1u);
    // Bad data is found before OpenGL is needed.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Entry 2 (id 3): \"indices/0\" is 1, past"), 1u);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Entry 3 (id 4): \"base64\" holds 1 of the 4"),
              1u);
    // Short texture data does not end the work on its entry, so the missing resources are reported
    // as well. The bad index of id 3 yields a single error.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Entry 3 (id 4): no OpenGL resources"), 1u);

    // A payload that is not made still leaves its node in the document: it is found by id and
    // holds a null texture.
    auto texture =
        std::dynamic_pointer_cast<StaticValueNode<ValueType::Texture>>(loader.FindNode(1));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(*texture->GetValue(), nullptr);
    auto mesh = std::dynamic_pointer_cast<StaticMeshNode>(loader.FindNode(2));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetMesh(), nullptr);

    // Drops the five loading errors, so the counts below see only what evaluation logs.
    log.Clear();
    for (int id : {5, 6}) {
        auto generated = std::dynamic_pointer_cast<MeshNode>(loader.FindNode(id));
        ASSERT_NE(generated, nullptr);
        Evaluate(generated);
        EXPECT_EQ(generated->GetMesh(), nullptr);
    }
    // The opening bracket matters: without it the text would also match a message from
    // HalfCubeMeshNode::Operate().
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "[CubeMeshNode::Operate():"), 1u) << log.Dump();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "No resource cache: HalfCube has no mesh."), 1u)
        << log.Dump();
}

}  // namespace
