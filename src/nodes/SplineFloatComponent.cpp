#include "nodes/SplineFloatComponent.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace {

constexpr float kEpsilon = 0.0001f;

}  // namespace

int32_t SplineFloatComponent::AddPoint(float time, float value) {
    int32_t index = 0;
    while (index < GetPointCount() && points[static_cast<size_t>(index)].time <= time) {
        ++index;
    }
    SplinePoint point;
    point.time = time;
    point.value = value;
    point.linear = index > 0 && points[static_cast<size_t>(index - 1)].linear;
    points.insert(points.begin() + index, point);
    RecomputeTangent(index - 1);
    RecomputeTangent(index);
    RecomputeTangent(index + 1);
    return index;
}

float SplineFloatComponent::AutoTangent(const SplinePoint* before, const SplinePoint* after) {
    if (before == nullptr || after == nullptr) {
        return 0.0f;
    }
    float slope = after->value - before->value;
    const float span = after->time - before->time;
    if (span > kEpsilon) {
        slope /= span;
    }
    return slope;
}

void SplineFloatComponent::RecomputeTangent(int32_t index) {
    const int32_t count = GetPointCount();
    if (index < 0 || index >= count || !GetPoint(index).autotangent) {
        return;
    }
    const float slope = AutoTangent(index > 0 ? &GetPoint(index - 1) : nullptr,
                                    index < count - 1 ? &GetPoint(index + 1) : nullptr);
    GetPoint(index).tangentIn = slope;
    GetPoint(index).tangentOut = slope;
}

void SplineFloatComponent::AddPoints(const std::vector<SplinePoint>& added) {
    if (ComeInTimeOrder(added)) {
        AppendInTimeOrder(added);
    } else {
        MergeByTime(added);
    }
    for (int32_t index = 0; index < GetPointCount(); ++index) {
        RecomputeTangent(index);  // autotangent points only: from their final neighbours
    }
}

bool SplineFloatComponent::ComeInTimeOrder(const std::vector<SplinePoint>& added) const {
    const SplinePoint* last = points.empty() ? nullptr : &points.back();
    for (const SplinePoint& point : added) {
        if (last != nullptr && point.time < last->time) {
            return false;
        }
        last = &point;
    }
    return true;
}

void SplineFloatComponent::AppendInTimeOrder(const std::vector<SplinePoint>& added) {
    points.reserve(points.size() + added.size());
    for (const SplinePoint& point : added) {
        // Each comes after every point there: when it came, it was an end.
        const float slope = AutoTangent(points.empty() ? nullptr : &points.back(), nullptr);
        points.push_back(point);
        if (!point.autotangent) {
            points.back().tangentIn = slope;
            points.back().tangentOut = slope;
        }
    }
}

void SplineFloatComponent::MergeByTime(const std::vector<SplinePoint>& added) {
    // Every point in the order of its coming: the points there already, then the added ones.
    std::vector<SplinePoint> all = std::move(points);
    const size_t kept = all.size();
    all.insert(all.end(), added.begin(), added.end());
    const size_t count = all.size();

    // Each is inserted after every point with a time less than or equal to its own: the final
    // order is a stable sort by time of the order of coming.
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&all](uint32_t a, uint32_t b) { return all[a].time < all[b].time; });

    // Taking the added points away again from the last to come, each one's neighbours in the
    // final order are those it had when it came: what its tangent was computed from.
    constexpr uint32_t kNone = UINT32_MAX;
    std::vector<uint32_t> before(count, kNone);
    std::vector<uint32_t> after(count, kNone);
    for (size_t place = 0; place < count; ++place) {
        if (place > 0) {
            before[order[place]] = order[place - 1];
        }
        if (place + 1 < count) {
            after[order[place]] = order[place + 1];
        }
    }
    for (size_t point = count; point-- > kept;) {
        if (!all[point].autotangent) {
            const float slope = AutoTangent(before[point] != kNone ? &all[before[point]] : nullptr,
                                            after[point] != kNone ? &all[after[point]] : nullptr);
            all[point].tangentIn = slope;
            all[point].tangentOut = slope;
        }
        if (before[point] != kNone) {
            after[before[point]] = after[point];
        }
        if (after[point] != kNone) {
            before[after[point]] = before[point];
        }
    }

    points.clear();
    points.reserve(count);
    for (uint32_t point : order) {
        points.push_back(all[point]);
    }
}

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
    const float s = (x - t0) / d;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float delta = y1 - y0;
    const float m0 = left.tangentOut;
    const float m1 = right.tangentIn;
    return (3.0f * delta - (2.0f * m0 + m1) * d) * s2 + (m0 * d * s + y0) +
           ((m0 + m1) * d - 2.0f * delta) * s3;
}
