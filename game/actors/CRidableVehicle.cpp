/*
 * Finds the ridable vehicle behind a physics body or behind the avatar's stored link, each time by
 * asking the object's GetAs for s_ClassInfo, so no concrete vehicle class is named here.
 */
#include "game/actors/CRidableVehicle.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/actors/CGameOid.h"
#include "game/actors/CGameOidLocalAvatar.h"

CRuntimeTypeInfo CRidableVehicle::s_ClassInfo("CRidableVehicle");

CRidableVehicle* CRidableVehicle::GetRidingVehicleFromBody(const CGameRigidBody* body)
{
    CRigidBodyOwner* owner = body ? body->GetOwner() : nullptr;
    if (!owner || owner->GetRigidBodyOwnerType() != kRigidBodyOwnerAI)
        return nullptr;
    // The cast is unchecked: GetAs has to answer s_ClassInfo with the CRidableVehicle part of the
    // object, or with null.
    auto* vehicle = static_cast<CRidableVehicle*>(owner->GetAs(&s_ClassInfo));
    return vehicle && vehicle->IsRidable() ? vehicle : nullptr;
}

// The avatar holds its vehicle as the actor it is, so that it hears of the
// vehicle's destruction.
CRidableVehicle* CGameOidLocalAvatar::GetRidingVehicle() const
{
    CGameOid* vehicle = mRidingVehicle.GetPointer();
    return vehicle ? static_cast<CRidableVehicle*>(vehicle->GetAs(&CRidableVehicle::s_ClassInfo)) : nullptr;
}

void CGameOidLocalAvatar::_setRidingVehicle(CRidableVehicle* vehicle)
{
    // Null clears the link, which GetRidingVehicle then reports as null.
    mRidingVehicle.SetPointer(vehicle ? &vehicle->GetVehicleOid() : nullptr);
}
