/*
 * Splits a matrix into a box: row 3 is the centre, rows 0-2 give the axes and sizes.
 */
#include "engine/core/math/OrientedBox.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"

namespace Qorv {

void MatrixToOrientedBox(OrientedBox& box, const Matrix4& m)
{
    Vector3 s;
    MatrixExtractScale(s, m);
    const float scale[3] = {s.x, s.y, s.z};
    box.mCenter = Vector3(m(3, 0), m(3, 1), m(3, 2));
    for (int i = 0; i < 3; ++i)
        box.mAxes[i] = Vector3(m(i, 0) / scale[i], m(i, 1) / scale[i], m(i, 2) / scale[i]);
    // The unit cube reaches 0.5 from its centre, so a row of length 4 gives 2.
    box.mHalfExtents = s * 0.5f;
}

} // namespace Qorv
