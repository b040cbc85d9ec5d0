#pragma once

#include <cstdint>

#include "graph/Node.h"
#include "graph/TypedSlot.h"
#include "graph/ValueSlot.h"

class RenderTargets;
class SceneNode;
struct GlobalValues;

// Instantiated with the clip, where the scene is known.
extern template class TypedSlot<SceneNode>;

// One scene shown during a window of beats on one of the movie's eight tracks, with how the
// frame buffers are prepared before it draws. Flags count as set at 0.5 or more.
class ClipNode : public Node {
public:
    static constexpr int32_t kTrackCount = 8;

    ClipNode();

    // Copy to the secondary target, clear, then the scene at `sceneTime` (beats from the start).
    // A clip without a scene still copies and clears.
    void Render(RenderTargets& targets, GlobalValues& values, float sceneTime);

    float GetStartTime() const;
    float GetLength() const;
    // "Track" truncated toward zero and clamped to 0..7; NaN gives 0.
    int32_t GetTrack() const;
    bool IsAfterPostprocess() const;
    // Whether `time` lies in the clip's window: start <= time < start + length.
    bool Contains(float time) const;

    // Passes ValueChanged and SceneTimeChanged on to the movie.
    void OnMessage(const NodeMessage& message) override;

    TypedSlot<SceneNode>& Scene() { return scene; }
    ValueSlot<ValueType::Float>& StartTime() { return startTime; }
    ValueSlot<ValueType::Float>& ClipLength() { return clipLength; }
    ValueSlot<ValueType::Float>& Track() { return track; }
    ValueSlot<ValueType::Float>& ClearColorBuffer() { return clearColorBuffer; }
    ValueSlot<ValueType::Float>& ClearDepthBuffer() { return clearDepthBuffer; }
    ValueSlot<ValueType::Float>& CopyToSecondaryBuffer() { return copyToSecondaryBuffer; }
    ValueSlot<ValueType::Float>& AfterPostprocess() { return afterPostprocess; }
    ValueSlot<ValueType::Float>& TargetSquareBuffer() { return targetSquareBuffer; }

private:
    void CopyToSecondary(RenderTargets& targets) const;
    void ClearTarget(RenderTargets& targets, GlobalValues& values) const;

    // Declared in slot order: members are built, and slots registered, in this order.
    TypedSlot<SceneNode> scene;
    ValueSlot<ValueType::Float> startTime;
    ValueSlot<ValueType::Float> clipLength;
    ValueSlot<ValueType::Float> track;
    ValueSlot<ValueType::Float> clearColorBuffer;
    ValueSlot<ValueType::Float> clearDepthBuffer;
    ValueSlot<ValueType::Float> copyToSecondaryBuffer;
    ValueSlot<ValueType::Float> targetSquareBuffer;
    ValueSlot<ValueType::Float> afterPostprocess;
};
