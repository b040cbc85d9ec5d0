/*
 * Builds transforms for column vectors, so a point stands to the right of the matrix and moves by
 * column 3. Builders start either from Zero or from the identity that a new Matrix holds, then set
 * only the elements their formula names. LookAt alone combines two matrices through Multiply.
 */
#include "math/Matrix.h"

#include <cmath>

namespace {

// A new Matrix has ones on its diagonal, which would remain wherever a formula leaves a diagonal
// element out, as Perspective does with (3, 3).
Matrix Zero() {
    Matrix result;
    for (float& element : result.m) {
        element = 0.0f;
    }
    return result;
}

}  // namespace

Matrix Identity() {
    return Matrix{};
}

// Each element is a row of a times a column of b. With a translation of 5 as a and a scale of 2 as
// b, x = 1 becomes 2 and then 7.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix c;
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 4; ++col) {
            c.At(r, col) = a.At(r, 0) * b.At(0, col) + a.At(r, 1) * b.At(1, col) +
                           a.At(r, 2) * b.At(2, col) + a.At(r, 3) * b.At(3, col);
        }
    }
    return c;
}

Matrix Translation(const Vec3& t) {
    Matrix result;
    result.At(0, 3) = t.x;
    result.At(1, 3) = t.y;
    result.At(2, 3) = t.z;
    return result;
}

Matrix Scaling(const Vec3& s) {
    Matrix result = Zero();
    result.At(0, 0) = s.x;
    result.At(1, 1) = s.y;
    result.At(2, 2) = s.z;
    result.At(3, 3) = 1.0f;
    return result;
}

// Rodrigues' formula, turning counterclockwise when the axis points at the viewer. For the Z axis
// and kPi / 2, c is about 0 and s is 1, so (1, 0) is 1 and the X axis turns onto Y.
Matrix RotationAxisAngle(float angle, const Vec3& axis) {
    const float c = std::cos(angle), s = std::sin(angle), e = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Matrix m = Zero();
    m.At(0, 0) = x * x * e + c;
    m.At(0, 1) = x * y * e - z * s;
    m.At(0, 2) = x * z * e + y * s;
    m.At(1, 0) = x * y * e + z * s;
    m.At(1, 1) = y * y * e + c;
    m.At(1, 2) = y * z * e - x * s;
    m.At(2, 0) = x * z * e - y * s;
    m.At(2, 1) = y * z * e + x * s;
    m.At(2, 2) = z * z * e + c;
    m.At(3, 3) = 1.0f;
    return m;
}

// A quaternion of length k also scales by k squared: w = 2 with the rest 0 puts 4 on the first
// three diagonal elements.
Matrix RotationFromQuaternion(const Quaternion& q) {
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    Matrix m = Zero();
    m.At(0, 0) = w * w + x * x - y * y - z * z;
    m.At(0, 1) = 2 * (x * y - w * z);
    m.At(0, 2) = 2 * (x * z + w * y);
    m.At(1, 0) = 2 * (x * y + w * z);
    m.At(1, 1) = w * w - x * x + y * y - z * z;
    m.At(1, 2) = 2 * (y * z - w * x);
    m.At(2, 0) = 2 * (x * z - w * y);
    m.At(2, 1) = 2 * (y * z + w * x);
    m.At(2, 2) = w * w - x * x - y * y + z * z;
    m.At(3, 3) = 1.0f;
    return m;
}

// fieldOfView is the full vertical angle. Row 3 makes w = -z, and after division by w the near
// plane lands at -1 and the far plane at 1. With near 1 and far 3, row 2 holds -2 and -3: z = -3
// gives 3 / 3 = 1.
Matrix Perspective(float fieldOfView, float farPlane, float nearPlane, float aspect) {
    const float t = std::tan(fieldOfView / 2);
    const float f = farPlane, n = nearPlane;
    Matrix m = Zero();
    m.At(0, 0) = 1 / t / aspect;
    m.At(1, 1) = 1 / t;
    m.At(2, 2) = (f + n) / (n - f);
    m.At(2, 3) = 2 * f * n / (n - f);
    m.At(3, 2) = -1.0f;
    return m;
}

// Maps the box to -1 to 1 on each axis, so opposite sides must differ. With left 0 and right 10, x
// is scaled by 0.2 and shifted by -1, taking 10 to 1. The planes are distances along -z.
Matrix Orthographic(float left, float bottom, float right, float top, float nearPlane,
                    float farPlane) {
    const float l = left, b = bottom, r = right, t = top, n = nearPlane, f = farPlane;
    Matrix m = Zero();
    m.At(0, 0) = 2 / (r - l);
    m.At(0, 3) = -(l + r) / (r - l);
    m.At(1, 1) = 2 / (t - b);
    m.At(1, 3) = -(b + t) / (t - b);
    m.At(2, 2) = -2 / (f - n);
    m.At(2, 3) = -(n + f) / (f - n);
    m.At(3, 3) = 1.0f;
    return m;
}

// With top 0 and bottom 100, y is scaled by -0.02 and shifted by 1: 0 goes to 1 and 100 to -1.
Matrix Orthographic2D(float left, float top, float right, float bottom) {
    const float l = left, t = top, r = right, b = bottom;
    Matrix m = Zero();
    m.At(0, 0) = 2 / (r - l);
    m.At(0, 3) = -(l + r) / (r - l);
    m.At(1, 1) = -2 / (b - t);
    m.At(1, 3) = (t + b) / (b - t);
    m.At(2, 2) = -1.0f;
    m.At(3, 3) = 1.0f;
    return m;
}

// The eye and center must differ and up must not be zero, or Normalize gives non-finite axes. From
// eye (0, 0, 5) to the origin with up (0, 1, 0), x is (1, 0, 0), y is (0, -1, 0) and f is (0, 0,
// -1).
Matrix LookAt(const Vec3& eye, const Vec3& center, const Vec3& up) {
    const Vec3 f = Normalize(center - eye);
    const Vec3 z = -f;
    const Vec3 u = Normalize(up);
    Vec3 x = Cross(u, z);
    // Parallel vectors have a cross product near zero, which gives no usable direction. Shifting
    // the components of up gives another vector to cross with: (0, 1, 0) becomes (1, 0, 0).
    if (Length(x) < 0.001f) {
        x = Cross(Vec3{u.y, u.z, u.x}, z);  // up runs along the view direction
    }
    x = Normalize(x);
    const Vec3 y = Cross(x, z);

    Matrix rotation;
    const Vec3 rows[3] = {x, y, f};
    for (int r = 0; r < 3; ++r) {
        rotation.At(r, 0) = rows[r].x;
        rotation.At(r, 1) = rows[r].y;
        rotation.At(r, 2) = rows[r].z;
    }
    return Multiply(Translation(-eye), rotation);
}
