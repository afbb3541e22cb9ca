#pragma once
// Box with a centre, half extents and three unit axes (local X, Y, Z).
#include "engine/core/math/Vector3.h"

namespace Qorv {

struct Matrix4;

struct OrientedBox
{
    Vector3 mCenter;
    Vector3 mHalfExtents;
    Vector3 mAxes[3];
};

// The image under m of the unit cube centred on the origin. Every basis row
// of m must have a non-zero length.
void MatrixToOrientedBox(OrientedBox& box, const Matrix4& m);

} // namespace Qorv
