#pragma once
// Areas that stun or hurt everything in them. A least body: its calls go to the call trace.
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/system/CallTrace.h"
#include "game/props/DamageTypes.h"

class CGameOid;
class CParamBlockStunAndDamage;

class StunZoneManager
{
public:
    static void Update(float) { Qorv::CallTrace::Record("StunZoneManager::Update"); }
    static void Render() { Qorv::CallTrace::Record("StunZoneManager::Render"); }
    static void Reset() { Qorv::CallTrace::Record("StunZoneManager::Reset"); }
    // Traced with the zone's kind and the credited player.
    static void AddStunZone(const Qorv::Vector3&, const Qorv::Vector3&, int kind, CGameOid*, bool,
                            const CParamBlockStunAndDamage*, EInflictorType inflictor, const Qorv::Quat*)
    {
        Qorv::CallTrace::Record("StunZoneManager::AddStunZone", kind, static_cast<int>(inflictor));
    }
};
