#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gl/RenderState.h"
#include "graph/Node.h"
#include "graph/TypedSlot.h"
#include "graph/ValueSlot.h"

class Material;
class MeshNode;
struct GlobalValues;

// A node of the scene hierarchy: a mesh drawn with a material, a local transform (scale by a
// power of two, rotate about X, Y, Z in turn, move), and children that inherit the transform.
class Drawable : public Node {
public:
    // Children deeper than this are not drawn (one Error line per frame at most).
    static constexpr int32_t kMaxDepth = 256;
    // A walk from one drawable visits at most this many drawables, itself included: children
    // shared along many paths would otherwise multiply without end (one Error line per frame).
    static constexpr int32_t kMaxVisits = 1 << 16;
    // "Instances" is truncated toward zero and clamped to 0..kMaxInstances; NaN draws none.
    static constexpr int32_t kMaxInstances = 1 << 16;

    Drawable();

    // Draws this drawable and its children with pass index 0 (shadow) or 1 (image), on a copy of
    // `values`: the caller's record is never changed, so siblings start from the same parent
    // transform. A drawable met again on its own path of children is not drawn again.
    //
    // Faults of the hierarchy are reported once per frame: a frame is told by gTime, the global
    // beat time the scene puts in the values, so the shadow and the image pass of one frame say
    // a fault once, and a frame at another time says it again.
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
    // Remembers the frame (gTime) in which a fault was last reported.
    class OncePerFrame {
    public:
        // True the first time in a frame.
        bool Take(float time);

    private:
        bool reported = false;
        float reportedAt = 0.0f;
    };

    // Transforms the values, derives the matrices and draws this drawable alone; false when its
    // children are not to be drawn either.
    bool DrawSelf(GlobalValues& values, int32_t passIndex, PrimitiveType primitive);
    void ApplyLocalTransform(GlobalValues& values) const;
    // The child at `index` (below the count) resolved; null when that is no drawable.
    std::shared_ptr<Drawable> ChildAt(size_t index) const;

    TypedSlot<MeshNode> mesh;
    TypedSlot<Material> material;
    ValueSlot<ValueType::Vec3> move;
    ValueSlot<ValueType::Vec3> rotate;
    ValueSlot<ValueType::Float> scale;
    TypedSlot<Drawable> children;
    ValueSlot<ValueType::Float> instances;
    OncePerFrame cycleReport;   // met again on its own path of children
    OncePerFrame depthReport;   // its children lay beyond kMaxDepth
    OncePerFrame visitsReport;  // its walk reached kMaxVisits
};
