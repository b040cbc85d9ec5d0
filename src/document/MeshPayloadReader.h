#pragma once

class JSONDeserializer;
class JSONReader;
class StaticMeshNode;

// Reads a "Static Mesh" entry: "format", "vertexcount", "vertices", and "indices" with
// "indexcount" when there are indices, and gives the node a mesh made by the ResourceCache.
// Arrays longer or shorter than their counts are reported and used as far as they hold whole
// vertices and indices. A negative count, a number that is not one, an index that is not a
// 32-bit unsigned integer or that points past the vertices is reported and leaves the node
// without a mesh, as does the lack of a cache.
void DeserializeMeshNode(JSONDeserializer& loader, const JSONReader& entry, StaticMeshNode& node);
