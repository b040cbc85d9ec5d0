#pragma once

#include "graph/Node.h"

class GpuMesh;

// A node that owns one mesh of the ResourceCache, drawn by the drawables that hold the node.
// The mesh dies with the node, or with the cache if that goes first.
class MeshNode : public Node {
public:
    MeshNode() = default;
    ~MeshNode() override;

    // Null until made; callers Evaluate the node first.
    GpuMesh* GetMesh() const { return mesh; }
    // Destroys the mesh held so far, takes `newMesh` and tells the dependants (ValueChanged).
    void SetMesh(GpuMesh* newMesh);

protected:
    // The message rule of generated meshes: a changed input while clean marks the mesh out of
    // date and tells the dependants (OutputChanged).
    void InvalidateOnInputChange(const NodeMessage& message);

    // The mesh, made through the cache on first use. Null, with an Error line, while there is no
    // cache to make or fill it.
    GpuMesh* MakeMesh(const char16_t* prefix);

    GpuMesh* mesh = nullptr;
};
