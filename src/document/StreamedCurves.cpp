/*
 * Decides which members of an element are taken as curves and records which curves were taken
 * whole. ClaimsCurve leaves the curve's index in claimed, Open makes it current, and Close marks
 * it whole; until then Taken gives null.
 */
#include "document/StreamedCurves.h"

#include "document/JSONReader.h"

void StreamedCurves::BeginElement() {
    classKnown = false;
    splineElement = false;
    met.fill(false);
    whole.fill(false);
}

void StreamedCurves::SetElementClass(std::string_view nodeClass) {
    classKnown = true;
    splineElement = nodeClass == kFloatSplineClassName;
}

bool StreamedCurves::ClaimsCurve(std::string_view member) {
    const SplineCurveMembers& names = GetSplineCurveMembers();
    for (size_t c = 0; c < names.size(); ++c) {
        if (!names[c].empty() && SameName(member, names[c])) {
            // The spline reader reads the first member of the name, whatever its value.
            const bool first = !met[c];
            met[c] = true;
            claimed = c;
            return first;
        }
    }
    return false;
}

void StreamedCurves::Open() {
    current = claimed;
    // Points of an earlier element stay in the vector until this call; Taken hides them because
    // BeginElement cleared whole.
    points[current].clear();
    place = Place::BetweenPoints;
}

void StreamedCurves::Close() {
    whole[current] = true;
}

const std::vector<SplinePoint>* StreamedCurves::Taken(size_t component) const {
    return component < whole.size() && whole[component] ? &points[component] : nullptr;
}
