#include "timeline/ClipNode.h"

#include "gl/OpenGLAPI.h"
#include "graph/NodeRegistry.h"
#include "render/RenderTargets.h"
#include "render/SceneNode.h"
#include "shaders/GlobalValues.h"

template class TypedSlot<SceneNode>;

namespace {

const SlotName sceneName = MakeSlotName("scene");
const SlotName startTimeName = MakeSlotName("Start time");
const SlotName clipLengthName = MakeSlotName("Clip Length");
const SlotName trackName = MakeSlotName("Track");
const SlotName clearColorName = MakeSlotName("Clear color buffer");
const SlotName clearDepthName = MakeSlotName("Clear depth buffer");
const SlotName copyToSecondaryName = MakeSlotName("Copy to secondary buffer");
const SlotName targetSquareName = MakeSlotName("Target square buffer");
const SlotName afterPostprocessName = MakeSlotName("After postprocess");

LUMO_NODE_CLASS(ClipNode, "Clip");

bool IsSet(const ValueSlot<ValueType::Float>& flag) {
    return *flag.Get() >= 0.5f;
}

}  // namespace

ClipNode::ClipNode()
    : scene(this, sceneName, kInputSlot),
      startTime(this, startTimeName, kInputSlot),
      clipLength(this, clipLengthName, kInputSlot),
      track(this, trackName, kInputSlot),
      clearColorBuffer(this, clearColorName, kInputSlot),
      clearDepthBuffer(this, clearDepthName, kInputSlot),
      copyToSecondaryBuffer(this, copyToSecondaryName, kInputSlot),
      targetSquareBuffer(this, targetSquareName, kInputSlot),
      afterPostprocess(this, afterPostprocessName, kInputSlot) {
    // Values, to pass on; SceneTimeChanged is always delivered. News of connections upstream
    // means nothing to the movie (it sees them in the graph's shape) and would otherwise travel
    // down every chain of drawables to it.
    HearOnly<ClipNode>(Hearing::Value);
}

void ClipNode::Render(RenderTargets& targets, GlobalValues& values, float sceneTime) {
    if (IsSet(copyToSecondaryBuffer)) {
        CopyToSecondary(targets);
    }
    if (IsSet(clearColorBuffer) || IsSet(clearDepthBuffer)) {
        ClearTarget(targets, values);
    }
    if (std::shared_ptr<SceneNode> shown = scene.GetTyped()) {
        shown->SetTime(sceneTime);
        shown->Render(targets, values);
    }
}

// The whole main target, whatever target was bound last: both targets have the stored size.
void ClipNode::CopyToSecondary(RenderTargets& targets) const {
    const Vec2 size = targets.GetSize();
    const auto width = static_cast<int32_t>(size.x);
    const auto height = static_cast<int32_t>(size.y);
    OpenGLAPI& gl = OpenGLAPI::Get();
    gl.BlitFrameBuffer(targets.MainFramebuffer(), targets.SecondaryFramebuffer(), 0, 0, width,
                       height, 0, 0, width, height);
    // The blit bound both framebuffers behind the cache's back; these two binds leave the main
    // target bound for drawing and the cache right.
    gl.BindFrameBuffer(targets.SecondaryFramebuffer());
    gl.BindFrameBuffer(targets.MainFramebuffer());
}

void ClipNode::ClearTarget(RenderTargets& targets, GlobalValues& values) const {
    const bool toSquare = IsSet(targetSquareBuffer);
    // As a flag, so that the scene, which tests it against 0.5 itself, draws where this clip
    // cleared.
    values.gDirectToSquare = toSquare ? 1.0f : 0.0f;
    if (toSquare) {
        targets.BindSquare(values);
    } else if (values.gDirectToScreen >= 0.5f) {
        targets.BindScreen(values);
    } else {
        targets.BindMain(values);
    }
    OpenGLAPI::Get().Clear(IsSet(clearColorBuffer), IsSet(clearDepthBuffer), 0);
}

float ClipNode::GetStartTime() const {
    return *startTime.Get();
}

float ClipNode::GetLength() const {
    return *clipLength.Get();
}

int32_t ClipNode::GetTrack() const {
    const float value = *track.Get();
    // Written so that NaN fails the first test: no conversion of a value outside 0..7.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= static_cast<float>(kTrackCount - 1)) {
        return kTrackCount - 1;
    }
    return static_cast<int32_t>(value);
}

bool ClipNode::IsAfterPostprocess() const {
    return IsSet(afterPostprocess);
}

bool ClipNode::Contains(float time) const {
    const float start = GetStartTime();
    return start <= time && time < start + GetLength();
}

void ClipNode::OnMessage(const NodeMessage& message) {
    if (message.type == MessageType::ValueChanged ||
        message.type == MessageType::SceneTimeChanged) {
        NotifyDependants(message.type);
    }
}
