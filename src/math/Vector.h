#pragma once

// Plain aggregates: the in-memory form of the vector values, built from components with braces
// (Vec3{x, y, z}).
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// Component-wise float comparison: a NaN component makes vectors unequal, even to themselves.
inline bool operator==(const Vec2& a, const Vec2& b) {
    return a.x == b.x && a.y == b.y;
}
inline bool operator==(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator==(const Vec4& a, const Vec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool operator!=(const Vec2& a, const Vec2& b) {
    return !(a == b);
}
inline bool operator!=(const Vec3& a, const Vec3& b) {
    return !(a == b);
}
inline bool operator!=(const Vec4& a, const Vec4& b) {
    return !(a == b);
}

inline Vec3 operator-(const Vec3& v) {
    return Vec3{-v.x, -v.y, -v.z};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b) {
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec2 operator/(const Vec2& a, const Vec2& b) {
    return Vec2{a.x / b.x, a.y / b.y};
}

float Length(const Vec3& v);
// A zero vector gives non-finite components.
Vec3 Normalize(const Vec3& v);
Vec3 Cross(const Vec3& a, const Vec3& b);
