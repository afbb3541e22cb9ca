#pragma once
// Vector functions. Angles in radians; rotations are right-handed. Each reads
// its whole input before writing, so out may alias in.

namespace Qorv {

struct Vector3;
struct Vector4;

float VectorMax(const Vector3& v); // largest component
float VectorMax(const Vector4& v);
void VectorUp(Vector3& out); // (0, 1, 0): Y is up
float VectorLength(const Vector3& v);
// v of length 1; (0, 0, 0) when shorter than 1e-6.
Vector3 VectorNormalisedOrZero(const Vector3& v);
// v of length 1; +Z for the zero vector.
Vector3 VectorNormalisedOrZ(const Vector3& v);
void VectorRotateY(Vector3& out, const Vector3& in, float angle);
void VectorRotateZ(Vector3& out, const Vector3& in, float angle);
// Rodrigues' formula; axis must be of unit length (it is not normalised).
void VectorRotateAxis(Vector3& out, const Vector3& in, const Vector3& axis, float angle);

} // namespace Qorv
