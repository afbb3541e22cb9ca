#pragma once
// Quaternion functions. Euler angles are (about X, about Y, about Z) applied
// X first, then Y, then Z about the fixed world axes: q = qZ * qY * qX.

namespace Qorv {

struct Matrix4;
struct Quat;
struct Vector3;
struct Vector4;

void QuatSet(Quat& q, float x, float y, float z, float w);
// Not normalised first.
void QuatTransformVector(Vector3& out, const Vector3& v, const Quat& q);
// The same rotation for a unit q by v + 2w(u x v) + 2u x (u x v), u the vector
// part: fewer operations, so it rounds differently from QuatTransformVector.
void QuatRotateVector(Vector3& out, const Quat& q, const Vector3& v);
// Normalised unless its length is exactly 0.
void QuatFromEuler(Quat& q, const Vector3& euler);
void QuatToEuler(Vector3& euler, const Quat& q);
// A zero axis is replaced by (0, 0, 1).
void QuatFromAxisAngle(Quat& q, const Vector3& axis, float angle);
// (axis, angle); (0, 1, 0, 0) when the rotation axis has no length.
void QuatToAxisAngle(Vector4& out, const Quat& q);
// Rotation part (upper-left 3x3, assumed orthonormal) of a row-vector matrix.
void QuatFromMatrix(Quat& q, const Matrix4& m);
// Rotation matrix of a unit quaternion, row-vector convention.
void QuatToMatrix(Matrix4& m, const Quat& q);
// Splits an affine transform into translation, per-row scale and rotation. A
// mirrored basis is folded into the rotation; a zero row gives non-finite
// values.
void MatrixBreakdown(Vector3& translation, Vector3& scale, Quat& rotation, const Matrix4& m);

} // namespace Qorv
