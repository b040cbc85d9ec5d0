#pragma once

#include "math/Quaternion.h"
#include "math/Vector.h"

// π as the nearest float: the bound of the angle slots and the unit of rotations.
constexpr float kPi = 3.14159265f;

// A 4 x 4 matrix of column vectors: element (row r, column c) at m[4 * r + c], translation in
// m[3], m[7] and m[11]. Uploaded to shaders without transposition.
struct Matrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix Identity() { return Matrix{}; }

    float& At(int row, int column) { return m[4 * row + column]; }
    float At(int row, int column) const { return m[4 * row + column]; }
};

// Every function builds a new matrix; elements not named in a formula are 0. Angles in radians.

Matrix Identity();
// A * B: applies B first.
Matrix Multiply(const Matrix& a, const Matrix& b);
Matrix Translation(const Vec3& t);
Matrix Scaling(const Vec3& s);
// The axis is expected to be of unit length.
Matrix RotationAxisAngle(float angle, const Vec3& axis);
// The quaternion is used as it is, not normalised.
Matrix RotationFromQuaternion(const Quaternion& q);
// Note the order: far before near.
Matrix Perspective(float fieldOfView, float farPlane, float nearPlane, float aspect);
Matrix Orthographic(float left, float bottom, float right, float top, float nearPlane,
                    float farPlane);
// For screen space, y growing downwards.
Matrix Orthographic2D(float left, float top, float right, float bottom);
// The view matrix of the shadow and camera set-ups: Translation(-eye) * rotation, with the rows
// x, x cross z and the view direction.
Matrix LookAt(const Vec3& eye, const Vec3& center, const Vec3& up);
