/*
 * Tells a humanoid boss that it has entered or left the zone, then hands every body on to the base
 * trigger zone. On entry the boss is given the position of the zone's phantom body; other bodies
 * go straight to the base.
 */
#include "game/bosses/CBossFreeZone.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/bosses/CGameOidHumanoidBoss.h"

QORV_REGISTER_PLACEABLE(CBossFreeZone, CTriggerZone)

CBossFreeZone::~CBossFreeZone() = default;

namespace {

CGameOidHumanoidBoss* humanoidBossOf(CRigidBodyOwner* body)
{
    // GetAs makes the type check and gives null for other classes, so the cast only names a type
    // already established. A null body is dealt with here too.
    return body ? static_cast<CGameOidHumanoidBoss*>(body->GetAs(&CGameOidHumanoidBoss::s_ClassInfo)) : nullptr;
}

} // namespace

void CBossFreeZone::BodyEnter(CRigidBodyOwner* other)
{
    CGameOidHumanoidBoss* boss = humanoidBossOf(other);
    // A zone not yet initialised has no body to give the point.
    if (boss && GetPhantomBody())
    {
        Qorv::Vector3 point;
        GetPhantomBody()->GetPosition(point);
        boss->EnterBossFreeZone(point);
    }
    CTriggerZone::BodyEnter(other);
}

void CBossFreeZone::BodyLeave(CRigidBodyOwner* other)
{
    // Leaving needs no position, so the phantom body is not asked for.
    if (CGameOidHumanoidBoss* boss = humanoidBossOf(other))
        boss->LeaveBossFreeZone();
    CTriggerZone::BodyLeave(other);
}
