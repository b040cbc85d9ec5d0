#pragma once

#include "graph/Node.h"
#include "graph/ValueSlot.h"

struct GlobalValues;

// An orbiting perspective camera: it looks at "Target" from "Distance", turned by the x and y of
// "Orientation", and can shake. It keeps no state besides its slots and computes its matrices
// each time a scene asks (SetupView); every parameter can be animated by what is connected.
class CameraNode : public Node {
public:
    CameraNode();

    // Writes gWorld (identity), gProjection and gCamera. The aspect ratio comes from
    // gRenderTargetSize, so call it after the scene's target is bound. Reading the slots
    // evaluates what is connected to them.
    void SetupView(GlobalValues& values);

    // The point looked at; the scene centres its shadow box on it.
    Vec3 GetTarget() const;

    // Changes of any parameter reach the camera's dependants as OutputChanged.
    void OnMessage(const NodeMessage& message) override;

    ValueSlot<ValueType::Float>& FieldOfView() { return fieldOfView; }
    ValueSlot<ValueType::Float>& FarZ() { return farZ; }
    ValueSlot<ValueType::Float>& NearZ() { return nearZ; }
    ValueSlot<ValueType::Float>& Distance() { return distance; }
    ValueSlot<ValueType::Vec3>& Target() { return target; }
    ValueSlot<ValueType::Vec3>& Orientation() { return orientation; }
    ValueSlot<ValueType::Float>& Shake() { return shake; }
    ValueSlot<ValueType::Float>& ShakeTime() { return shakeTime; }
    ValueSlot<ValueType::Float>& ShakeSpeed() { return shakeSpeed; }

private:
    ValueSlot<ValueType::Float> fieldOfView;
    ValueSlot<ValueType::Float> farZ;
    ValueSlot<ValueType::Float> nearZ;
    ValueSlot<ValueType::Float> distance;
    ValueSlot<ValueType::Vec3> target;
    ValueSlot<ValueType::Vec3> orientation;
    ValueSlot<ValueType::Float> shake;
    ValueSlot<ValueType::Float> shakeTime;
    ValueSlot<ValueType::Float> shakeSpeed;
};
