#include "render/Drawable.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/Logger.h"
#include "gl/GpuMesh.h"
#include "graph/Evaluate.h"
#include "graph/NodeRegistry.h"
#include "math/Matrix.h"
#include "render/Material.h"
#include "render/MeshNode.h"
#include "shaders/GlobalValues.h"
#include "shaders/Pass.h"

namespace {

const SlotName meshName = MakeSlotName("Mesh");
const SlotName materialName = MakeSlotName("Material");
const SlotName moveName = MakeSlotName("Move");
const SlotName rotateName = MakeSlotName("Rotate");
const SlotName scaleName = MakeSlotName("Scale");
const SlotName childrenName = MakeSlotName("Children");
const SlotName instancesName = MakeSlotName("Instances");

LUMO_NODE_CLASS(Drawable, "Drawable");

// "Instances" truncated toward zero, without undefined behaviour for any float.
int32_t InstanceCount(float value) {
    if (!(value > 0.0f)) {
        return 0;  // NaN too
    }
    if (value >= static_cast<float>(Drawable::kMaxInstances)) {
        return Drawable::kMaxInstances;
    }
    return static_cast<int32_t>(value);
}

// One drawable on the path of a walk, with the values its children start from.
struct PathStep {
    Drawable* node;
    NodePtr keepAlive;  // null for the drawable the walk starts from, which its caller holds
    GlobalValues values;
    size_t nextChild = 0;
};

bool OnPath(const std::vector<PathStep>& path, const Drawable* node) {
    return std::any_of(path.begin(), path.end(),
                       [node](const PathStep& step) { return step.node == node; });
}

}  // namespace

bool Drawable::OncePerFrame::Take(float time) {
    if (reported && reportedAt == time) {
        return false;
    }
    reported = true;
    reportedAt = time;
    return true;
}

Drawable::Drawable()
    : mesh(this, meshName, kInputSlot),
      material(this, materialName, kInputSlot),
      move(this, moveName, kInputSlot, ValueRange{-100.0f, 100.0f}),
      rotate(this, rotateName, kInputSlot, ValueRange{-kPi, kPi}),
      scale(this, scaleName, kInputSlot),
      children(this, childrenName, SlotFlags::Multi | kInputSlot),
      instances(this, instancesName, kInputSlot) {
    // Only its own slots' changes: news from further up, passed on through each parent, would
    // cross the whole chain built so far for every child connected to a deep hierarchy. What
    // holds a drawable and reacts to more (a ghost of it) still hears it.
    HearOnly<Drawable>(Hearing::Value | Hearing::OwnConnections);
    instances.SetDefault(1.0f);
}

// The children are walked with an explicit stack that holds the path from this drawable down:
// a document may chain children as deep as it likes, or close a cycle.
void Drawable::Render(GlobalValues values, int32_t passIndex, PrimitiveType primitive) {
    const float frame = values.gTime;
    if (!DrawSelf(values, passIndex, primitive)) {
        return;
    }
    std::vector<PathStep> path;
    path.push_back(PathStep{this, nullptr, std::move(values)});
    int32_t visits = 1;
    while (!path.empty()) {
        PathStep& top = path.back();
        if (top.nextChild >= top.node->children.GetCount()) {
            path.pop_back();
            continue;
        }
        std::shared_ptr<Drawable> child = top.node->ChildAt(top.nextChild++);
        if (!child) {
            continue;
        }
        if (OnPath(path, child.get())) {
            if (child->cycleReport.Take(frame)) {
                Log(LogLevel::Error, LOG_PREFIX,
                    "Drawable \"%s\" is among its own children; it is not drawn again below "
                    "itself.",
                    DescribeNode(*child).c_str());
            }
            continue;
        }
        if (path.size() >= static_cast<size_t>(kMaxDepth)) {
            if (top.node->depthReport.Take(frame)) {
                Log(LogLevel::Error, LOG_PREFIX,
                    "The children of drawable \"%s\" lie deeper than %d levels; they are not "
                    "drawn.",
                    DescribeNode(*top.node).c_str(), kMaxDepth);
            }
            path.pop_back();
            continue;
        }
        if (visits >= kMaxVisits) {
            if (visitsReport.Take(frame)) {
                Log(LogLevel::Error, LOG_PREFIX,
                    "Drawable \"%s\" reaches more than %d drawables through its children; the "
                    "rest are not drawn.",
                    DescribeNode(*this).c_str(), kMaxVisits);
            }
            return;
        }
        ++visits;
        GlobalValues childValues = top.values;  // copied before the path grows
        if (child->DrawSelf(childValues, passIndex, PrimitiveType::Triangles) &&
            child->children.GetCount() > 0) {
            Drawable* node = child.get();
            path.push_back(PathStep{node, std::move(child), std::move(childValues)});
        }
    }
}

bool Drawable::DrawSelf(GlobalValues& values, int32_t passIndex, PrimitiveType primitive) {
    const std::shared_ptr<MeshNode> meshNode = mesh.GetTyped();
    const std::shared_ptr<Material> materialNode = material.GetTyped();
    const bool drawsItself = meshNode && materialNode;
    if (children.GetCount() == 0 && !drawsItself) {
        return false;
    }
    ApplyLocalTransform(values);
    values.gView = Multiply(values.gCamera, values.gWorld);
    values.gTransformation = Multiply(values.gProjection, values.gView);
    values.gSkylightTransformation =
        Multiply(values.gSkylightProjection, Multiply(values.gSkylightCamera, values.gWorld));
    if (!drawsItself) {
        return true;
    }
    Evaluate(meshNode);
    const GpuMesh* gpuMesh = meshNode->GetMesh();
    const std::shared_ptr<Pass> pass = materialNode->GetPass(passIndex);
    if (!pass) {
        return false;
    }
    Evaluate(pass);
    if (pass->HasProgram() && gpuMesh != nullptr) {
        pass->Apply(values);
        gpuMesh->Draw(pass->GetAttributes(), InstanceCount(*instances.Get()), primitive);
    }
    return true;
}

// Scale, then rotate about X, Y and Z in turn, then move; each only when it changes something.
void Drawable::ApplyLocalTransform(GlobalValues& values) const {
    const Vec3 moveBy = *move.Get();
    if (moveBy != Vec3{}) {
        values.gWorld = Multiply(values.gWorld, Translation(moveBy));
    }
    const Vec3 angles = *rotate.Get();
    if (angles != Vec3{}) {
        values.gWorld =
            Multiply(values.gWorld,
                     RotationFromQuaternion(QuaternionFromEuler(angles.x, angles.y, angles.z)));
    }
    const float power = *scale.Get();
    if (power != 0.0f) {
        const float factor = std::exp2(power);
        values.gWorld = Multiply(values.gWorld, Scaling(Vec3{factor, factor, factor}));
    }
}

std::shared_ptr<Drawable> Drawable::ChildAt(size_t index) const {
    const NodePtr& held = children.GetNodes()[index];
    return std::dynamic_pointer_cast<Drawable>(held->Resolve());
}

void Drawable::OnMessage(const NodeMessage& message) {
    if (message.type == MessageType::SlotConnectionChanged ||
        message.type == MessageType::ValueChanged) {
        PostMessage(MessageType::OutputChanged, nullptr, nullptr);
    }
}
