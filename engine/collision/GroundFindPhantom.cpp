/*
 * Wraps one kit phantom, converting engine vectors on the way in and out and forwarding the calls
 * to it. The object owns the phantom from construction to destruction, so a copy would destroy it
 * twice.
 */
#include "engine/collision/GroundFindPhantom.h"

#include "engine/collision/PhysicsKitConvert.h"
#include "platform/physics/Phantom.h"

CGroundFindPhantom::CGroundFindPhantom(const Qorv::Vector3& min, const Qorv::Vector3& max, uint32_t filterInfo)
    : mpPhantom(Qorv::PhysicsKit::Phantom::Create(ToKit(min), ToKit(max), filterInfo))
{}

CGroundFindPhantom::~CGroundFindPhantom()
{
    mpPhantom->Destroy();
}

void CGroundFindPhantom::SetAabb(const Qorv::Vector3& min, const Qorv::Vector3& max)
{
    mpPhantom->SetAabb(ToKit(min), ToKit(max));
}

void CGroundFindPhantom::GetAabb(Qorv::Vector3& min, Qorv::Vector3& max) const
{
    // The kit fills its own vector type, so the corners pass through temporaries and min and max
    // are written only after the call.
    Qorv::PhysicsKit::Vec3 lo, hi;
    mpPhantom->GetAabb(lo, hi);
    min = FromKit(lo);
    max = FromKit(hi);
}

uint32_t CGroundFindPhantom::GetFilterInfo() const
{
    return mpPhantom->GetFilterInfo();
}

bool CGroundFindPhantom::CastRay(const Qorv::Vector3& from, const Qorv::Vector3& to, uint32_t filterInfo,
                                 Qorv::PhysicsKit::RayHit& hit) const
{
    return mpPhantom->CastRay(ToKit(from), ToKit(to), filterInfo, hit);
}

bool CGroundFindPhantom::CastRay(const Qorv::Vector3& from, const Qorv::Vector3& to, uint32_t filterInfo,
                                 Qorv::PhysicsKit::RayHitCollector& collector) const
{
    return mpPhantom->CastRay(ToKit(from), ToKit(to), filterInfo, collector);
}
