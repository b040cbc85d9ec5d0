#pragma once

#include <cstdint>
#include <memory>

#include "graph/Node.h"
#include "graph/TypedSlot.h"
#include "graph/ValueSlot.h"

class CameraNode;
class Drawable;
class GlobalTimeNode;
class RenderTargets;
struct GlobalValues;

// What a clip shows: drawables seen through a camera, lit by one sky light with a shadow map,
// with the depth-of-field settings the frame's post-processing reads. Animation inside a scene
// runs in scene time: SetTime hands the clip-relative time to every "Scene Time" node the scene
// reaches, while gTime carries the global beat time from the scene's own Global Time node.
class SceneNode : public Node {
public:
    SceneNode();
    ~SceneNode() override;

    // Re-collects the Scene Time nodes the scene reaches through listed slots.
    void Operate() override;
    void OnMessage(const NodeMessage& message) override;

    // Evaluates the scene (re-collecting its Scene Time nodes when the graph's shape moved since
    // they were collected), then sets `time` on them.
    void SetTime(float time);
    // The shadow pass into the shadow target, then the image pass from the camera into the square,
    // screen or main target as gDirectToSquare and gDirectToScreen say. Nothing without a camera.
    void Render(RenderTargets& targets, GlobalValues& values);
    float GetTime() const { return sceneTime; }

    TypedSlot<Drawable>& Drawables() { return drawables; }
    TypedSlot<CameraNode>& Camera() { return camera; }
    ValueSlot<ValueType::Vec3>& ShadowMapSize() { return shadowMapSize; }
    ValueSlot<ValueType::Vec3>& SkylightDirection() { return skylightDirection; }
    ValueSlot<ValueType::Vec3>& SkylightColor() { return skylightColor; }
    ValueSlot<ValueType::Float>& AmbientFactor() { return ambientFactor; }
    ValueSlot<ValueType::Float>& ShadowSpread() { return shadowSpread; }
    ValueSlot<ValueType::Float>& SampleSpread() { return sampleSpread; }
    ValueSlot<ValueType::Float>& DofEnabled() { return dofEnabled; }
    ValueSlot<ValueType::Float>& DofFocusDistance() { return dofFocusDistance; }
    ValueSlot<ValueType::Float>& DofBlur() { return dofBlur; }

private:
    TypedSlot<Drawable> drawables;
    TypedSlot<CameraNode> camera;
    ValueSlot<ValueType::Vec3> shadowMapSize;
    ValueSlot<ValueType::Vec3> skylightDirection;
    ValueSlot<ValueType::Vec3> skylightColor;
    ValueSlot<ValueType::Float> ambientFactor;
    ValueSlot<ValueType::Float> shadowSpread;
    ValueSlot<ValueType::Float> sampleSpread;
    ValueSlot<ValueType::Float> dofEnabled;
    ValueSlot<ValueType::Float> dofFocusDistance;
    ValueSlot<ValueType::Float> dofBlur;
    // Brings the list of Scene Time nodes up to date.
    void RefreshSceneTimes();

    float sceneTime = 0.0f;
    // Node::ShapeChanges and SlotChanges when the Scene Time nodes were last collected.
    uint64_t shapeSeen = 0;
    uint64_t slotsSeen = 0;
    // The Scene Time nodes found by the last Operate, in the order found. Not a dependency and
    // not named: the scene only writes them.
    Slot sceneTimes;
    // Follows the frame clock; its value becomes gTime.
    std::shared_ptr<GlobalTimeNode> globalTime;

    void DrawShadowPass(RenderTargets& targets, GlobalValues& values, const CameraNode& view);
    void DrawImagePass(RenderTargets& targets, GlobalValues& values, CameraNode& view,
                       bool toScreen, bool toSquare);
    // Each drawable of "Drawables", in connection order.
    void DrawDrawables(const GlobalValues& values, int32_t passIndex);
    // The value of `sender` to every other Scene Time node, and on to the dependants.
    void TakeSceneTime(const NodePtr& sender);
};
