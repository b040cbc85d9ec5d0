#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graph/SceneTimeNode.h"
#include "graph/ValueNode.h"
#include "graph/ValueSlot.h"
#include "nodes/SplineFloatComponent.h"

// The curves of a float spline; the numbers are those documents use (through their names).
enum class SplineComponentType : int32_t {
    Base = 0,
    Noise = 1,
    BeatSpikeFrequency = 2,
    BeatSpikeIntensity = 3,
    BeatQuantizer = 4,
};

constexpr int32_t kSplineComponentCount = 5;

// The class's name in documents.
inline constexpr char kFloatSplineClassName[] = "Float Spline";

// A float animated over the scene time: a base curve plus optional noise (amplitude from the
// noise curve), beat spikes (period and height from two curves) and a quantized curve. The node
// owns a private Scene Time node on its unnamed "Time" slot; the scene that draws anything
// depending on the spline sets that node to the scene's current time.
class FloatSplineNode : public ValueNode<ValueType::Float> {
public:
    FloatSplineNode();
    ~FloatSplineNode() override;

    // Component arguments outside 0 to 4 and indices outside the points do nothing (AddPoint
    // then returns -1). Each call marks the node changed.
    int32_t AddPoint(SplineComponentType component, float time, float value);
    void SetAutotangent(SplineComponentType component, int32_t index, bool flag);
    void SetBreakpoint(SplineComponentType component, int32_t index, bool flag);
    void SetLinear(SplineComponentType component, int32_t index, bool flag);
    // The same as AddPoint for each point in turn followed by its three setters, in one sort
    // (SplineFloatComponent::AddPoints); marks the node changed once.
    void AddPoints(SplineComponentType component, const std::vector<SplinePoint>& added);

    // The whole node's value at time x, from the slots' current values.
    float ValueAt(float x);

    // A ghost's copy takes the curves, and follows the original's time source, so that it
    // animates like the original wherever a scene sets that time.
    void CloneFrom(const NodePtr& original) override;
    const float* GetValue() override;
    void Operate() override;
    void OnMessage(const NodeMessage& message) override;

    // Null for a component outside 0 to 4; makes the curve when it was never made.
    SplineFloatComponent* GetComponent(SplineComponentType component);
    const std::shared_ptr<SceneTimeNode>& GetSceneTime() const { return sceneTime; }

    ValueSlot<ValueType::Float>& NoiseEnabled() { return noiseEnabled; }
    ValueSlot<ValueType::Float>& NoiseVelocity() { return noiseVelocity; }
    ValueSlot<ValueType::Float>& BeatSpikeEnabled() { return beatSpikeEnabled; }
    ValueSlot<ValueType::Float>& BeatSpikeLength() { return beatSpikeLength; }
    ValueSlot<ValueType::Float>& BeatSpikeEasing() { return beatSpikeEasing; }
    ValueSlot<ValueType::Float>& QuantizerFreq() { return quantizerFreq; }
    ValueSlot<ValueType::Float>& Time() { return time; }

private:
    // Clears `clean` and tells the dependants, unless the node is already out of date.
    void MarkChanged();
    SplinePoint* FindPoint(SplineComponentType component, int32_t index);
    // The curve of `component` (one of the five) for reading; null when it was never made.
    SplineFloatComponent* FindCurve(SplineComponentType component);
    // The value of `component`'s curve at x: 0 for a curve never made, as for one without points.
    float CurveAt(SplineComponentType component, float x);
    float Noise(float x);
    float BeatSpike(float x);
    float Quantized(float x);

    ValueSlot<ValueType::Float> noiseEnabled;
    ValueSlot<ValueType::Float> noiseVelocity;
    ValueSlot<ValueType::Float> beatSpikeEnabled;
    ValueSlot<ValueType::Float> beatSpikeLength;
    ValueSlot<ValueType::Float> beatSpikeEasing;
    ValueSlot<ValueType::Float> quantizerFreq;
    std::shared_ptr<SceneTimeNode> sceneTime;
    ValueSlot<ValueType::Float> time;
    // Most splines animate only the base: the other curves are made when first written.
    SplineFloatComponent base;
    std::array<std::unique_ptr<SplineFloatComponent>, kSplineComponentCount - 1> others;
    float output = 0.0f;
};
