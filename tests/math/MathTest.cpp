/*
 * Checks the math types against results worked out by hand, with a table of matrices compared
 * element by element, then rotations, vectors and quaternions. Indices run along the rows and
 * vectors stand to the right of the matrix, so in a product the right factor acts first and a
 * translation sits in elements 3, 7 and 11. Expected values are exact where the arithmetic gives
 * them exactly and have a small tolerance where sines and cosines round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "math/Matrix.h"

namespace {

using Elements = std::array<float, 16>;

// Flattens a matrix so that index i is row i / 4, column i % 4: element 7 in a failure message is
// row 1, column 3.
Elements ElementsOf(const Matrix& matrix) {
    Elements elements;
    std::copy(std::begin(matrix.m), std::end(matrix.m), elements.begin());
    return elements;
}

TEST(Matrix, FunctionsGiveTheirFormulasInRowMajorColumnVectorOrder) {
    struct Case {
        std::string name;
        Matrix actual;
        Elements expected;
        float tolerance;  // 0: every element exactly
    };
    // Perspective gets f before n below. With these values element 10 is 1001 / -999, about
    // -1.002; swapping the two arguments would turn its sign.
    const float n = 1.0f, f = 1000.0f;
    // The two products show the order. With the translation on the left, (1, 2, 3) is kept; with
    // the scaling by 2 on the left, it becomes (2, 4, 6). The unnormalised quaternion has w = 2,
    // so the diagonal is w squared, 4, and only the last element stays 1. The 2D projection sends
    // pixel (0, 0) to (-1, 1) and pixel (640, 480) to (1, -1).
    const Case cases[] = {
        {"identity", Identity(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0},
        {"translation",
         Translation({1, 2, 3}),
         {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1},
         0},
        {"scaling", Scaling({2, 3, 4}), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}, 0},
        {"translate after scaling",
         Multiply(Translation({1, 2, 3}), Scaling({2, 2, 2})),
         {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1},
         0},
        {"scale after translation",
         Multiply(Scaling({2, 2, 2}), Translation({1, 2, 3})),
         {2, 0, 0, 2, 0, 2, 0, 4, 0, 0, 2, 6, 0, 0, 0, 1},
         0},
        {"quarter turn about z",
         RotationAxisAngle(kPi / 2, {0, 0, 1}),
         {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         1e-6f},
        {"no Euler rotation",
         RotationFromQuaternion(QuaternionFromEuler(0, 0, 0)),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         0},
        {"quarter turn about x from Euler angles",
         RotationFromQuaternion(QuaternionFromEuler(kPi / 2, 0, 0)),
         {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1},
         1e-6f},
        {"quaternion used unnormalised",
         RotationFromQuaternion({2, 0, 0, 0}),
         {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1},
         0},
        {"perspective takes far before near",
         Perspective(kPi / 2, f, n, 2.0f),
         {1 / std::tan(kPi / 4) / 2.0f, 0, 0, 0, 0, 1 / std::tan(kPi / 4), 0, 0, 0, 0,
          (f + n) / (n - f), 2 * f * n / (n - f), 0, 0, -1, 0},
         0},
        {"orthographic",
         Orthographic(-1, -2, 3, 4, 0.5f, 10.5f),
         {2.0f / 4, 0, 0, -2.0f / 4, 0, 2.0f / 6, 0, -2.0f / 6, 0, 0, -2.0f / 10, -11.0f / 10, 0, 0,
          0, 1},
         0},
        {"screen-space orthographic, y down",
         Orthographic2D(0, 0, 640, 480),
         {2.0f / 640, 0, 0, -1, 0, -2.0f / 480, 0, 1, 0, 0, -1, 0, 0, 0, 0, 1},
         0},
        // Translation on the left, rows x, x cross z and the view direction: not the common view
        // matrix, whose second row here would be (0, 1, 0).
        {"look along -z",
         LookAt({1, 2, 3}, {1, 2, 0}, {0, 1, 0}),
         {1, 0, 0, -1, 0, -1, 0, -2, 0, 0, -1, -3, 0, 0, 0, 1},
         0},
        // Up along the view direction: x comes from up with its components rotated.
        {"look along up",
         LookAt({0, -1, 0}, {0, 0, 0}, {0, 1, 0}),
         {0, 0, -1, 0, -1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1},
         0},
    };
    for (const Case& test : cases) {
        const Elements actual = ElementsOf(test.actual);
        for (int i = 0; i < 16; ++i) {
            if (test.tolerance == 0) {
                // Float equality takes -0 and 0 as equal, so a formula may give either sign of
                // zero here.
                EXPECT_EQ(actual[i], test.expected[i]) << test.name << ", element " << i;
            } else {
                // No float is exactly half of pi, so the cosine of a quarter turn is a tiny number
                // instead of 0 and an exact comparison would fail.
                EXPECT_NEAR(actual[i], test.expected[i], test.tolerance)
                    << test.name << ", element " << i;
            }
        }
    }
}

TEST(Matrix, EulerAnglesTurnAboutXThenYThenZ) {
    const float x = 0.3f, y = -0.7f, z = 1.1f;
    // The innermost right factor, the turn about x, acts first. The three angles differ and none
    // is zero, so a changed order of turns gives a different matrix.
    const Matrix expected =
        Multiply(RotationAxisAngle(z, {0, 0, 1}),
                 Multiply(RotationAxisAngle(y, {0, 1, 0}), RotationAxisAngle(x, {1, 0, 0})));
    const Matrix actual = RotationFromQuaternion(QuaternionFromEuler(x, y, z));
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-6f) << i;
    }
}

TEST(Matrix, TransformsColumnVectors) {
    const Matrix rotation = RotationAxisAngle(kPi / 2, {0, 0, 1});
    // The last component 1 marks a point, which would pick up a translation if the matrix had one.
    const float point[4] = {1, 0, 0, 1};
    float result[4] = {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Each result component is a row times the column vector. The quarter turn takes (1,
            // 0, 0) to (0, 1, 0); a transposed matrix would give y = -1.
            result[r] += rotation.At(r, c) * point[c];
        }
    }
    EXPECT_NEAR(result[0], 0, 1e-6f);
    EXPECT_NEAR(result[1], 1, 1e-6f);
    EXPECT_NEAR(result[2], 0, 1e-6f);
    EXPECT_EQ(result[3], 1);
}

TEST(Vector, ComparesComponentsAsFloats) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE((Vec2{1, 2} == Vec2{1, 2}));
    // The two zeros differ in their bits but are equal as floats, so comparing the raw memory
    // would fail here.
    EXPECT_TRUE((Vec3{0.0f, 1, 2} == Vec3{-0.0f, 1, 2}));
    EXPECT_FALSE((Vec4{1, 2, 3, 4} == Vec4{1, 2, 3, 5}));
    const Vec2 nan2{nan, 0};
    const Vec3 nan3{0, nan, 0};
    const Vec4 nan4{0, 0, 0, nan};
    // An object is compared with itself on purpose: a shortcut for the same address, or a
    // comparison of bytes, would wrongly say equal.
    EXPECT_FALSE(nan2 == nan2);
    EXPECT_FALSE(nan3 == nan3);
    EXPECT_FALSE(nan4 == nan4);
    EXPECT_TRUE(nan3 != nan3);
}

TEST(Vector, NegatesDividesAndNormalizes) {
    EXPECT_EQ((-Vec3{1, -2, 0}), (Vec3{-1, 2, 0}));
    EXPECT_EQ((Vec2{1, 6} / Vec2{2, 3}), (Vec2{0.5f, 2}));
    // The length is 5, so the result is 3 / 5 and 4 / 5.
    EXPECT_EQ(Normalize({3, 0, 4}), (Vec3{0.6f, 0, 0.8f}));
    EXPECT_EQ(Cross({1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}));
    const Vec3 zero = Normalize({0, 0, 0});
    EXPECT_FALSE(std::isfinite(zero.x));  // callers never pass one
}

TEST(Quaternion, StoresTheRealPartFirstAndDefaultsToNoRotation) {
    const Quaternion none;
    EXPECT_EQ(none.w, 1);
    EXPECT_EQ(none.x, 0);
    // A quaternion holds the half angle: for a turn by pi, w is cos(pi / 2) = 0 and z is sin(pi /
    // 2) = 1.
    const Quaternion turn = QuaternionFromEuler(0, 0, kPi);
    EXPECT_NEAR(turn.w, 0, 1e-6f);
    EXPECT_NEAR(turn.z, 1, 1e-6f);
    // Checked while compiling: four floats without padding, w first. The initialiser {2, 0, 0, 0}
    // in the table above relies on that order.
    static_assert(sizeof(Quaternion) == 4 * sizeof(float));
    static_assert(offsetof(Quaternion, w) == 0);
}

}  // namespace
