/*
 * Evaluates a float over time as the sum of a base curve and three optional terms, and lets
 * callers edit the curves behind them. A read goes from GetValue through Evaluate to Operate,
 * which takes the time from the "Time" slot and stores the sum from ValueAt in `output`. Edits and
 * incoming ValueChanged messages meet in MarkChanged, which notifies the dependants only if the
 * node was up to date. The base curve is part of the node, while GetComponent makes the other four
 * on demand.
 */
#include "nodes/FloatSplineNode.h"

#include <cmath>

#include "graph/Evaluate.h"
#include "graph/NodeRegistry.h"

namespace {

constexpr float kEpsilon = 0.0001f;

const SlotName noiseEnabledName = MakeSlotName("Noise enabled");
const SlotName noiseVelocityName = MakeSlotName("Noise velocity");
const SlotName beatSpikeEnabledName = MakeSlotName("Beat spike enabled");
const SlotName beatSpikeLengthName = MakeSlotName("Beat spike length");
const SlotName beatSpikeEasingName = MakeSlotName("Beat spike easing");
const SlotName quantizerFreqName = MakeSlotName("Quantizer freq");
const SlotName timeName = MakeSlotName("Time");

LUMO_NODE_CLASS(FloatSplineNode, kFloatSplineClassName);

// Guards the array access: a number such as -1 or 5 cast to the enum must be stopped before it
// becomes an index.
bool IsCurve(SplineComponentType component) {
    const auto number = static_cast<int32_t>(component);
    return number >= 0 && number < kSplineComponentCount;
}

}  // namespace

FloatSplineNode::FloatSplineNode()
    : noiseEnabled(this, noiseEnabledName, kInputSlot),
      noiseVelocity(this, noiseVelocityName, kInputSlot, ValueRange{0.0f, 30.0f}),
      beatSpikeEnabled(this, beatSpikeEnabledName, kInputSlot),
      beatSpikeLength(this, beatSpikeLengthName, kInputSlot),
      beatSpikeEasing(this, beatSpikeEasingName, kInputSlot),
      quantizerFreq(this, quantizerFreqName, kInputSlot),
      sceneTime(std::make_shared<SceneTimeNode>()),
      // Listed only, so that the scene finds the time node through it.
      time(this, timeName, SlotFlags::None) {
    HearOnly<FloatSplineNode>(Hearing::ValueAsInvalidation | Hearing::OwnConnections);
    time.Connect(sceneTime);
    noiseVelocity.SetDefault(20.0f);
    beatSpikeLength.SetDefault(0.5f);
    beatSpikeEasing.SetDefault(1.0f);
}

FloatSplineNode::~FloatSplineNode() {
    // The scene may still list the time node: make every slot let go of it.
    sceneTime->DisconnectDependants();
}

SplineFloatComponent* FloatSplineNode::GetComponent(SplineComponentType component) {
    if (!IsCurve(component)) {
        return nullptr;
    }
    const auto index = static_cast<size_t>(component);
    if (index == 0) {
        return &base;
    }
    // The base has no entry in `others`, so the numbers shift down by one: Noise (1) is entry 0
    // and BeatQuantizer (4) is entry 3.
    std::unique_ptr<SplineFloatComponent>& curve = others[index - 1];
    if (!curve) {
        curve = std::make_unique<SplineFloatComponent>();
    }
    return curve.get();
}

// Does not check `component`: callers pass a named one or test IsCurve first. It never makes a
// curve, so evaluation does not allocate any.
SplineFloatComponent* FloatSplineNode::FindCurve(SplineComponentType component) {
    const auto index = static_cast<size_t>(component);
    return index == 0 ? &base : others[index - 1].get();
}

float FloatSplineNode::CurveAt(SplineComponentType component, float x) {
    SplineFloatComponent* curve = FindCurve(component);
    return curve ? curve->ValueAt(x) : 0.0f;
}

SplinePoint* FloatSplineNode::FindPoint(SplineComponentType component, int32_t index) {
    if (!IsCurve(component)) {
        return nullptr;
    }
    SplineFloatComponent* curve = FindCurve(component);
    if (curve == nullptr || index < 0 || index >= curve->GetPointCount()) {
        return nullptr;
    }
    return &curve->GetPoint(index);
}

int32_t FloatSplineNode::AddPoint(SplineComponentType component, float time, float value) {
    SplineFloatComponent* curve = GetComponent(component);
    if (curve == nullptr) {
        return -1;
    }
    const int32_t index = curve->AddPoint(time, value);
    MarkChanged();
    return index;
}

