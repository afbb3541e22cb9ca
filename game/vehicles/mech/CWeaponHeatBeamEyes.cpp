/*
 * Fires a continuous beam from two eyes, or draws thin aiming lasers while the trigger is up. The
 * trigger methods only set the firing flag and the sound; _update does the work, casting one ray
 * from the weapon's position and then running both beams to the end point it leaves in mEndPoint.
 * Damage and radius are looked up by upgrade level at each use, while the visuals and sound are
 * built for a level and rebuilt by the upgrade callback. _setWeaponParams must have succeeded
 * before an update does anything.
 */
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"

#include <algorithm>
#include <cmath>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionFilter.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/VectorMath.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CSpacialManager.h"
#include "game/props/CGameOidProp.h"
#include "game/actors/DamageTypes.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/mech/CParamBlockWeaponHeatBeamEyes.h"
#include "game/vehicles/ufo/CWeaponFireBeam.h"
#include "game/world/CBuilding.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponHeatBeamEyes)
QORV_DEFINE_GETAS(CWeaponHeatBeamEyes, CWeapon)

CWeaponHeatBeamEyes::CWeaponHeatBeamEyes()
{
    // The group is cut to its low 16 bits to fit the field; without a collision filter it is 0.
    // Every ray of this weapon is cast with it.
    muSystemGroup =
        PhysicsManager::gpFilter ? static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup() & 0xFFFFu) : 0;
}

CWeaponHeatBeamEyes::~CWeaponHeatBeamEyes()
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    // The callback slot is cleared only while it still names this weapon, so a registration made
    // since by another weapon survives. Without this step the inventory would keep a pointer to a
    // destroyed object.
    if (mbListening && inventory && inventory->GetUpgradeCallbackUser(kUpgradeable) == this)
        inventory->UnregisterUpgradeCallback(kUpgradeable);
}

unsigned int CWeaponHeatBeamEyes::_level() const
{
    // The level is read afresh on each call and clamped to the two-entry tables, so an upgrade
    // level of 2 reads index 1.
    return CParamBlockWeaponHeatBeamEyes::ClampLevel(CInventoryManager::Instance()->GetUpgradeLevel(kUpgradeable, 0));
}

// ---- set-up ----

bool CWeaponHeatBeamEyes::_setWeaponParams(const CParamBlockWeapon* params)
{
    if (!CWeapon::_setWeaponParams(params))
        return false;
    // A block of another type gives null here and the weapon refuses it.
    mpTuning = _tuningAs<CParamBlockWeaponHeatBeamEyes>(params);
    if (!mpTuning)
        return false;
    // Firing would show and place visuals that were never made.
    if (!_initEffects())
    {
        Qorv::Log::Error("Weapons", "the heat beam's ground fire or muzzle flash cannot be made");
        return false;
    }
    mVisuals.CreateSound(mpTuning->GetLook(_level()), mpOwner);
    if (mpTuning->IsPlayerMech())
    {
        // The weapon passes itself as the user pointer, which the static handler casts back.
        // mbListening tells the destructor that there may be a registration to undo.
        CInventoryManager::Instance()->RegisterUpgradeCallback(kUpgradeable,
                                                               &CWeaponHeatBeamEyes::HandleUpgradeCallback, this);
        mbListening = true;
    }
    return true;
}

bool CWeaponHeatBeamEyes::_initEffects()
{
    return mVisuals.Create(mpTuning->GetLook(_level()),
                           ObjectReferenceAs<CEffectArchetype>(mpTuning->mpMuzzleFlashEffect));
}

// Static, because the inventory calls it as a plain function with the weapon as a void pointer.
// Set 0 rebuilds the sound and effects for the new level; other sets skip that and go straight to
// the mech's notification.
void CWeaponHeatBeamEyes::HandleUpgradeCallback(CInventoryManager::EUpgradeable, unsigned short set, void* weapon)
{
    auto* eyes = static_cast<CWeaponHeatBeamEyes*>(weapon);
    if (!eyes || !eyes->mpTuning)
        return;
    if (set == 0)
    {
        eyes->mVisuals.CreateSound(eyes->mpTuning->GetLook(eyes->_level()), eyes->mpOwner);
        if (!eyes->_initEffects())
            Qorv::Log::Error("Weapons", "the upgraded heat beam's ground fire or muzzle flash cannot be made");
        eyes->mVisuals.ShowBeams(true);
    }
    CGameOid* owner = eyes->mpOwner;
    // An owner that is not the player's mech class gives null from GetAs and is not notified.
    if (auto* mech = owner ? static_cast<CGameOidGorbo*>(owner->GetAs(&CGameOidGorbo::s_ClassInfo)) : nullptr)
        mech->DoUpgradeNotification();
}

// ---- switching and the trigger ----

void CWeaponHeatBeamEyes::_switchFrom()
{
    CWeapon::_switchFrom();
    // An aim point left over from before the switch must not draw a laser when the weapon comes
    // back.
    mbAimPointSet = false;
    mVisuals.Hide();
}

void CWeaponHeatBeamEyes::_switchTo()
{
    CWeapon::_switchTo();
    // The weapon comes in idle, so a new trigger press is needed before it burns.
    muFlags &= ~kFlagFiring;
    mVisuals.ShowBeams(true);
}

void CWeaponHeatBeamEyes::_triggerPress()
{
    muFlags |= kFlagFiring;
    mVisuals.SetSoundPlaying(true);
}

void CWeaponHeatBeamEyes::_triggerRelease()
{
    CWeapon::_triggerRelease();
    if (!IsWeaponFiring())
        return;
    muFlags &= ~kFlagFiring;
    mVisuals.SetSoundPlaying(false);
}

// ---- the ray ----

