#pragma once
// Box that grows to enclose points and boxes. A new box is inside out, so the
// first Expand sets both corners.
#include "engine/core/math/Vector3.h"

namespace Qorv {

class AxisAlignedBox
{
public:
    AxisAlignedBox() = default;

    void Expand(const Vector3& point);
    void Expand(const AxisAlignedBox& other);
    void ComputeCenter(Vector3& center) const;

    Vector3 mMin = Vector3(1e12f, 1e12f, 1e12f);
    Vector3 mMax = Vector3(-1e12f, -1e12f, -1e12f);
};

} // namespace Qorv
