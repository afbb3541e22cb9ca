#pragma once
// A bounding sphere in world or model units.
#include "engine/core/math/Vector3.h"

namespace Qorv {

struct Sphere
{
    Vector3 mCenter;
    float mfRadius = 0.0f;

    // The smallest sphere enclosing a and b; out may be a or b. Worked in
    // double precision so that nearly equal spheres do not lose their overlap.
    static void Merge(Sphere& out, const Sphere& a, const Sphere& b);
};

} // namespace Qorv
