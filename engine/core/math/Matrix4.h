#pragma once
// 4x4 float matrix, row-major: element (row r, column c) is at index 4r + c.
// Row vectors: a point p transforms as (p, 1) * M; rows 0-2 of an affine
// matrix are the images of the axes, row 3 the translation.

namespace Qorv {

struct Matrix4
{
    float m[16];

    Matrix4() = default; // elements left unset
    constexpr Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                      float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33}
    {}

    float& operator()(int row, int column) { return m[4 * row + column]; }
    float operator()(int row, int column) const { return m[4 * row + column]; }

    static const Matrix4 IDENTITY;
};

} // namespace Qorv
