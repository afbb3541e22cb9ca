#pragma once
// Matrix functions. Each builds a complete matrix (none multiplies into the
// existing contents) and out may alias an input. Row vectors: MatrixMult(out,
// a, b) = a * b applies a first, then b.

namespace Qorv {

struct Matrix4;
struct Vector3;

void MatrixTranslate(Matrix4& m, const Vector3& t);
void MatrixTranslate(Matrix4& m, float x, float y, float z);
void MatrixScale(Matrix4& m, const Vector3& s);
void MatrixScale(Matrix4& m, float x, float y, float z);
void MatrixRotateX(Matrix4& m, float angle); // Y towards Z
void MatrixRotateY(Matrix4& m, float angle); // Z towards X
void MatrixRotateZ(Matrix4& m, float angle); // X towards Y
// Camera at eye with unit basis left, up, at (viewing direction); view space
// has X right, Y up and looks down -Z.
void MatrixView(Matrix4& m, const Vector3& eye, const Vector3& left, const Vector3& up, const Vector3& at);
// With flag true, depth -near..-far maps to -1..0 (ortho) or 0..1 (frustum);
// with flag false both map to -1..1.
void MatrixOrtho(Matrix4& m, float left, float right, float bottom, float top, float zNear, float zFar, bool flag);
void MatrixFrustum(Matrix4& m, float left, float right, float bottom, float top, float zNear, float zFar, bool flag);
// Horizontal field of view; the extent is that of the perspective near plane.
void MatrixParallel(Matrix4& m, float fov, float aspect, float zNear, float zFar, bool flag);
void MatrixPerspective(Matrix4& m, float fov, float aspect, float zNear, float zFar, bool flag);
// flag true: the adjugate (inverse times determinant); false: its transpose.
void MatrixAdjoint4x4(Matrix4& out, const Matrix4& m, bool flag);
// Affine form: reads columns 0-2 only, column 3 taken as (0, 0, 0, 1).
void MatrixAdjoint4x3(Matrix4& out, const Matrix4& m, bool flag);
// A singular matrix leaves out untouched: callers initialise it.
void MatrixInverse4x4(Matrix4& out, const Matrix4& m);
void MatrixInverse4x3(Matrix4& out, const Matrix4& m);
void MatrixExtractScale(Vector3& scale, const Matrix4& m); // lengths of rows 0-2
void MatrixTranspose(Matrix4& out, const Matrix4& m);
void MatrixCopy(Matrix4& out, const Matrix4& m);
void MatrixMult(Matrix4& out, const Matrix4& a, const Matrix4& b);
Matrix4 MatrixProduct(const Matrix4& a, const Matrix4& b);
// (p, 1) * m and (d, 0) * m.
void MatrixTransformPoint(Vector3& out, const Vector3& p, const Matrix4& m);
void MatrixTransformVector(Vector3& out, const Vector3& d, const Matrix4& m);

} // namespace Qorv
