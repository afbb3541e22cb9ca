/*
 * Serialises a spline as a header, counts, weighted points and knots, generating clamped knots
 * when the source has none.
 */
#include "tools/lib/gfx/SplineWriter.h"

#include "engine/gfx/anim/Spline.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "tools/lib/io/BigEndianWriter.h"

namespace Qorv {
namespace Tools {

std::vector<float> SplineWriter::ClampedKnots(uint32_t points, uint32_t degree)
{
    std::vector<float> knots;
    if (points < degree + 1)
        return knots;
    // The check above keeps this unsigned subtraction from wrapping. Six points of degree 3 leave
    // 2 interior knots, giving 0 0 0 0 1 2 3 3 3 3: ten knots, which is points + degree + 1.
    const uint32_t interior = points - degree - 1;
    knots.assign(degree + 1, 0.0f);
    for (uint32_t i = 1; i <= interior; ++i)
        knots.push_back(static_cast<float>(i));
    knots.insert(knots.end(), degree + 1, static_cast<float>(interior + 1));
    return knots;
}

std::vector<uint8_t> SplineWriter::Bytes(const SSplineSource& source, uint32_t version1, uint32_t version2)
{
    const std::vector<float> knots =
        source.knots.empty() ? ClampedKnots(static_cast<uint32_t>(source.points.size()), source.degree) : source.knots;
    BigEndianWriter out;
    out.Text(GfxFileUtil::kMagic).Text(Spline::kFileType).U32(version1).U32(version2);
    // The knot count is that of the array in use, generated or given.
    out.U32(static_cast<uint32_t>(source.points.size())).U32(static_cast<uint32_t>(knots.size()));
    out.U32(source.degree).U32(source.reserved);
    for (const SSplinePoint& p : source.points)
        out.F32(p.x * p.w).F32(p.y * p.w).F32(p.z * p.w).F32(p.w);
    for (float knot : knots)
        out.F32(knot);
    return out.Data();
}

} // namespace Tools
} // namespace Qorv
