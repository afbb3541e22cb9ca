// Box phantoms of the physics kit: a box a world lists, used to narrow ray casts.
#include "platform/physics/KitInternals.h"

#include <atomic>

namespace Qorv {
namespace PhysicsKit {

namespace {
// Keeps a box and a filter word for ray casts and hands both casts to the world the phantom is in,
// passing the box by address, so a box changed by SetAabb counts from the next cast. The live
// count goes up in Create and down in Destroy, whether or not a world was ever involved.
std::atomic<int> siLivePhantoms{0};
} // namespace

int Phantom::GetLiveCount()
{
    return siLivePhantoms.load();
}

Phantom* Phantom::Create(const Vec3& min, const Vec3& max, uint32_t filterInfo)
{
    PhantomImpl* phantom = new PhantomImpl();
    ++siLivePhantoms;
    phantom->min = min;
    phantom->max = max;
    phantom->filterInfo = filterInfo;
    return phantom;
}

void Phantom::Destroy()
{
    PhantomImpl* phantom = Impl(this);
    // Must come before the delete, or the world would still list a freed phantom.
    if (phantom->world)
        phantom->world->RemovePhantom(this);
    delete phantom;
    --siLivePhantoms;
}

World* Phantom::GetWorld() const
{
    return Impl(this)->world;
}

void Phantom::SetAabb(const Vec3& min, const Vec3& max)
{
    Impl(this)->min = min;
    Impl(this)->max = max;
}

void Phantom::GetAabb(Vec3& min, Vec3& max) const
{
    min = Impl(this)->min;
    max = Impl(this)->max;
}

uint32_t Phantom::GetFilterInfo() const
{
    return Impl(this)->filterInfo;
}

void Phantom::SetFilterInfo(uint32_t filterInfo)
{
    Impl(this)->filterInfo = filterInfo;
}

// Filters with the word passed in; the phantom's own filterInfo plays no part here.
bool Phantom::CastRay(const Vec3& from, const Vec3& to, uint32_t filterInfo, RayHit& hit) const
{
    const PhantomImpl* phantom = Impl(this);
    if (!phantom->world)
    {
        hit = RayHit{};
        hit.point = to;
        return false;
    }
    return WorldCastRay(phantom->world, from, to, filterInfo, &phantom->min, &phantom->max, hit);
}

bool Phantom::CastRay(const Vec3& from, const Vec3& to, uint32_t filterInfo, RayHitCollector& collector) const
{
    const PhantomImpl* phantom = Impl(this);
    // Without a world the test stops here and the collector is never called.
    return phantom->world &&
           WorldCollectRay(phantom->world, from, to, filterInfo, &phantom->min, &phantom->max, collector);
}

} // namespace PhysicsKit
} // namespace Qorv
