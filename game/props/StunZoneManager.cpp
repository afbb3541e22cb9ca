/*
 * Keeps a fixed table of spherical damage zones and applies their damage to humans, props,
 * buildings and avatars. AddStunZone fills an inactive slot from a parameter block and at once
 * deals the opening damage with its shake, effects and AI scare. Update then ages the active
 * zones, deals damage scaled by the tick and, when a zone's life runs out, a closing hit before
 * the slot is released. Opening, running and closing damage all pass through DamageZoneDoDamage,
 * which also hurls props. The table and its used count are static state shared by AddStunZone,
 * Update and ResetStunZones.
 */
#include "game/props/StunZoneManager.h"

#include <cmath>

#include "engine/core/containers/FixedArray.h"
#include "engine/core/system/CallTrace.h"
#include "framework/camera/CCameraShake.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisual.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "platform/Log.h"

DamageZone StunZoneManager::sDamageZoneList[StunZoneManager::kMaxZones];
// The bound of the slots Update visits, not the number of active zones. With slots 0 to 2 filled
// and slot 1 expired it stays 3, and the next zone goes into slot 1.
int StunZoneManager::sNumDamageZones = 0;

namespace {

using QueryList = Qorv::FixedArray<void*, StunZoneManager::kMaxQueryResults>;

// The filters get the grid's raw pointer, and a static_cast from void* adjusts nothing, so each
// must cast to the type the object was entered as: CGameOidProp for kProp clients, CGameOid for
// buildings.
bool _findHumanTypes(const void* object, CSpacialManager::EClientType, const Qorv::Vector3&, const Qorv::Vector3&,
                     void*)
{
    return static_cast<const CGameOidProp*>(object)->GetGameOidType() == CGameOid::kTagAIHuman;
}

bool _findPropTypes(const void* object, CSpacialManager::EClientType, const Qorv::Vector3&, const Qorv::Vector3&, void*)
{
    return static_cast<const CGameOidProp*>(object)->GetGameOidType() == CGameOid::kTagProp;
}

// Buildings enter the grid as their actor part.
bool _findBuildingTypes(const void* object, CSpacialManager::EClientType, const Qorv::Vector3&, const Qorv::Vector3&,
                        void*)
{
    return static_cast<const CGameOid*>(object)->GetGameOidType() == CGameOid::kTagBuilding;
}

// Left squared so that callers compare it with a squared radius and need no square root.
float DistanceSquared(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Hurts the humans and props, buildings and avatars in the zone; returns how many props it hurled.
int DamageZoneDoDamage(DamageZone* zone, float damage, float buildingDamage, float playerDamage)
{
    int hurled = 0;
    CSpacialManager* grid = CSpacialManager::Instance();
    const Qorv::Vector3 half(zone->radius, zone->radius, zone->radius);
    QueryList found;
    // A zone that only throws still runs this query; its targets then get TakeDamage with 0 before
    // the throw is considered.
    if (grid && (damage > 0.0f || zone->throwSpeed > 0.0f))
    {
        const bool humans = (zone->flags & DamageZone::kHitsHumans) != 0;
        const bool props = (zone->flags & DamageZone::kHitsProps) != 0;
        if (humans || props)
        {
            // At least one of the two flags is set here, so the last choice means humans alone.
            // With both set, no type filter is passed.
            CSpacialManager::FilterFn filter = humans && props ? nullptr : props ? _findPropTypes : _findHumanTypes;
            grid->FindObjects(found, CSpacialManager::kProp, zone->centre, half, filter, nullptr);
        }
        for (int32_t i = 0; i < found.GetCount(); ++i)
        {
            CGameOidProp* prop = static_cast<CGameOidProp*>(found[i]);
            if (static_cast<const CGameOid*>(prop) == zone->source || !prop->IsEnabled())
                continue;
            Qorv::Vector3 target;
            prop->GetTargetPoint(target, static_cast<ETargetPointType>(2));
            const CParamBlockProp* pb = prop->GetPropParameterBlock();
            // The prop's own collide radius widens the zone: radius 5 and collide radius 1.5 reach
            // 6.5, so a target point 6.4 away is hit (40.96 < 42.25). The negated test also skips
            // a distance that is NaN.
            const float reach = zone->radius + (pb ? pb->mfCollideRadius : 0.0f);
            if (!(DistanceSquared(zone->centre, target) < reach * reach) || prop->IsBeingCarried())
                continue;
            prop->TakeDamage(damage, zone->damageAction, zone->damageType, zone->centre, zone->inflictor);
            // The carried test is repeated because TakeDamage has run since the first one. A prop
            // already thrown is left alone, so a zone that lasts several ticks does not relaunch
            // it in flight.
            if (!(zone->throwSpeed > 0.0f) || !prop->GetPhysicsBody() ||
                (prop->GetPropFlags() & CGameOidProp::kFlagBodyOutOfWorld) || prop->IsBeingCarried() ||
                prop->IsThrown())
                continue;
            Qorv::Vector3 position;
            prop->GetProvidedPos(position);
            // The upward part is a fixed amount, not the height difference, so near props fly
            // steeper than far ones. With throwUpAmount 4, a prop 3 away along x gives (3, 4, 0),
            // length 5; at throwSpeed 10 it leaves with (6, 8, 0).
            Qorv::Vector3 v(position.x - zone->centre.x, zone->throwUpAmount, position.z - zone->centre.z);
            const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (length == 0.0f)
                continue;
            Qorv::Vector3 dir;
            if (length > 1e-6f)
                dir = Qorv::Vector3(v.x / length, v.y / length, v.z / length);
            prop->ThrowByExplosion(
                Qorv::Vector3(dir.x * zone->throwSpeed, dir.y * zone->throwSpeed, dir.z * zone->throwSpeed),
                zone->inflictor, zone->damageType);
            ++hurled;
        }
    }
    // Buildings are not thrown, so a throw speed alone does not start this query.
    if (grid && buildingDamage > 0.0f && (zone->flags & DamageZone::kHitsBuildings))
    {
        // The box alone decides: a building's extent is larger than its centre suggests.
        found.Clear();
        grid->FindObjects(found, CSpacialManager::kBuilding, zone->centre, half, _findBuildingTypes, nullptr);
        for (int32_t i = 0; i < found.GetCount(); ++i)
        {
            CGameOid* building = static_cast<CGameOid*>(found[i]);
            if (building != zone->source)
                building->TakeDamage(buildingDamage, zone->damageAction, zone->damageType, zone->centre,
                                     zone->inflictor);
        }
    }
    if (playerDamage > 0.0f && (zone->flags & DamageZone::kHitsAvatars))
    {
        // Avatars are tested by their provided position against the bare radius, without the
        // collide radius that props get, and they are not hurled.
        const float radius2 = zone->radius * zone->radius;
        for (int i = 0; i < CPlayerManager::smiNumLocalPlayers && i < CPlayerManager::kMaxLocalPlayers; ++i)
        {
            const CLocalPlayer* player = CPlayerManager::smapLocalPlayerList[i];
            CGameOid* avatar = player ? player->GetLocalAvatar() : nullptr;
            if (!avatar || !avatar->IsEnabled() || avatar == zone->source)
                continue;
            Qorv::Vector3 position;
            avatar->GetProvidedPos(position);
            if (DistanceSquared(position, zone->centre) < radius2)
                avatar->TakeDamage(playerDamage, zone->damageAction, zone->damageType, zone->centre, zone->inflictor);
        }
    }
    return hurled;
}

// Overwrites every field, so nothing of the slot's previous zone survives. The block's values are
// copied and the block itself is not kept, so later changes to it do not reach a running zone.
void DamageZoneSetup(DamageZone* zone, const Qorv::Vector3& centre, unsigned int flags, const CGameOid* source,
                     const CParamBlockStunAndDamage* block, EInflictorType inflictor)
{
    zone->flags = flags | DamageZone::kActive;
    zone->centre = centre;
    zone->radius = block->mfInitialRadius;
    zone->maxRadius = block->mfMaxRadius;
    zone->growthRate = block->GetGrowthRate();
    zone->remainingLife = block->mfLifetime;
    zone->damagePerSecond = block->mfDamagePerSecond;
    zone->playerDamagePerSecond = block->mfPlayerDamagePerSecond;
    zone->buildingDamagePerSecond = block->mfBuildingDamagePerSecond;
    zone->finalDamage = block->mfFinalDamage;
    zone->playerFinalDamage = block->mfPlayerFinalDamage;
    zone->buildingFinalDamage = block->mfBuildingFinalDamage;
    zone->throwSpeed = block->mfThrowSpeed;
    zone->throwUpAmount = block->mfThrowUpAmount;
    zone->damageAction = static_cast<EDamageAction>(block->meDamageAction);
    zone->damageType = static_cast<EDamageType>(block->meDamageType);
    zone->inflictor = inflictor;
    zone->source = source;
}

// Damage spreads from the zone's centre, while the effect, the sound and the scare use effectPos.
// The camera shake and the scare happen even when showEffects is false.
void DoInitialDamage(int slot, DamageZone* zone, const CParamBlockStunAndDamage* block, bool showEffects,
                     const Qorv::Vector3& effectPos, const Qorv::Quat* effectRot)
{
    const int hurled =
        DamageZoneDoDamage(zone, block->mfInitialDamage, block->mfBuildingInitialDamage, block->mfPlayerInitialDamage);
    if (hurled > 0)
        Qorv::Log::Debug("StunZones", "zone %d at %.1f %.1f %.1f hurls %d props", slot,
                         static_cast<double>(zone->centre.x), static_cast<double>(zone->centre.y),
                         static_cast<double>(zone->centre.z), hurled);
    if (block->mpCameraShake)
        block->mpCameraShake->Start(1.0f);
    if (showEffects)
    {
        if (block->mpExplosionEffect)
        {
            if (CVisual* visual = block->mpExplosionEffect->MakeVisual())
            {
                visual->SetControlPos(effectPos);
                visual->SetControlRot(effectRot ? *effectRot : Qorv::Quat());
                visual->Enable();
                // Both branches let the visual run without an owner here; a CEffect has its own
                // flag for that, other visuals use the general call.
                if (CEffect* effect = static_cast<CEffect*>(visual->GetAs(&CEffect::s_ClassInfo)))
                    effect->SetFireAndForget(true);
                else
                    visual->DoFireAndForget();
            }
        }
        if (block->mpExplosionSound)
            SoundManager::PlayFireAndForget(block->mpExplosionSound, effectPos, 1.0f);
    }
    CGameOidProp::ScareAI(effectPos, block->mfFear, true, nullptr, 1.0f, false);
}

} // namespace

void StunZoneManager::AddStunZone(const Qorv::Vector3& centre, const Qorv::Vector3& effectPos, int flags,
                                  CGameOid* source, bool showEffects, const CParamBlockStunAndDamage* block,
                                  EInflictorType inflictor, const Qorv::Quat* effectRot)
{
    Qorv::CallTrace::Record("StunZoneManager::AddStunZone", flags, static_cast<int>(inflictor));
    if (!block)
        return;
    int slot = 0;
    // Stops at the first gap, or at the used count when there is none. It can reach kMaxZones only
    // when all 16 slots are active.
    while (slot < sNumDamageZones && (sDamageZoneList[slot].flags & DamageZone::kActive))
        ++slot;
    if (slot == kMaxZones)
    {
        Qorv::Log::Warning("StunZones", "all %d zones are in use: a zone at %.1f %.1f %.1f is dropped", kMaxZones,
                           static_cast<double>(centre.x), static_cast<double>(centre.y), static_cast<double>(centre.z));
        return;
    }
    if (slot == sNumDamageZones)
        ++sNumDamageZones;
    DamageZone* zone = &sDamageZoneList[slot];
    DamageZoneSetup(zone, centre, static_cast<unsigned int>(flags), source, block, inflictor);
    DoInitialDamage(slot, zone, block, showEffects, effectPos, effectRot);
}

void StunZoneManager::Update(float dt)
{
    Qorv::CallTrace::Record("StunZoneManager::Update");
    for (int slot = 0; slot < sNumDamageZones; ++slot)
    {
        DamageZone* zone = &sDamageZoneList[slot];
        if (!(zone->flags & DamageZone::kActive))
            continue;
        // Life is taken off first, so the last tick deals the final damage instead of the
        // per-second share. A life of 0.05 at 0.016 per tick gives three running ticks (0.034,
        // 0.018, 0.002 left) and ends on the fourth.
        zone->remainingLife -= dt;
        if (zone->remainingLife <= 0.0f)
        {
            DamageZoneDoDamage(zone, zone->finalDamage, zone->buildingFinalDamage, zone->playerFinalDamage);
            // Cleared after the final damage, so a zone opened while that damage is dealt cannot
            // take this slot. The count shrinks just when the last slot ends, as lower ones must
            // stay within the loop's bound.
            zone->flags &= ~DamageZone::kActive;
            if (slot == sNumDamageZones - 1)
                --sNumDamageZones;
            continue;
        }
        if (zone->radius != zone->maxRadius)
        {
            // Growth comes before the damage, which therefore uses the new radius. From 2 to a
            // maximum of 5 at rate 10 and dt 0.1 the radius goes 3, 4, 5; a negative rate shrinks
            // it and is clamped from the other side.
            zone->radius += zone->growthRate * dt;
            if (zone->growthRate > 0.0f ? zone->radius > zone->maxRadius : zone->radius < zone->maxRadius)
                zone->radius = zone->maxRadius;
        }
        DamageZoneDoDamage(zone, dt * zone->damagePerSecond, dt * zone->buildingDamagePerSecond,
                           dt * zone->playerDamagePerSecond);
    }
}

void StunZoneManager::ResetStunZones()
{
    Qorv::CallTrace::Record("StunZoneManager::ResetStunZones");
    // The other fields keep their old values until the slot is filled again; Update skips a slot
    // by this flag alone.
    for (int slot = 0; slot < sNumDamageZones; ++slot)
        sDamageZoneList[slot].flags &= ~DamageZone::kActive;
}

void StunZoneManager::Draw()
{
    Qorv::CallTrace::Record("StunZoneManager::Draw");
}
