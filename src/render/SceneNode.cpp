#include "render/SceneNode.h"

#include <cmath>
#include <typeinfo>
#include <vector>

#include "gl/OpenGLAPI.h"
#include "graph/Evaluate.h"
#include "graph/GlobalTimeNode.h"
#include "graph/NodeRegistry.h"
#include "graph/SceneTimeNode.h"
#include "math/Matrix.h"
#include "nodes/CameraNode.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/RenderTargets.h"
#include "shaders/GlobalValues.h"

namespace {

const SlotName drawablesName = MakeSlotName("Drawables");
const SlotName cameraName = MakeSlotName("Camera");
const SlotName shadowMapSizeName = MakeSlotName("Shadow map size");
const SlotName skylightDirectionName = MakeSlotName("Skylight direction");
const SlotName skylightColorName = MakeSlotName("Skylight color");
const SlotName ambientFactorName = MakeSlotName("Ambient factor");
const SlotName shadowSpreadName = MakeSlotName("Shadow spread");
const SlotName sampleSpreadName = MakeSlotName("Sample spread");
const SlotName dofEnabledName = MakeSlotName("DOF enabled");
const SlotName dofFocusDistanceName = MakeSlotName("DOF focus distance");
const SlotName dofBlurName = MakeSlotName("DOF blur");
const SlotName sceneTimesName = MakeSlotName("");

LUMO_NODE_CLASS(SceneNode, "Scene");

// The shadow target has depth only; the colour is cleared all the same.
constexpr uint32_t kShadowClearColor = 0xFF00FF80u;
// Routing flags count as set above this.
constexpr float kFlagThreshold = 0.5f;
const Vec3 kUp{0.0f, 1.0f, 0.0f};

// The unit vector towards the sky light. A direction without a length (all zero, or not finite)
// has none: the light then shines straight down, as the solid stub lights such a surface.
Vec3 TowardsLight(const Vec3& direction) {
    const float length = Length(direction);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return kUp;
    }
    return Normalize(direction);
}

}  // namespace

SceneNode::SceneNode()
    : drawables(this, drawablesName, SlotFlags::Multi | kInputSlot),
      camera(this, cameraName, kInputSlot),
      shadowMapSize(this, shadowMapSizeName, kInputSlot, ValueRange{0.0f, 100.0f}),
      skylightDirection(this, skylightDirectionName, kInputSlot),
      skylightColor(this, skylightColorName, kInputSlot),
      ambientFactor(this, ambientFactorName, kInputSlot),
      shadowSpread(this, shadowSpreadName, kInputSlot, ValueRange{0.0f, 30.0f}),
      sampleSpread(this, sampleSpreadName, kInputSlot, ValueRange{0.0f, 20.0f}),
      dofEnabled(this, dofEnabledName, kInputSlot),
      dofFocusDistance(this, dofFocusDistanceName, kInputSlot, ValueRange{0.0f, 100.0f}),
      dofBlur(this, dofBlurName, kInputSlot, ValueRange{0.0f, 30.0f}),
      sceneTimes(this, sceneTimesName, SlotFlags::Multi),
      globalTime(std::make_shared<GlobalTimeNode>()) {
    // Its own slots' changes only. Whether the nodes it reaches changed is read from the graph's
    // shape when the time is set (RefreshSceneTimes): news of every connection further up would
    // otherwise cross every chain of drawables to the scene.
    HearOnly<SceneNode>(Hearing::Value | Hearing::OwnConnections);
    shadowMapSize.SetDefault(Vec3{30.0f, 30.0f, 50.0f});
    skylightDirection.SetDefault(Vec3{0.5f, 0.5f, 0.5f});
    skylightColor.SetDefault(Vec3{1.0f, 1.0f, 1.0f});
    ambientFactor.SetDefault(0.2f);
    shadowSpread.SetDefault(10.0f);
    sampleSpread.SetDefault(5.0f);
    dofFocusDistance.SetDefault(50.0f);
    dofBlur.SetDefault(10.0f);
}

SceneNode::~SceneNode() = default;

// The nodes collected are not kept: the list ends with the scene itself, which would then hold
// itself alive. The list is replaced only when it differs: replacing it changes the graph's
// shape, which every other scene would then take for a change of its own.
void SceneNode::Operate() {
    shapeSeen = Node::ShapeChanges();
    slotsSeen = Node::SlotChanges();
    const NodePtr self = weak_from_this().lock();
    if (!self) {
        sceneTimes.DisconnectAll(false);
        return;
    }
    std::vector<NodePtr> collected;
    CollectNodes(self, collected, true);
    std::vector<NodePtr> found;
    for (const NodePtr& node : collected) {
        const Node& candidate = *node;
        if (typeid(candidate) == typeid(SceneTimeNode)) {
            found.push_back(node);
        }
    }
    if (found == sceneTimes.GetNodes()) {
        return;
    }
    sceneTimes.DisconnectAll(false);
    for (const NodePtr& node : found) {
        sceneTimes.Connect(node);
    }
    shapeSeen = Node::ShapeChanges();
    slotsSeen = Node::SlotChanges();
}

