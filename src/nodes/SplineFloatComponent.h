#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One control point of a curve.
struct SplinePoint {
    float time = 0.0f;
    float value = 0.0f;
    float tangentIn = 0.0f;   // slope of the segment that ends here
    float tangentOut = 0.0f;  // slope of the segment that starts here
    bool linear = false;      // the segment that starts here is a straight line
    bool autotangent = true;  // the tangents follow the neighbours
    bool breakpoint = false;  // stored only; evaluation does not read it
};

// A curve over time.
class SplineComponent {
public:
    virtual ~SplineComponent() = default;
    virtual void RecomputeTangent(int32_t index) = 0;
};

// A float curve: control points in non-decreasing time order (equal times in insertion order),
// cubic Hermite segments unless a segment is linear. All arithmetic is in 32-bit floats.
class SplineFloatComponent : public SplineComponent {
public:
    // Inserts after every point whose time is less than or equal to `time`; the new point takes
    // the linear flag of the one before it. Returns its index.
    int32_t AddPoint(float time, float value);
    // Does what inserting each of `added` in turn with AddPoint and then setting its three flags
    // does, in one sort: a point whose flags say autotangent ends with the tangent its final
    // neighbours give, any other point with the one its neighbours gave when it came.
    void AddPoints(const std::vector<SplinePoint>& added);
    // Both tangents of an autotangent point from its neighbours; the end points get 0.
    void RecomputeTangent(int32_t index) override;
    float ValueAt(float x);

    int32_t GetPointCount() const { return static_cast<int32_t>(points.size()); }
    // Valid for 0 <= index < GetPointCount().
    SplinePoint& GetPoint(int32_t index) { return points[static_cast<size_t>(index)]; }

private:
    // The tangent of a point between `before` and `after` (either may be null at an end).
    static float AutoTangent(const SplinePoint* before, const SplinePoint* after);
    // AddPoints for points that all come at or after the last one there, in time order.
    bool ComeInTimeOrder(const std::vector<SplinePoint>& added) const;
    void AppendInTimeOrder(const std::vector<SplinePoint>& added);
    // AddPoints for any order: one stable sort of the points there and the added ones.
    void MergeByTime(const std::vector<SplinePoint>& added);
    // Finds the segment containing x, starting from the cached one: evaluation at slowly
    // advancing times costs a step or two.
    int32_t FindSegment(float x);

    std::vector<SplinePoint> points;
    int32_t cachedSegment = -1;  // the left end of the segment used by the last evaluation
};
