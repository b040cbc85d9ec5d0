/*
 * Turns the values on its input slots into the matrices a scene draws with. SetupView reads the
 * slots afresh on each call and writes the world, projection and camera matrices into the shared
 * GlobalValues, which must already hold the render target's size. The camera matrix comes in two
 * steps: an orbit around the target, then, if the shake is above zero, a small extra turn from
 * ShakeAngles. In the other direction, OnMessage tells the dependants when a slot has changed.
 */
#include "nodes/CameraNode.h"

#include <cmath>

#include "graph/NodeRegistry.h"
#include "math/Matrix.h"
#include "shaders/GlobalValues.h"

namespace {

const SlotName fieldOfViewName = MakeSlotName("Field of view");
const SlotName farZName = MakeSlotName("Far Z");
const SlotName nearZName = MakeSlotName("Near Z");
const SlotName distanceName = MakeSlotName("Distance");
const SlotName targetName = MakeSlotName("Target");
const SlotName orientationName = MakeSlotName("Orientation");
const SlotName shakeName = MakeSlotName("Shake");
const SlotName shakeTimeName = MakeSlotName("ShakeTime");
const SlotName shakeSpeedName = MakeSlotName("ShakeSpeed");

LUMO_NODE_CLASS(CameraNode, "Camera");

constexpr ValueRange kUnitRange{0.0f, 1.0f};
constexpr ValueRange kDistanceRange{0.0f, 150.0f};
constexpr ValueRange kAngleRange{-kPi, kPi};

const Vec3 kXAxis{1, 0, 0};
const Vec3 kYAxis{0, 1, 0};
const Vec3 kZAxis{0, 0, 1};

// The three tilt angles of the shake at time `a`: sums of sines whose frequencies share no
// period, so the motion never visibly repeats. Each is at most about 3 * `strength`.
Vec3 ShakeAngles(float a, float strength) {
    return Vec3{
        (std::cos(2.53f * a) + std::sin(a) + std::sin(3.91f * a + 0.3f)) * strength,
        (std::sin(0.87f * a) + std::cos(2.23f * a) + std::cos(3.71f * a + 0.8f)) * strength,
        (std::sin(0.67f * a) + std::cos(2.43f * a) + std::cos(3.81f * a + 0.5f)) * strength};
}

}  // namespace

CameraNode::CameraNode()
    : fieldOfView(this, fieldOfViewName, kInputSlot, kUnitRange),
      farZ(this, farZName, kInputSlot, kUnitRange),
      nearZ(this, nearZName, kInputSlot, kUnitRange),
      distance(this, distanceName, kInputSlot, kDistanceRange),
      target(this, targetName, kInputSlot, kDistanceRange),
      orientation(this, orientationName, kInputSlot, kAngleRange),
      shake(this, shakeName, kInputSlot, kUnitRange),
      shakeTime(this, shakeTimeName, kInputSlot, kUnitRange),
      shakeSpeed(this, shakeSpeedName, kInputSlot, kUnitRange) {
    fieldOfView.SetDefault(1.0471976f);  // 60 degrees
    farZ.SetDefault(1000.0f);
    nearZ.SetDefault(1.0f);
    distance.SetDefault(50.0f);
}

void CameraNode::SetupView(GlobalValues& values) {
    const float aspect = values.gRenderTargetSize.x / values.gRenderTargetSize.y;
    values.gWorld = Identity();
    values.gProjection = Perspective(*fieldOfView.Get(), *farZ.Get(), *nearZ.Get(), aspect);

    const Vec3 angles = *orientation.Get();
    // Reads right to left: the target moves to the origin, the turns about y and then x leave it
    // there, and the last step pushes it along negative z. With a distance of 50 the target ends
    // at (0, 0, -50) for every orientation.
    const Matrix orbit = Multiply(
        Multiply(Translation(Vec3{0, 0, -*distance.Get()}), RotationAxisAngle(angles.x, kXAxis)),
        RotationAxisAngle(angles.y, kYAxis));
    values.gCamera = Multiply(orbit, Translation(-*target.Get()));

    const float strength = *shake.Get() * 0.1f;
    // At zero or below, ShakeTime and ShakeSpeed are not even read. A shake of 1 gives a strength
    // of 0.1, so each tilt stays within about 0.3 radians.
    if (strength > 0.0f) {
        const Vec3 tilt = ShakeAngles(*shakeTime.Get() * *shakeSpeed.Get(), strength);
        const Matrix turn =
            Multiply(Multiply(RotationAxisAngle(tilt.x, kXAxis), RotationAxisAngle(tilt.y, kYAxis)),
                     RotationAxisAngle(tilt.z, kZAxis));
        // On the left, the turn acts after the orbit, in the camera's own space: the view tilts
        // while the eye stays where it was.
        values.gCamera = Multiply(turn, values.gCamera);
    }
}

Vec3 CameraNode::GetTarget() const {
    return *target.Get();
}

void CameraNode::OnMessage(const NodeMessage& message) {
    if (message.type == MessageType::SlotConnectionChanged ||
        message.type == MessageType::ValueChanged) {
        NotifyDependants(MessageType::OutputChanged);
    }
}
