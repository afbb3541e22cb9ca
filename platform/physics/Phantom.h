#pragma once
// An axis-aligned box of the physics kit that collides with nothing: put in a
// world, it narrows ray casts to the bodies whose bounds overlap it, so that
// repeated short casts in one area skip the rest of the world. Phantoms are
// built outside any world, added to one world at a time, and destroyed by
// Destroy (which removes them from their world first).
#include <cstdint>

#include "platform/physics/KitTypes.h"

namespace Qorv {
namespace PhysicsKit {

class World;
struct RayHit;
class RayHitCollector;

class Phantom
{
public:
    static Phantom* Create(const Vec3& min, const Vec3& max, uint32_t filterInfo = 0);
    void Destroy();
    static int GetLiveCount(); // phantoms created and not yet destroyed, in a world or not

    World* GetWorld() const; // null when in no world
    void SetAabb(const Vec3& min, const Vec3& max);
    void GetAabb(Vec3& min, Vec3& max) const;
    uint32_t GetFilterInfo() const;
    void SetFilterInfo(uint32_t filterInfo);

    // Closest hit of the segment among the solid bodies of the phantom's world
    // whose bounds overlap its box and whose words pass the filter with
    // filterInfo. False, with the hit at `to`, on a miss or outside any world.
    bool CastRay(const Vec3& from, const Vec3& to, uint32_t filterInfo, RayHit& hit) const;
    // Every hit of the same bodies to the collector; false outside any world.
    bool CastRay(const Vec3& from, const Vec3& to, uint32_t filterInfo, RayHitCollector& collector) const;

protected:
    Phantom() = default;
    ~Phantom() = default;
};

} // namespace PhysicsKit
} // namespace Qorv
