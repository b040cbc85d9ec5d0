// The "Static Mesh" payload of documents, read onto the GPU; here because it needs this
// program's OpenGL context.
#include <memory>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "document/JSONDeserializer.h"
#include "gl/GpuMesh.h"
#include "gl/VertexFormat.h"
#include "render/StaticMeshNode.h"

namespace {

// A document of one "Static Mesh" entry with id 1 and the given payload members.
std::string MeshDocument(const std::string& members) {
    // The members are pasted as raw JSON into the entry's object, after a comma. They must hold at
    // least one member and no trailing comma.
    return R"({"nodes": [{"node": "Static Mesh", "id": 1, )" + members + "}]}";
}

// Null stands for two outcomes: no StaticMeshNode has id 1, or the node exists without a mesh. The
// raw pointer does not keep the node alive, so callers keep the loader in scope while they use it.
GpuMesh* MeshOf(const JSONDeserializer& loader) {
    auto node = std::dynamic_pointer_cast<StaticMeshNode>(loader.FindNode(1));
    return node ? node->GetMesh() : nullptr;
}

// Lines of other levels are skipped. The empty string returned when there is no error lets the
// table test below search the result without a special case.
std::string FirstError(const LogCapture& log) {
    for (const LogCapture::Line& line : log.Lines()) {
        if (line.level == LogLevel::Error) {
            return line.utf8;
        }
    }
    return "";
}

using MeshPayloadTest = GLTest;

TEST_F(MeshPayloadTest, VerticesAndIndicesReachTheBuffers) {
    // The capture is set up before the loader because the document is read, and its errors are
    // logged, while the loader is being constructed.
    LogCapture log;
    const size_t before = cache().GetMeshCount();
    // Format 3 (position, texture coordinate): two vertices of five floats.
    JSONDeserializer loader(MeshDocument(R"("format": 3, "vertexcount": 2,
        "vertices": [1, 2, 3, 0.25, 0.5, -1, -2.5, 1e-3, 1, 0], "indexcount": 3,
        "indices": [1, 0, 1])"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
    GpuMesh* mesh = MeshOf(loader);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(cache().GetMeshCount(), before + 1);
    EXPECT_EQ(mesh->GetFormat(), cache().GetVertexFormat(3));
    EXPECT_EQ(mesh->GetVertexCount(), 2);
    // Negative numbers, fractions and an exponent must arrive as exactly the float each literal
    // stands for, so the comparison has no tolerance.
    EXPECT_EQ(ReadBuffer<float>(mesh->GetVertexBuffer(), 10),
              (std::vector<float>{1, 2, 3, 0.25f, 0.5f, -1, -2.5f, 1e-3f, 1, 0}));
    ASSERT_EQ(mesh->GetIndexCount(), 3);
    EXPECT_EQ(ReadBuffer<uint32_t>(mesh->GetIndexBuffer(), 3), (std::vector<uint32_t>{1, 0, 1}));
}

// An "indexcount" without "indices" is no error: the mesh is made with an index count of 0 and no
// index buffer.
TEST_F(MeshPayloadTest, WithoutIndicesTheCountAloneIsIgnored) {
    LogCapture log;
    JSONDeserializer loader(
        MeshDocument(R"("format": 1, "vertexcount": 1, "vertices": [1, 2, 3], "indexcount": 3)"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
    GpuMesh* mesh = MeshOf(loader);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetIndexCount(), 0);
    EXPECT_EQ(mesh->GetIndexBuffer(), 0u);
}

// Each row is loaded as a document of its own. Either the mesh is refused, leaving a null pointer
// and an unchanged cache count, or it is made from the part of the data that can be used.
TEST_F(MeshPayloadTest, BadPayloadsAreReported) {
    struct Case {
        std::string name;
        std::string members;
        std::string message;  // in the first Error line; empty when there is none
        bool made;            // when made: what the mesh holds
        // These two are the counts after any cut, which can be lower than those the document
        // declares.
        int32_t vertices;
        int32_t indices;
        // Counts all Error lines, while `message` is looked for in the first one alone.
        size_t errors;
    };
    // Format 1: three floats per vertex.
    const std::string threeVertices = R"("format": 1, "vertexcount": 3,
        "vertices": [0, 0, 0, 1, 1, 1, 2, 2, 2])";
    // Wrong lengths are cut to what fits: 7 numbers at 3 per vertex give 2 whole vertices, and the
    // seventh number is dropped. Indices are checked against the vertices that are left, not the
    // declared count. In "index past the vertices that fit", 6 numbers leave 2 of 3 vertices, so
    // index 2 is out of range; that adds a second error and the mesh is refused. Format 33 is 32 +
    // 1, and with the high bit ignored it takes three floats per vertex like format 1.
    const Case cases[] = {
        {"negative vertex count", R"("format": 1, "vertexcount": -1, "vertices": [])",
         "Entry 0 (id 1): \"vertexcount\" is -1, a negative count; the mesh is not made.", false, 0,
         0, 1},
        {"vertex count past the largest accepted",
         R"("format": 1, "vertexcount": 4194305, "vertices": [])",
         "\"vertexcount\" is 4194305, more than the 4194304 accepted; the mesh is not made.", false,
         0, 0, 1},
        {"vertex count not an integer", R"("format": 1, "vertexcount": 1.5, "vertices": [])",
         "\"vertexcount\" is not an integer.", false, 0, 0, 1},
        {"vertex count a string", R"("format": 1, "vertexcount": "3", "vertices": [])",
         "\"vertexcount\" is not an integer.", false, 0, 0, 1},
        {"format missing", R"("vertexcount": 0, "vertices": [])", "\"format\" is missing.", false,
         0, 0, 1},
        {"vertices missing", R"("format": 1, "vertexcount": 0)", "\"vertices\" is missing.", false,
         0, 0, 1},
        {"vertices not numbers", R"("format": 1, "vertexcount": 1, "vertices": [0, "1", 2])",
         "\"vertices/1\" is not a number.", false, 0, 0, 1},
        {"vertex beyond a float", R"("format": 1, "vertexcount": 1, "vertices": [0, 1e39, 2])",
         "\"vertices/1\" is outside the range of a 32-bit float.", false, 0, 0, 1},
        {"vertices short", R"("format": 1, "vertexcount": 3, "vertices": [0, 0, 0, 1, 1, 1, 2])",
         "Entry 0 (id 1): \"vertices\" holds 7 numbers where 3 vertices of format 1 need 9; 2 "
         "vertices are used.",
         true, 2, 0, 1},
        {"vertices long", R"("format": 1, "vertexcount": 1, "vertices": [0, 0, 0, 1])",
         "\"vertices\" holds 4 numbers where 1 vertices of format 1 need 3; 1 vertices are used.",
         true, 1, 0, 1},
        {"vertices for a format without attributes",
         R"("format": 16, "vertexcount": 2, "vertices": [1])",
         "\"vertices\" holds 1 numbers where format 16 has none; they are ignored.", true, 2, 0, 1},
        {"negative index count", threeVertices + R"(, "indexcount": -3, "indices": [0, 1, 2])",
         "\"indexcount\" is -3, a negative count", false, 0, 0, 1},
        {"index count past the largest accepted",
         threeVertices + R"(, "indexcount": 16777217, "indices": [0, 1, 2])",
         "\"indexcount\" is 16777217, more than the 16777216 accepted", false, 0, 0, 1},
        {"index count missing", threeVertices + R"(, "indices": [0, 1, 2])",
         "\"indexcount\" is missing.", false, 0, 0, 1},
        {"indices not an array", threeVertices + R"(, "indexcount": 1, "indices": 0)",
         "\"indices\" is not an array.", false, 0, 0, 1},
        {"indices short", threeVertices + R"(, "indexcount": 6, "indices": [0, 1, 2])",
         "Entry 0 (id 1): \"indices\" holds 3 indices where \"indexcount\" is 6; 3 are used.", true,
         3, 3, 1},
        {"indices long", threeVertices + R"(, "indexcount": 2, "indices": [0, 1, 2])",
         "\"indices\" holds 3 indices where \"indexcount\" is 2; 2 are used.", true, 3, 2, 1},
        {"index past the vertices", threeVertices + R"(, "indexcount": 3, "indices": [0, 3, 1])",
         "Entry 0 (id 1): \"indices/1\" is 3, past the last of the 3 vertices; the mesh is not "
         "made.",
         false, 0, 0, 1},
        {"index past the vertices that fit",
         R"("format": 1, "vertexcount": 3, "vertices": [0, 0, 0, 1, 1, 1],
            "indexcount": 3, "indices": [0, 1, 2])",
         "\"vertices\" holds 6 numbers", false, 0, 0, 2},
        {"negative index", threeVertices + R"(, "indexcount": 3, "indices": [0, -1, 1])",
         "\"indices/1\" is not an integer from 0 to 4294967295; the mesh is not made.", false, 0, 0,
         1},
        {"index above 32 bits", threeVertices + R"(, "indexcount": 1, "indices": [4294967296])",
         "\"indices/0\" is not an integer from 0 to 4294967295", false, 0, 0, 1},
        {"index with a fraction", threeVertices + R"(, "indexcount": 1, "indices": [1.0])",
         "\"indices/0\" is not an integer", false, 0, 0, 1},
        // Not faults.
        {"bits above 3 of the format", R"("format": 33, "vertexcount": 1, "vertices": [1, 2, 3])",
         "", true, 1, 0, 0},
        {"no vertices", R"("format": 7, "vertexcount": 0, "vertices": [])", "", true, 0, 0, 0},
        {"no indices", threeVertices + R"(, "indexcount": 0, "indices": [])", "", true, 3, 0, 0},
    };
    for (const Case& test : cases) {
        // A fresh capture for each row keeps the errors of earlier rows out of the count.
        LogCapture log;
        // Taken anew for each row, before its loader exists, so that a refused mesh must leave the
        // count exactly here.
        const size_t before = cache().GetMeshCount();
        JSONDeserializer loader(MeshDocument(test.members));
        EXPECT_EQ(log.Count(LogLevel::Error), test.errors) << test.name << "\n" << log.Dump();
        // Messages are matched as substrings, so a row may give just the telling part. An empty
        // message is found in any string, at position 0; for those rows the error count of 0 above
        // does the checking.
        EXPECT_NE(FirstError(log).find(test.message), std::string::npos) << test.name << "\n"
                                                                         << log.Dump();
        GpuMesh* mesh = MeshOf(loader);
        if (!test.made) {
            EXPECT_EQ(mesh, nullptr) << test.name;
            EXPECT_EQ(cache().GetMeshCount(), before) << test.name;
            continue;
        }
        // A failure here ends the whole test, and the remaining rows are not run, because the
        // checks below dereference the mesh.
        ASSERT_NE(mesh, nullptr) << test.name;
        EXPECT_EQ(mesh->GetVertexCount(), test.vertices) << test.name;
        // The buffer must be sized for the vertices kept, not for those declared or listed: 2
        // strides for "vertices short", although its "vertexcount" is 3.
        EXPECT_EQ(mesh->GetVertexBufferSize(), test.vertices * mesh->GetFormat()->GetStride())
            << test.name;
        EXPECT_EQ(mesh->GetIndexCount(), test.indices) << test.name;
        // Buffer name 0 means there is no buffer, so an empty "indices" list must not create one.
        EXPECT_EQ(mesh->GetIndexBuffer() != 0, test.indices > 0) << test.name;
        if (test.indices > 0) {
            // Two is the smallest index count among the rows that are made with indices, and their
            // lists all begin with 0, 1. A new row of that kind has to do the same or this
            // comparison fails.
            EXPECT_EQ(ReadBuffer<uint32_t>(mesh->GetIndexBuffer(), 2),
                      (std::vector<uint32_t>{0, 1}))
                << test.name;
        }
    }
}

}  // namespace
