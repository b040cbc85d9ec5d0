#pragma once

#include <cstdint>
#include <string>

#include "math/Matrix.h"
#include "math/Vector.h"

struct TextureResource;

// Stored in nodes, compared by slots and mapped to shading-language types: the numbers are fixed.
enum class ValueType : int32_t {
    Float = 0,
    Vec2 = 1,
    Vec3 = 2,
    Vec4 = 3,
    Uint = 4,
    Matrix = 5,
    String = 6,
    Texture = 7,
    None = 8,
};

constexpr int kValueTypeCount = 8;  // the types a value node can carry: 0 to 7

// A value of 32-bit floats as the uniform block and vertex buffers hold it, tightly packed.
struct FloatLayout {
    int32_t components;  // floats
    int32_t bytes;
};

// Float to Vec4: 1 to 4 floats; Matrix: 16, four 16-byte columns. Every other type, and a number
// outside the enumeration, is no value of floats: 0 and 0.
constexpr FloatLayout GetFloatLayout(ValueType type) {
    constexpr FloatLayout kLayouts[kValueTypeCount] = {
        {1, 4}, {2, 8}, {3, 12}, {4, 16}, {0, 0}, {16, 64}, {0, 0}, {0, 0},
    };
    const auto index = static_cast<int32_t>(type);
    return index >= 0 && index < kValueTypeCount ? kLayouts[index] : FloatLayout{0, 0};
}

// The C++ type of each value and the change test of SetValue: floats compare component by
// component and NaN always differs, strings by bytes, textures by reference.
template <ValueType N>
struct ValueTraits;

template <>
struct ValueTraits<ValueType::Float> {
    using Type = float;
    static bool Differ(float a, float b) { return !(a == b); }
};

template <>
struct ValueTraits<ValueType::Vec2> {
    using Type = ::Vec2;
    static bool Differ(const Type& a, const Type& b) { return !(a.x == b.x && a.y == b.y); }
};

template <>
struct ValueTraits<ValueType::Vec3> {
    using Type = ::Vec3;
    static bool Differ(const Type& a, const Type& b) {
        return !(a.x == b.x && a.y == b.y && a.z == b.z);
    }
};

template <>
struct ValueTraits<ValueType::Vec4> {
    using Type = ::Vec4;
    static bool Differ(const Type& a, const Type& b) {
        return !(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w);
    }
};

template <>
struct ValueTraits<ValueType::Uint> {
    using Type = uint32_t;
    static bool Differ(uint32_t a, uint32_t b) { return a != b; }
};

template <>
struct ValueTraits<ValueType::Matrix> {
    using Type = ::Matrix;
    static bool Differ(const Type& a, const Type& b) {
        for (int i = 0; i < 16; ++i) {
            if (!(a.m[i] == b.m[i])) {
                return true;
            }
        }
        return false;
    }
};

template <>
struct ValueTraits<ValueType::String> {
    using Type = std::string;
    static bool Differ(const Type& a, const Type& b) { return a != b; }
};

template <>
struct ValueTraits<ValueType::Texture> {
    using Type = TextureResource*;  // not owned; null means no texture
    static bool Differ(const TextureResource* a, const TextureResource* b) { return a != b; }
};

template <ValueType N>
using ValueOf = typename ValueTraits<N>::Type;

static_assert(GetFloatLayout(ValueType::Float).bytes == sizeof(ValueOf<ValueType::Float>) &&
                  GetFloatLayout(ValueType::Vec2).bytes == sizeof(ValueOf<ValueType::Vec2>) &&
                  GetFloatLayout(ValueType::Vec3).bytes == sizeof(ValueOf<ValueType::Vec3>) &&
                  GetFloatLayout(ValueType::Vec4).bytes == sizeof(ValueOf<ValueType::Vec4>) &&
                  GetFloatLayout(ValueType::Matrix).bytes == sizeof(ValueOf<ValueType::Matrix>),
              "values are copied as their bytes into buffers laid out by the table");
