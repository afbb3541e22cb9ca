#pragma once
// Areas that stun or hurt everything in them: explosions, slams, stomps and
// deaths open a sphere that may grow over its short life, hurts once when it
// opens, per second while it lasts and once more when it ends, and may hurl
// props away. Up to 16 zones live in a fixed table; a zone finding no slot is
// dropped. The table is static and the queries use a stack list: no allocation.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "game/actors/DamageTypes.h"

class CGameOid;
class CParamBlockStunAndDamage;

// One live zone: a plain record.
struct DamageZone
{
    enum : uint32_t
    {
        kActive = 0x1,
        kHitsHumans = 0x2,
        kHitsProps = 0x4,
        kHitsAvatars = 0x8,
        kHitsBuildings = 0x10,
    };

    uint32_t flags = 0;
    Qorv::Vector3 centre;
    float radius = 0.0f;
    float maxRadius = 0.0f;
    float growthRate = 0.0f;
    float remainingLife = 0.0f;
    float damagePerSecond = 0.0f;
    float playerDamagePerSecond = 0.0f;
    float buildingDamagePerSecond = 0.0f;
    float finalDamage = 0.0f;
    float playerFinalDamage = 0.0f;
    float buildingFinalDamage = 0.0f;
    float throwSpeed = 0.0f;
    float throwUpAmount = 0.0f;
    EDamageAction damageAction = kDamageActionPlain;
    EDamageType damageType = kDamageStandard;
    EInflictorType inflictor = kInflictorNone;
    const CGameOid* source = nullptr; // compared only, never followed
};

class StunZoneManager
{
public:
    static constexpr int kMaxZones = 16;
    static constexpr int kMaxQueryResults = 256;

    // Opens a zone with the given flags (DamageZone bits; active is added) in the
    // first free slot and deals its initial damage; the effect and sound only with
    // showEffects. Nothing at all when the 16 slots are taken (logged).
    static void AddStunZone(const Qorv::Vector3& centre, const Qorv::Vector3& effectPos, int flags, CGameOid* source,
                            bool showEffects, const CParamBlockStunAndDamage* block, EInflictorType inflictor,
                            const Qorv::Quat* effectRot);
    // Advances every live zone: growth and per-second damage, or only the final damage on its last tick.
    static void Update(float dt);
    // Frees every slot at once, without final damage; the used count stays.
    static void ResetStunZones();
    // Zones draw nothing.
    static void Draw();

    static int GetUsedCount() { return sNumDamageZones; }
    static const DamageZone& GetZone(int slot) { return sDamageZoneList[slot]; }

private:
    static DamageZone sDamageZoneList[kMaxZones];
    static int sNumDamageZones;
};
