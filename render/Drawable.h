#pragma once

#include <cstdint>

#include "graph/Node.h"
#include "graph/TypedSlot.h"
#include "graph/ValueSlot.h"
#include "render/gl/RenderState.h"

class Material;
class MeshNode;
struct GlobalValues;

// A node of the scene hierarchy: a mesh drawn with a material, a local transform (scale by a
// power of two, rotate about X, Y, Z in turn, move), and children that inherit the transform.
class Drawable : public Node {
public:
    // Children deeper than this are not drawn (one Error line per frame at most).
    static constexpr int32_t kMaxDepth = 256;

    Drawable();

    // Draws this drawable and its children with pass index 0 (shadow) or 1 (image), on a copy of
    // `values`: the caller's record is never changed, so siblings start from the same parent
    // transform. A drawable met again on its own path of children is not drawn again.
    void Render(GlobalValues values, int32_t passIndex, PrimitiveType primitive);

    // Connection and value changes reach the drawable's dependants as OutputChanged.
    void OnMessage(const NodeMessage& message) override;

    TypedSlot<MeshNode>& Mesh() { return mesh; }
    TypedSlot<Material>& MaterialSlot() { return material; }
    ValueSlot<ValueType::Vec3>& Move() { return move; }
    ValueSlot<ValueType::Vec3>& Rotate() { return rotate; }
    ValueSlot<ValueType::Float>& Scale() { return scale; }
    TypedSlot<Drawable>& Children() { return children; }
    ValueSlot<ValueType::Float>& Instances() { return instances; }

private:
    TypedSlot<MeshNode> mesh;
    TypedSlot<Material> material;
    ValueSlot<ValueType::Vec3> move;
    ValueSlot<ValueType::Vec3> rotate;
    ValueSlot<ValueType::Float> scale;
    TypedSlot<Drawable> children;
    ValueSlot<ValueType::Float> instances;
};
