#pragma once

// A rotation as w + xi + yj + zk, stored real part first. The default is no rotation.
struct Quaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Angles in radians. The rotation turns about X first, then Y, then Z.
Quaternion QuaternionFromEuler(float x, float y, float z);
