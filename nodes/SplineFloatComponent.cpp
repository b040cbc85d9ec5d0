/*
 * Stores a curve as points in order of time and evaluates it at any position. AddPoint inserts in
 * order and refreshes the automatic tangents around the new point; ValueAt asks FindSegment for
 * the segment, then holds an end value, blends linearly or follows a cubic. FindSegment remembers
 * its last result, so evaluating changes the object.
 */
#include "nodes/SplineFloatComponent.h"

namespace {

constexpr float kEpsilon = 0.0001f;

}  // namespace

int32_t SplineFloatComponent::AddPoint(float time, float value) {
    int32_t index = 0;
    // A point goes after those of equal time: adding time 2 to times 1, 2, 3 gives index 2.
    while (index < GetPointCount() && points[static_cast<size_t>(index)].time <= time) {
        ++index;
    }
    SplinePoint point;
    point.time = time;
    point.value = value;
    point.linear = index > 0 && points[static_cast<size_t>(index - 1)].linear;
    points.insert(points.begin() + index, point);
    // The neighbours' slopes depend on the new point too; RecomputeTangent ignores an index
    // outside the curve.
    RecomputeTangent(index - 1);
    RecomputeTangent(index);
    RecomputeTangent(index + 1);
    return index;
}

void SplineFloatComponent::RecomputeTangent(int32_t index) {
    const int32_t count = GetPointCount();
    if (index < 0 || index >= count || !GetPoint(index).autotangent) {
        return;
    }
    // End points keep slope 0. Between neighbours (0, 0) and (2, 4) the slope is 4 / 2 = 2.
    float slope = 0.0f;
    if (index > 0 && index < count - 1) {
        const SplinePoint& before = GetPoint(index - 1);
        const SplinePoint& after = GetPoint(index + 1);
        slope = after.value - before.value;
        const float span = after.time - before.time;
        if (span > kEpsilon) {
            slope /= span;
        }
    }
    GetPoint(index).tangentIn = slope;
    GetPoint(index).tangentOut = slope;
}

// Walks from the last segment found, so nearby positions take few steps. With times 0, 1, 3, x = 1
// gives 1, x = 5 gives 2 and x = -1 gives -1.
int32_t SplineFloatComponent::FindSegment(float x) {
    const int32_t count = GetPointCount();
    int32_t i = cachedSegment < count ? cachedSegment : -1;
    while (i < count - 1 && x >= GetPoint(i + 1).time) {
        ++i;
    }
    while (i >= 0 && x < GetPoint(i).time) {
        --i;
    }
    cachedSegment = i;
    return i;
}

float SplineFloatComponent::ValueAt(float x) {
    const int32_t count = GetPointCount();
    const int32_t i = FindSegment(x);
    if (i < 0) {
        return count > 0 ? GetPoint(0).value : 0.0f;  // before the first point, or no points
    }
    if (i == count - 1) {
        return GetPoint(i).value;  // at or after the last point
    }
    const SplinePoint& left = GetPoint(i);
    const SplinePoint& right = GetPoint(i + 1);
    const float t0 = left.time;
    const float y0 = left.value;
    const float t1 = right.time;
    const float y1 = right.value;
    const float d = t1 - t0;
    if (left.linear) {
        if (d <= kEpsilon) {
            return y0;
        }
        return ((x - t0) * y1 + (t1 - x) * y0) / d;
    }
    // FindSegment has ensured t0 <= x < t1, so d is above zero.
    const float s = (x - t0) / d;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float delta = y1 - y0;
    const float m0 = left.tangentOut;
    const float m1 = right.tangentIn;
    // A cubic that meets y0 and y1 with slopes m0 and m1; d converts these from per time to per s.
    // With y0 = 0, y1 = 1, flat tangents and s = 0.5 it gives 0.75 - 0.25 = 0.5.
    return (3.0f * delta - (2.0f * m0 + m1) * d) * s2 + (m0 * d * s + y0) +
           ((m0 + m1) * d - 2.0f * delta) * s3;
}