void FloatSplineNode::AddPoints(SplineComponentType component,
                                const std::vector<SplinePoint>& added) {
    // Tested before GetComponent, which would otherwise make an empty curve for nothing. With the
    // component known to be valid, its result is never null.
    if (added.empty() || !IsCurve(component)) {
        return;
    }
    SplineFloatComponent* curve = GetComponent(component);
    curve->AddPoints(added);
    MarkChanged();  // once is all: only the first change finds the node up to date
}

void FloatSplineNode::SetAutotangent(SplineComponentType component, int32_t index, bool flag) {
    if (SplinePoint* point = FindPoint(component, index)) {
        point->autotangent = flag;
        // Turning the flag on replaces both tangents at once; turning it off leaves the last ones
        // in place, since RecomputeTangent skips such points.
        FindCurve(component)->RecomputeTangent(index);
        MarkChanged();
    }
}

void FloatSplineNode::SetBreakpoint(SplineComponentType component, int32_t index, bool flag) {
    if (SplinePoint* point = FindPoint(component, index)) {
        point->breakpoint = flag;
        FindCurve(component)->RecomputeTangent(index);
        MarkChanged();
    }
}

void FloatSplineNode::SetLinear(SplineComponentType component, int32_t index, bool flag) {
    if (SplinePoint* point = FindPoint(component, index)) {
        point->linear = flag;
        MarkChanged();
    }
}

float FloatSplineNode::Noise(float x) {
    if (*noiseEnabled.Get() < 0.5f) {
        return 0.0f;
    }
    const float a = x * *noiseVelocity.Get();
    // The three waves together stay within 3, so the factor 0.33 keeps the noise within about the
    // size of this curve's value.
    const float amplitude = CurveAt(SplineComponentType::Noise, x);
    return amplitude * 0.33f *
           (std::sin(0.67f * a) + std::cos(2.43f * a) + std::cos(3.81f * a + 0.5f));
}

float FloatSplineNode::BeatSpike(float x) {
    if (*beatSpikeEnabled.Get() < 0.5f) {
        return 0.0f;
    }
    const float period = CurveAt(SplineComponentType::BeatSpikeFrequency, x);
    const float length = *beatSpikeLength.Get();
    // Both are divisors below. A period curve that was never made reads as 0, so it ends here too,
    // with no spike.
    if (period < kEpsilon || length < kEpsilon) {
        return 0.0f;
    }
    // Time since the last beat, with beats counted from time 0. With period 2, length 0.5 and
    // easing 1, x = 4.25 gives phase 0.25, and 1 - 0.25 / 0.5 leaves half the intensity.
    const float phase = x - std::floor(x / period) * period;
    if (phase > length) {
        return 0.0f;
    }
    const float easing = *beatSpikeEasing.Get();
    return std::pow(1.0f - phase / length, easing) *
           CurveAt(SplineComponentType::BeatSpikeIntensity, x);
}

float FloatSplineNode::Quantized(float x) {
    const float step = *quantizerFreq.Get();
    if (step < kEpsilon) {
        return 0.0f;
    }
    // The slot's value is used as the length of a step in time: with 0.5, x = 1.3 reads the curve
    // at 1.0, and that value holds until 1.5.
    return CurveAt(SplineComponentType::BeatQuantizer, std::floor(x / step) * step);
}

float FloatSplineNode::ValueAt(float x) {
    const float noise = Noise(x);
    const float spike = BeatSpike(x);
    const float quantized = Quantized(x);
    return CurveAt(SplineComponentType::Base, x) + noise + spike + quantized;
}

void FloatSplineNode::CloneFrom(const NodePtr& original) {
    auto* spline = dynamic_cast<FloatSplineNode*>(original.get());
    if (spline == nullptr || spline == this) {
        return;
    }
    base = spline->base;
    for (size_t i = 0; i < others.size(); ++i) {
        const std::unique_ptr<SplineFloatComponent>& curve = spline->others[i];
        // Copies the curve itself, so later edits to one node do not reach the other. A curve the
        // original lacks is dropped here too.
        others[i] = curve ? std::make_unique<SplineFloatComponent>(*curve) : nullptr;
    }
    // `sceneTime` still holds this copy's own node, so GetSceneTime does not return the source
    // followed from here on.
    time.Connect(spline->time.GetDirectNode());
    MarkChanged();
}

const float* FloatSplineNode::GetValue() {
    Evaluate(this);
    return &output;
}

void FloatSplineNode::Operate() {
    output = ValueAt(*time.Get());
}

void FloatSplineNode::OnMessage(const NodeMessage& message) {
    if (message.type == MessageType::ValueChanged) {
        MarkChanged();
    }
}

void FloatSplineNode::MarkChanged() {
    if (clean) {
        clean = false;
        NotifyDependants(MessageType::ValueChanged);
    }
}
