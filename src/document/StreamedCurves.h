#pragma once

#include <rapidjson/rapidjson.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "document/JSONReader.h"
#include "document/SplinePayloadReader.h"
#include "graph/SlotName.h"

// The point arrays of a "Float Spline" entry, taken straight from the parse of the document: a
// spline may hold 100,000 points, most of a document's text, and building each point as a value
// for the spline reader to search and read again costs as much as the parse itself. EntryStream
// offers every member of an element; the first of each curve's name in a spline's element is
// taken here when its value is an array, and the element keeps an empty array in its place.
//
// Only points of the shape the editor writes are taken: objects with "time" and "value" (numbers
// within a float's range) then "autotangent", "breakpoint" and "linear" (booleans), nothing
// else. At the first event that departs from it the array goes back to being built: the points
// taken so far are given back as events (Replay), their numbers as the floats read, which is all
// the spline reader takes of them; the reader then reads and reports on the array as on any
// other.
class StreamedCurves {
public:
    enum class Step { Taken, Departed };

    // A new element: forgets the curves of the last.
    void BeginElement();
    // The element's class: its first "node" member, when a string.
    void SetElementClass(std::string_view nodeClass);
    // Whether the value of the member that begins now is taken should it be an array: the first
    // member of a curve's name in an element of class "Float Spline". Members before the class
    // are only noted: one of a curve's name is the first, and a later one is not taken.
    bool Claims(std::string_view member) {
        if (splineElement) {
            return ClaimsCurve(member);
        }
        if (!classKnown) {
            ClaimsCurve(member);
        }
        return false;
    }
    // The claimed member's value is an array: taking begins.
    void Open();

    // The events inside the array. After Departed, Replay gives back what was taken; the event
    // that departed is then the builder's.
    Step StartObject();
    Step Key(std::string_view name);
    Step Number(double number);
    Step Bool(bool flag);
    Step EndObject();
    // The array is complete: every point was taken.
    void Close();

    // Sends what the array taken last holds so far to `to` (a RapidJSON handler) and stops
    // taking it.
    template <class Handler>
    void Replay(Handler& to);

    // The points of the component's curve in the element read last when it was taken whole;
    // null otherwise.
    const std::vector<SplinePoint>* Taken(size_t component) const;

private:
    static constexpr size_t kMembers = 5;
    enum class Place { BetweenPoints, BeforeKey, BeforeValue };

    bool ClaimsCurve(std::string_view member);
    bool IsNextMember(std::string_view name) const;
    // The point's first `members` members, and its end when `whole`.
    template <class Handler>
    void ReplayPoint(Handler& to, const SplinePoint& point, size_t members, bool whole) const;

    std::array<std::vector<SplinePoint>, kSplineComponentCount> points;
    bool classKnown = false;
    bool splineElement = false;
    std::array<bool, kSplineComponentCount> met{};    // a member of the curve's name was offered
    std::array<bool, kSplineComponentCount> whole{};  // the curve was taken whole
    size_t claimed = 0;                               // the curve of the member claimed last
    size_t current = 0;                               // the curve being taken
    Place place = Place::BetweenPoints;
    size_t next = 0;  // the member of the current point that comes next
    SplinePoint point;
};

inline StreamedCurves::Step StreamedCurves::StartObject() {
    if (place != Place::BetweenPoints) {
        return Step::Departed;
    }
    place = Place::BeforeKey;
    next = 0;
    return Step::Taken;
}

inline StreamedCurves::Step StreamedCurves::Key(std::string_view name) {
    if (place != Place::BeforeKey || next == kMembers || !IsNextMember(name)) {
        return Step::Departed;
    }
    place = Place::BeforeValue;
    return Step::Taken;
}

inline StreamedCurves::Step StreamedCurves::Number(double number) {
    if (place != Place::BeforeValue || next > kPointValue || !JSONReader::FitsFloat(number)) {
        return Step::Departed;
    }
    (next == kPointTime ? point.time : point.value) = static_cast<float>(number);
    ++next;
    place = Place::BeforeKey;
    return Step::Taken;
}

inline StreamedCurves::Step StreamedCurves::Bool(bool flag) {
    if (place != Place::BeforeValue || next < kPointAutotangent) {
        return Step::Departed;
    }
    bool* flags[] = {&point.autotangent, &point.breakpoint, &point.linear};
    *flags[next - kPointAutotangent] = flag;
    ++next;
    place = Place::BeforeKey;
    return Step::Taken;
}

inline StreamedCurves::Step StreamedCurves::EndObject() {
    if (place != Place::BeforeKey || next != kMembers) {
        return Step::Departed;
    }
    points[current].push_back(point);
    place = Place::BetweenPoints;
    return Step::Taken;
}

inline bool StreamedCurves::IsNextMember(std::string_view name) const {
    // Names of a known length compare without a call.
    switch (next) {
        case kPointTime:
            return SameName(name, kSplinePointMembers[kPointTime]);
        case kPointValue:
            return SameName(name, kSplinePointMembers[kPointValue]);
        case kPointAutotangent:
            return SameName(name, kSplinePointMembers[kPointAutotangent]);
        case kPointBreakpoint:
            return SameName(name, kSplinePointMembers[kPointBreakpoint]);
        default:
            return SameName(name, kSplinePointMembers[kPointLinear]);
    }
}

template <class Handler>
void StreamedCurves::Replay(Handler& to) {
    for (const SplinePoint& taken : points[current]) {
        ReplayPoint(to, taken, kMembers, true);
    }
    points[current].clear();
    if (place != Place::BetweenPoints) {
        ReplayPoint(to, point, next, false);
        if (place == Place::BeforeValue) {
            const std::string_view name = kSplinePointMembers[next];
            to.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()), true);
        }
    }
    place = Place::BetweenPoints;
}

template <class Handler>
void StreamedCurves::ReplayPoint(Handler& to, const SplinePoint& taken, size_t members,
                                 bool whole) const {
    to.StartObject();
    const std::array<double, 2> numbers{taken.time, taken.value};
    const std::array<bool, 3> flags{taken.autotangent, taken.breakpoint, taken.linear};
    for (size_t member = 0; member < members; ++member) {
        const std::string_view name = kSplinePointMembers[member];
        to.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()), true);
        if (member < numbers.size()) {
            to.Double(numbers[member]);
        } else {
            to.Bool(flags[member - numbers.size()]);
        }
    }
    if (whole) {
        to.EndObject(static_cast<rapidjson::SizeType>(kMembers));
    }
}
