#pragma once
// A bounding sphere in world units.
#include "engine/core/math/Vector3.h"

namespace Qorv {

struct Sphere
{
    Vector3 mCenter;
    float mfRadius = 0.0f;
};

} // namespace Qorv
