/*
 * Reads a mesh entry into plain memory, checks it, and only then builds a GpuMesh and gives it to
 * the node. ReadMesh works in a fixed order: format and vertex count decide how many numbers
 * "vertices" must hold, and the vertices actually usable then bound the indices. An array whose
 * length disagrees with its count is reported and the smaller amount is used. A count out of
 * range, a bad number or a bad index gives up the whole mesh, and the node's SetMesh is not
 * called.
 */
#include "document/MeshPayloadReader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Limits.h"
#include "core/Logger.h"
#include "document/JSONReader.h"
#include "document/PayloadReader.h"
#include "gl/GpuMesh.h"
#include "gl/ResourceCache.h"
#include "gl/VertexFormat.h"
#include "render/StaticMeshNode.h"

namespace {

using rapidjson::Value;

struct MeshData {
    int32_t format = 0;
    // The entry's figure at first; ReadVertices lowers it when "vertices" holds fewer.
    int32_t vertexCount = 0;
    std::vector<float> vertices;
    // Tells an empty "indices" array from an absent one: the empty one still sets an index count
    // of 0 on the mesh.
    bool indexed = false;
    std::vector<uint32_t> indices;
};

// A count from 0 to `limit`, reported when it lies outside.
bool ReadCount(const JSONReader& entry, const char* key, int32_t limit, int32_t& out) {
    // The empty path stands for the entry itself, so error lines show the bare key.
    if (!entry.ReadInt(entry.GetEntry(), "", key, out)) {
        return false;
    }
    if (out < 0) {
        entry.ReportError(LOG_PREFIX, "\"%s\" is %d, a negative count; the mesh is not made.", key,
                          out);
        return false;
    }
    // The limit itself is accepted. This test comes before any vector is sized from the count,
    // which bounds the memory a document can ask for.
    if (out > limit) {
        entry.ReportError(LOG_PREFIX,
                          "\"%s\" is %d, more than the %d accepted; the mesh is not made.", key,
                          out, limit);
        return false;
    }
    return true;
}

// The number of whole vertices that `numbers` values hold, reported when it is not `count`.
int32_t FitVertices(const JSONReader& entry, const MeshData& mesh, size_t numbers) {
    // Floats per vertex: a stride of 32 gives 8, so 10 vertices need 80 numbers. The product is
    // taken in 64 bits, where it cannot overflow.
    const int64_t perVertex = VertexFormat::StrideOf(mesh.format) / 4;
    const int64_t expected = perVertex * mesh.vertexCount;
    if (static_cast<int64_t>(numbers) == expected) {
        return mesh.vertexCount;
    }
    // Must come before the division below, which would otherwise divide by zero.
    if (perVertex == 0) {
        entry.ReportError(LOG_PREFIX,
                          "\"vertices\" holds %zu numbers where format %d has none; they are "
                          "ignored.",
                          numbers, mesh.format);
        return mesh.vertexCount;
    }
    // Whole vertices only. With 8 numbers each and 10 vertices announced, 75 numbers give 75 / 8 =
    // 9 and the last 3 go unused; 90 numbers give 11, which the minimum brings back to 10.
    const auto fitting =
        static_cast<int32_t>(std::min<int64_t>(mesh.vertexCount, numbers / perVertex));
    entry.ReportError(LOG_PREFIX,
                      "\"vertices\" holds %zu numbers where %d vertices of format %d need %lld; "
                      "%d vertices are used.",
                      numbers, mesh.vertexCount, mesh.format, static_cast<long long>(expected),
                      fitting);
    return fitting;
}

bool ReadVertices(const JSONReader& entry, MeshData& mesh) {
    const Value* array = entry.Require(entry.GetEntry(), "", "vertices");
    if (array == nullptr || !entry.IsArray(*array, "vertices")) {
        return false;
    }
    // Stored back because the index check and MakeMesh must use the lowered count. It also keeps
    // `count` below within the array's size, so the loop never indexes past its end.
    mesh.vertexCount = FitVertices(entry, mesh, array->Size());
    const size_t count =
        static_cast<size_t>(mesh.vertexCount) * (VertexFormat::StrideOf(mesh.format) / 4);
    mesh.vertices.resize(count);
    const JSONPath vertices("vertices");
    for (size_t k = 0; k < count; ++k) {
        const auto index = static_cast<rapidjson::SizeType>(k);
        if (!entry.ToFloat((*array)[index], JSONPath(vertices, k), mesh.vertices[k])) {
            return false;
        }
    }
    return true;
}

bool ReadIndex(const JSONReader& entry, const Value& value, size_t k, int32_t vertexCount,
               uint32_t& out) {
    // Negative numbers and fractions fail here, while values above the signed 32-bit range still
    // pass and meet the next test.
    if (!value.IsUint()) {
        entry.ReportError(LOG_PREFIX,
                          "\"indices/%zu\" is not an integer from 0 to 4294967295; the mesh is "
                          "not made.",
                          k);
        return false;
    }
    out = value.GetUint();
    // The count is not negative, so the cast keeps its value. With 9 vertices, 8 is the last index
    // accepted; with none, every index is refused.
    if (out >= static_cast<uint32_t>(vertexCount)) {
        entry.ReportError(LOG_PREFIX,
                          "\"indices/%zu\" is %u, past the last of the %d vertices; the mesh is "
                          "not made.",
                          k, out, vertexCount);
        return false;
    }
    return true;
}

// Without "indices" the mesh draws its vertices in order, whatever "indexcount" says.
bool ReadIndices(const JSONReader& entry, MeshData& mesh) {
    const Value* array = JSONReader::Find(entry.GetEntry(), "indices");
    if (array == nullptr) {
        return true;
    }
    int32_t count = 0;
    // "indexcount" is required only once "indices" is there.
    if (!ReadCount(entry, "indexcount", Limits::kMeshIndices, count) ||
        !entry.IsArray(*array, "indices")) {
        return false;
    }
    if (array->Size() != static_cast<rapidjson::SizeType>(count)) {
        const auto fitting = static_cast<int32_t>(std::min<int64_t>(count, array->Size()));
        entry.ReportError(LOG_PREFIX,
                          "\"indices\" holds %u indices where \"indexcount\" is %d; %d are used.",
                          array->Size(), count, fitting);
        count = fitting;
    }
    mesh.indexed = true;
    mesh.indices.resize(static_cast<size_t>(count));
    for (size_t k = 0; k < mesh.indices.size(); ++k) {
        // Checked against the lowered vertex count: an index that suits the announced count is
        // still refused if its vertex was not supplied.
        if (!ReadIndex(entry, (*array)[static_cast<rapidjson::SizeType>(k)], k, mesh.vertexCount,
                       mesh.indices[k])) {
            return false;
        }
    }
    return true;
}

bool ReadMesh(const JSONReader& entry, MeshData& mesh) {
    // The order matters: each step uses what the earlier ones stored in `mesh`, and && stops at
    // the first failure.
    return entry.ReadInt(entry.GetEntry(), "", "format", mesh.format) &&
           ReadCount(entry, "vertexcount", Limits::kMeshVertices, mesh.vertexCount) &&
           ReadVertices(entry, mesh) && ReadIndices(entry, mesh);
}

GpuMesh* MakeMesh(ResourceCache& cache, const MeshData& data) {
    GpuMesh* mesh = cache.CreateMesh();
    mesh->Init(cache.GetVertexFormat(data.format), data.vertexCount);
    mesh->SetVertices(data.vertices.data());
    if (data.indexed) {
        // The size came from an int32_t count, so the cast loses nothing.
        mesh->SetIndexCount(static_cast<int32_t>(data.indices.size()));
        mesh->SetIndices(data.indices.data());
    }
    return mesh;
}

// Nothing else here refers to this object; constructing it is what ties DeserializeMeshNode to
// StaticMeshNode.
const RegisteredPayloadReader<StaticMeshNode> meshReader(DeserializeMeshNode);

}  // namespace

void DeserializeMeshNode(JSONDeserializer&, const JSONReader& entry, StaticMeshNode& node) {
    // Read and checked in full before anything is asked of OpenGL, so that a document is checked
    // even where there is none.
    MeshData data;
    if (!ReadMesh(entry, data)) {
        return;
    }
    ResourceCache* cache = ResourceCache::TryGet();
    // Reached only with valid data, so a faulty mesh is reported for its own fault and not for the
    // lack of OpenGL.
    if (cache == nullptr) {
        entry.ReportError(LOG_PREFIX, "no OpenGL resources to make the mesh with; it is not made.");
        return;
    }
    node.SetMesh(MakeMesh(*cache, data));
}
