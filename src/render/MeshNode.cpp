/*
 * Ties a mesh made by the ResourceCache to the life of a node and turns input changes into
 * notifications for its dependants.
 */
#include "render/MeshNode.h"

#include "core/Logger.h"
#include "gl/ResourceCache.h"
#include "graph/NodeRegistry.h"

MeshNode::~MeshNode() {
    if (ResourceCache* cache = ResourceCache::TryGet()) {
        cache->DestroyMesh(mesh);
    }
}

void MeshNode::SetMesh(GpuMesh* newMesh) {
    // Setting the mesh already held must not destroy it, yet dependants are still told, as its
    // contents may differ.
    if (newMesh != mesh) {
        if (ResourceCache* cache = ResourceCache::TryGet()) {
            cache->DestroyMesh(mesh);
        }
        mesh = newMesh;
    }
    NotifyDependants(MessageType::ValueChanged);
}

void MeshNode::InvalidateOnInputChange(const NodeMessage& message) {
    // Testing clean lets a burst of changes send one OutputChanged; later ones stay silent until
    // the node is clean again.
    if ((message.type == MessageType::SlotConnectionChanged ||
         message.type == MessageType::ValueChanged) &&
        clean) {
        clean = false;
        NotifyDependants(MessageType::OutputChanged);
    }
}

GpuMesh* MeshNode::MakeMesh(const char16_t* prefix) {
    ResourceCache* cache = ResourceCache::TryGet();
    if (cache == nullptr) {
        Log(LogLevel::Error, prefix, "No resource cache: %s has no mesh.",
            DescribeNode(*this).c_str());
        return nullptr;
    }
    // Later calls return the same mesh, so regenerating refills it and pointers to it stay valid.
    if (mesh == nullptr) {
        mesh = cache->CreateMesh();
    }
    return mesh;
}