CRigidBodyOwner* CWeaponHeatBeamEyes::_castRay(const Qorv::Vector3& direction, float length)
{
    // The end point starts at full length, so a miss leaves the beam drawn to its whole reach.
    mEndPoint = mPosition + direction * length;
    const CWeaponFireBeam::SBeamRayHit hit =
        CWeaponFireBeam::CastBeamRay(mPosition, mEndPoint, kCollisionLayer, muSystemGroup);
    if (!hit.mbHit)
        return nullptr;
    // The hit fraction runs along the ray: a length of 40 with a fraction of 0.25 puts the end
    // point 10 from the weapon. This is set before the owner is looked at, so the beam also stops
    // at bodies that give null.
    mEndPoint = mPosition + direction * (length * hit.mfFraction);
    // The level's own geometry counts as owned by no one.
    if (hit.mpOwner && hit.mpOwner->GetRigidBodyOwnerType() == kRigidBodyOwnerCollisionWorld)
        return nullptr;
    return hit.mpOwner;
}

float CWeaponHeatBeamEyes::_range() const
{
    // The first fire row gives the reach at every upgrade level; without parameters it is 0.
    return mpParams ? mpParams->maFireRows[0].mfRange : 0.0f;
}

bool CWeaponHeatBeamEyes::_fireTracer()
{
    if (!mbAimPointSet)
        return false;
    // An aim point serves one update only. When the owner stops giving one, the lasers vanish at
    // the next idle update.
    mbAimPointSet = false;
    const Qorv::Vector3 toAim = mAimPoint - mPosition;
    const float distance = Qorv::VectorLength(toAim);
    // A zero distance has no direction and would divide by zero below; written this way, the test
    // turns away NaN as well.
    if (!(distance > 0.0f))
        return false;
    // Up to the aim point or what stands before it, never past the beam's reach.
    _castRay(toAim * (1.0f / distance), std::min(distance, _range()));
    return true;
}

void CWeaponHeatBeamEyes::_damage(CGameOid* object, float amount)
{
    object->TakeDamage(amount, kDamageActionBeam, kDamageGorboHeatBeamEyes, mPosition,
                       static_cast<EInflictorType>(GetOwnerPlayerId()));
}

bool CWeaponHeatBeamEyes::_fireBeam(float damage, float buildingDamage)
{
    CRigidBodyOwner* owner = _castRay(mAimDirection, _range());
    if (!owner)
        return false;
    // An owner that is not a CGameOid takes no damage, yet the method still returns true, so area
    // damage follows at the end point.
    if (auto* object = static_cast<CGameOid*>(owner->GetAs(&CGameOid::s_ClassInfo)))
        _damage(object, object->GetAs(&CBuilding::s_ClassInfo) ? buildingDamage : damage);
    return true;
}

void CWeaponHeatBeamEyes::_doAEDamage(float damage)
{
    const float radius = mpTuning->mafAERadius[_level()];
    CSpacialManager* grid = CSpacialManager::Instance();
    // A radius of 0 or less switches area damage off.
    if (!(radius > 0.0f) || !grid)
        return;
    Qorv::FixedArray<void*, kMaxAreaProps> found;
    // The search is for props alone, at most 128 of them. The body struck by the ray is not left
    // out, so a prop hit directly can take both the beam's and the area's damage.
    grid->FindObjects(found, CSpacialManager::kProp, mEndPoint, Qorv::Vector3(radius, radius, radius), nullptr,
                      nullptr);
    const auto inflictor = static_cast<EInflictorType>(GetOwnerPlayerId());
    for (int32_t i = 0; i < found.GetCount(); ++i)
        static_cast<CGameOidProp*>(found[i])->TakeDamage(damage, kDamageActionBeam, kDamageGorboHeatBeamEyes, mPosition,
                                                         inflictor);
}

// ---- the tick ----

void CWeaponHeatBeamEyes::_update(float dt)
{
    if (!mpTuning)
        return;
    bool drawn = true;
    if (!IsWeaponFiring())
    {
        drawn = _fireTracer();
        mVisuals.ShowIdle();
    }
    else
    {
        // Firing follows the aim direction, so a point given meanwhile is dropped rather than kept
        // for the first idle update.
        mbAimPointSet = false;
        const unsigned int level = _level();
        // The tables hold damage per second: 500 over an update of 0.02 s deals 10. The area
        // damage comes after the ray because it is centred on the end point the ray has just set.
        if (_fireBeam(mpTuning->mafDPS[level] * dt, mpTuning->mafBuildingDPS[level] * dt))
            _doAEDamage(mpTuning->mafAEDPS[level] * dt);
        mVisuals.ShowFiring(mEndPoint, mPosition, mRotation);
    }
    // Only the yaw of the aim is used, so the eyes stay level when the weapon looks up or down.
    // Aiming along +z gives a yaw of 0, a heading of (0, 0, 1) and an offset along +x. The
    // separation is applied to each side, so 0.5 puts the eyes 1 apart.
    const float yaw = std::atan2(mAimDirection.x, mAimDirection.z);
    const Qorv::Vector3 heading(std::sin(yaw), 0.0f, std::cos(yaw));
    const Qorv::Vector3 offset = Qorv::Vector3(heading.z, 0.0f, -heading.x) * mpTuning->mfEyeSeparation;
    maEyes[0] = mPosition + offset;
    maEyes[1] = mPosition - offset;
    for (int eye = 0; eye < kEyes; ++eye)
        mVisuals.PlaceBeam(eye, IsWeaponFiring(), maEyes[eye], mEndPoint, dt);
    // Idle, the thin lasers show where the player aims; with no aim given they
    // would run along the head's rest aim at nothing and read as a beam left behind.
    mVisuals.ShowBeams(drawn);
}
