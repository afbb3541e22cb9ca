/*
 * Answers yes-or-no overlap questions for two boxes, or a line and a sphere, from its arguments
 * alone. The box tests stop at the first axis that separates the centres by too much.
 */
#include "engine/collision/maths/Intersection.h"

#include <cmath>

#include "engine/core/math/Vector3.h"

namespace Intersection {

bool aabb_v_aabb(const Qorv::Vector3& centreA, const Qorv::Vector3& halfA, const Qorv::Vector3& centreB,
                 const Qorv::Vector3& halfB)
{
    if (std::fabs(centreA.x - centreB.x) > halfA.x + halfB.x)
        return false;
    if (std::fabs(centreA.y - centreB.y) > halfA.y + halfB.y)
        return false;
    return std::fabs(centreA.z - centreB.z) <= halfA.z + halfB.z;
}

bool aabb_v_aabb_exclusive(const Qorv::Vector3& centreA, const Qorv::Vector3& halfA, const Qorv::Vector3& centreB,
                           const Qorv::Vector3& halfB)
{
    if (std::fabs(centreA.x - centreB.x) >= halfA.x + halfB.x)
        return false;
    if (std::fabs(centreA.y - centreB.y) >= halfA.y + halfB.y)
        return false;
    return std::fabs(centreA.z - centreB.z) < halfA.z + halfB.z;
}

bool ray_v_sphere(const Qorv::Vector3& origin, const Qorv::Vector3& direction, const Qorv::Vector3& centre,
                  float radiusSquared)
{
    const float length = std::sqrt(Qorv::Dot(direction, direction));
    const Qorv::Vector3 d = length > 0.0f ? direction * (1.0f / length) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
    const Qorv::Vector3 m = origin - centre;
    const float b = Qorv::Dot(m, d);
    const float c = Qorv::Dot(m, m) - radiusSquared;
    // The line meets the surface where t*t + 2bt + c = 0, which has two roots only when b*b > c.
    // With m = (1,0,0), d = +Z and radiusSquared 1, both b and c are 0, so the grazing line
    // misses.
    return b * b - c > 0.0f;
}

} // namespace Intersection
