/*
 * Multiplies out the quaternions of the three single-axis turns, Z times Y times X, in one step.
 */
#include "math/Quaternion.h"

#include <cmath>

Quaternion QuaternionFromEuler(float x, float y, float z) {
    // A quaternion holds half the angle: x = kPi alone gives w about 0 and x = 1.
    const float cx = std::cos(x / 2), sx = std::sin(x / 2);
    const float cy = std::cos(y / 2), sy = std::sin(y / 2);
    const float cz = std::cos(z / 2), sz = std::sin(z / 2);
    return Quaternion{cx * cy * cz + sx * sy * sz, sx * cy * cz - cx * sy * sz,
                      cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz};
}
