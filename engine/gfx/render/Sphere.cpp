/*
 * Merges two bounding spheres into one, taking the larger when it already contains the other.
 */
#include "engine/gfx/render/Sphere.h"

#include <cmath>

namespace Qorv {

void Sphere::Merge(Sphere& out, const Sphere& a, const Sphere& b)
{
    const double dx = double(b.mCenter.x) - a.mCenter.x;
    const double dy = double(b.mCenter.y) - a.mCenter.y;
    const double dz = double(b.mCenter.z) - a.mCenter.z;
    const double distSq = dx * dx + dy * dy + dz * dz;
    const double dr = double(b.mfRadius) - a.mfRadius;
    if (dr * dr >= distSq)
    {
        // One contains the other: no square root.
        out = dr >= 0.0 ? b : a;
        return;
    }
    const double dist = std::sqrt(distSq);
    // Radii 1 and 3 at distance 10 give t = 0.6 from a towards b, and radius 7. Equal centres have
    // returned above, so dist is not 0.
    const double t = (dist + dr) / (2.0 * dist);
    const Vector3 centre(float(a.mCenter.x + dx * t), float(a.mCenter.y + dy * t), float(a.mCenter.z + dz * t));
    out.mfRadius = float((dist + a.mfRadius + b.mfRadius) * 0.5);
    out.mCenter = centre;
}

} // namespace Qorv