void SceneNode::RefreshSceneTimes() {
    if (shapeSeen != Node::ShapeChanges() || slotsSeen != Node::SlotChanges()) {
        clean = false;
    }
    Evaluate(this);
}

void SceneNode::SetTime(float time) {
    RefreshSceneTimes();
    const std::vector<NodePtr> nodes = sceneTimes.GetNodes();
    for (const NodePtr& node : nodes) {
        static_cast<SceneTimeNode&>(*node).SetValue(time);
    }
}

void SceneNode::Render(RenderTargets& targets, GlobalValues& values) {
    const bool toScreen = values.gDirectToScreen > kFlagThreshold;
    const bool toSquare = values.gDirectToSquare > kFlagThreshold;
    const std::shared_ptr<CameraNode> view = camera.GetTyped();
    if (!view) {
        return;
    }
    DrawShadowPass(targets, values, *view);
    DrawImagePass(targets, values, *view, toScreen, toSquare);
    if (!toScreen && !toSquare) {
        values.gPPDofEnabled = *dofEnabled.Get();
        values.gPPDofFocusDistance = *dofFocusDistance.Get();
        values.gPPDofBlur = *dofBlur.Get();
    }
}

// From the sky light, with an orthographic box centred on the point the camera looks at.
void SceneNode::DrawShadowPass(RenderTargets& targets, GlobalValues& values,
                               const CameraNode& view) {
    targets.BindShadow(values);
    OpenGLAPI::Get().Clear(true, true, kShadowClearColor);
    const Vec3 box = *shadowMapSize.Get();
    const Vec3 direction = *skylightDirection.Get();
    const Matrix look = LookAt(-TowardsLight(direction), Vec3{}, kUp);
    values.gCamera = Multiply(look, Translation(-view.GetTarget()));
    values.gProjection = Orthographic(-box.x, -box.y, box.x, box.y, -box.z, box.z);
    values.gWorld = Identity();
    values.gSkylightProjection = values.gProjection;
    values.gSkylightCamera = values.gCamera;
    values.gSkylightDirection = direction;
    values.gSkylightColor = *skylightColor.Get();
    values.gSkylightAmbient = *ambientFactor.Get();
    values.gSkylightSpread = *shadowSpread.Get();
    values.gSkylightSampleSpread = *sampleSpread.Get();
    values.gTime = *globalTime->GetValue();
    DrawDrawables(values, Material::kShadowPass);
}

// The square target wins over the screen, and either over the main target.
void SceneNode::DrawImagePass(RenderTargets& targets, GlobalValues& values, CameraNode& view,
                              bool toScreen, bool toSquare) {
    if (toSquare) {
        targets.BindSquare(values);
    } else if (toScreen) {
        targets.BindScreen(values);
    } else {
        targets.BindMain(values);
    }
    view.SetupView(values);
    values.gSkylightTexture = targets.ShadowDepth();
    DrawDrawables(values, Material::kSolidPass);
}

void SceneNode::DrawDrawables(const GlobalValues& values, int32_t passIndex) {
    const std::vector<NodePtr> held = drawables.GetNodes();
    for (const NodePtr& node : held) {
        if (const auto drawable = std::dynamic_pointer_cast<Drawable>(node->Resolve())) {
            drawable->Render(values, passIndex, PrimitiveType::Triangles);
        }
    }
}

void SceneNode::OnMessage(const NodeMessage& message) {
    switch (message.type) {
        case MessageType::SlotConnectionChanged:
        case MessageType::ValueChanged:
            PostMessage(MessageType::OutputChanged, nullptr, nullptr);
            break;
        case MessageType::SceneTimeChanged:
            TakeSceneTime(message.sender);
            break;
        default:
            break;
    }
}

void SceneNode::TakeSceneTime(const NodePtr& sender) {
    auto* source = dynamic_cast<ValueNode<ValueType::Float>*>(sender.get());
    if (source == nullptr) {
        return;
    }
    sceneTime = *source->GetValue();
    const std::vector<NodePtr> nodes = sceneTimes.GetNodes();
    for (const NodePtr& node : nodes) {
        if (node != sender) {
            static_cast<SceneTimeNode&>(*node).SetValue(sceneTime);
        }
    }
    NotifyDependants(MessageType::SceneTimeChanged);
}
