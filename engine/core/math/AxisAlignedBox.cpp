/*
 * Grows a box by taking the smaller and larger coordinate on each axis; another box is added
 * through its two corners.
 */
#include "engine/core/math/AxisAlignedBox.h"

namespace Qorv {

namespace {

float Min(float a, float b)
{
    return a < b ? a : b;
}

float Max(float a, float b)
{
    return a > b ? a : b;
}

} // namespace

void AxisAlignedBox::Expand(const Vector3& p)
{
    mMin = Vector3(Min(mMin.x, p.x), Min(mMin.y, p.y), Min(mMin.z, p.z));
    mMax = Vector3(Max(mMax.x, p.x), Max(mMax.y, p.y), Max(mMax.z, p.z));
}

void AxisAlignedBox::Expand(const AxisAlignedBox& other)
{
    Expand(other.mMin);
    Expand(other.mMax);
}

void AxisAlignedBox::ComputeCenter(Vector3& center) const
{
    // A box that was never expanded gives the origin, since its corners cancel out.
    center = (mMin + mMax) * 0.5f;
}

} // namespace Qorv
