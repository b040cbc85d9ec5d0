/*
 * Provides the Vec3 length, unit direction and perpendicular from which LookAt builds its axes.
 */
#include "math/Vector.h"

#include <cmath>

float Length(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vec3 Normalize(const Vec3& v) {
    const float length = Length(v);
    return Vec3{v.x / length, v.y / length, v.z / length};
}

// The order sets the sign: X cross Y is Z, Y cross X is -Z.
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
