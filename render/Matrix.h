#pragma once

// A 4 x 4 matrix of column vectors: element (row r, column c) at m[4 * r + c], translation in
// m[3], m[7] and m[11]. Uploaded to shaders without transposition.
struct Matrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix Identity() { return Matrix{}; }
};
