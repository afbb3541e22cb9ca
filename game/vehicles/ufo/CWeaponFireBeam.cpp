/*
 * Runs the saucer's continuous beam: each enabled tick casts a ray along the aim, and its end
 * point places the beam, the ground fire, the area damage and the reticule. While the trigger
 * holds, _update drains energy and deals damage scaled by dt; PersistantUpdate refills the store
 * after a pause without firing. Upgrade set 0 selects capacity, recharge and its sound, set 1 the
 * looks, rumble and damage. _setWeaponParams has to succeed before the weapon is used, and the
 * upgrade callback it registers holds a raw pointer until the destructor removes it.
 */
#include "game/vehicles/ufo/CWeaponFireBeam.h"

#include <cmath>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionFilter.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Scalar.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/CCamera.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CSound.h"
#include "framework/sound/SoundManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidProp.h"
#include "game/actors/DamageTypes.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/ufo/CParamBlockWeaponFireBeam.h"
#include "game/world/CBuilding.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponFireBeam)
QORV_DEFINE_GETAS(CWeaponFireBeam, CWeaponUfo)

namespace {

// The closest hit of one cast.
class CFireBeamClosestHit final : public ISectRayHitCollector
{
public:
    float AddRayHit(const ISectRayHit& hit) override
    {
        // Hits may come in any order: fractions 0.7, 0.4, 0.5 leave 0.4. On a tie the first one
        // stays.
        if (hit.mfFraction < mHit.mfFraction)
            mHit = hit;
        return mHit.mfFraction;
    }
    ISectRayHit mHit;
};

} // namespace

// Uses no weapon state. A result can have mbHit set and a null mpOwner, when the hit has no body
// or the body no owner, so callers have to check both.
CWeaponFireBeam::SBeamRayHit CWeaponFireBeam::CastBeamRay(const Qorv::Vector3& from, const Qorv::Vector3& to,
                                                          uint32_t layer, uint16_t systemGroup)
{
    SBeamRayHit result;
    CFireBeamClosestHit closest;
    // A hit at the very end of the ray (fraction 1) counts as a miss. Written as a negated
    // comparison, the test also rejects a fraction that is not a number.
    if (!ISect::CastRayCollect(from, to, CollisionShapes::FilterInfo(layer, systemGroup), nullptr, closest) ||
        !(closest.mHit.mfFraction < 1.0f))
        return result;
    result.mbHit = true;
    result.mfFraction = closest.mHit.mfFraction;
    result.mpOwner = closest.mHit.mpBody ? closest.mHit.mpBody->GetOwner() : nullptr;
    return result;
}

CWeaponFireBeam::CWeaponFireBeam()
{
    // One collision group per weapon, passed with each ray as part of its filter info. CastBeamRay
    // takes 16 bits, so the number is cut to fit: 0x12345 becomes 0x2345. Without a filter the
    // group is 0.
    muSystemGroup =
        PhysicsManager::gpFilter ? static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup() & 0xFFFFu) : 0;
}

CWeaponFireBeam::~CWeaponFireBeam()
{
    _destroySoundsEnergyUpgrade();
    delete mpReticule;
    mpReticule = nullptr;
    CInventoryManager* inventory = CInventoryManager::Instance();
    // Unregisters only while this weapon is still the registered user; otherwise it would cut off
    // another weapon that has registered for the same upgrade since.
    if (inventory && inventory->GetUpgradeCallbackUser(kUpgradeable) == this)
        inventory->UnregisterUpgradeCallback(kUpgradeable);
}

// Clamped because the result directly indexes the per-level arrays of the tuning block. The
// inventory manager must exist.
unsigned int CWeaponFireBeam::_level(unsigned int set) const
{
    return CParamBlockWeaponFireBeam::ClampLevel(CInventoryManager::Instance()->GetUpgradeLevel(kUpgradeable, set));
}

// Null without an owner or when the owner is not a saucer, so callers test the result.
CGameOidUfo* CWeaponFireBeam::_saucer() const
{
    return mpOwner ? static_cast<CGameOidUfo*>(mpOwner->GetAs(&CGameOidUfo::s_ClassInfo)) : nullptr;
}

// ---- set-up ----

bool CWeaponFireBeam::_setWeaponParams(const CParamBlockWeapon* params)
{
    if (!CWeaponUfo::_setWeaponParams(params))
        return false;
    // Has to be set before _initEffects and the sound calls below, which read the tuning through
    // the member.
    mpTuning = _tuningAs<CParamBlockWeaponFireBeam>(params);
    if (!mpTuning)
        return false;
    if (!_initEffects())
    {
        Qorv::Log::Error("Weapons", "the death ray's ground fire or muzzle flash cannot be made");
        return false;
    }
    const unsigned int energyLevel = _level(0);
    // The weapon starts with a full store for its current level.
    mfEnergy = mpTuning->mafMaxEnergy[energyLevel];
    mfRechargeDelay = mpTuning->mafRechargeDelay[energyLevel];
    mVisuals.CreateSound(mpTuning->GetLook(_level(1)), mpOwner);
    _createRechargeSound();
    mReticuleMatrix = Qorv::Matrix4::IDENTITY;
    // Parameters may be set more than once, so the former reticule is freed before the pointer is
    // overwritten.
    delete mpReticule;
    mpReticule = CBeamVisuals::MakeModelObject(mpTuning->mpTargetingReticule, &mReticuleMatrix);
    // Registered last, so an upgrade cannot call back into a weapon that is only half set up.
    CInventoryManager::Instance()->RegisterUpgradeCallback(kUpgradeable, &CWeaponFireBeam::HandleUpgradeCallback, this);
    return true;
}

bool CWeaponFireBeam::_initEffects()
{
    return mVisuals.Create(mpTuning->GetLook(_level(1)),
                           ObjectReferenceAs<CEffectArchetype>(mpTuning->mpMuzzleFlashEffect));
}

void CWeaponFireBeam::_destroySoundsEnergyUpgrade()
{
    SoundManager::DestroySound(mpRechargeSound);
    mpRechargeSound = nullptr;
}

void CWeaponFireBeam::_createRechargeSound()
{
    _destroySoundsEnergyUpgrade();
    mpRechargeSound = CBeamVisuals::MakeAttachedSound(mpTuning->GetRechargeSound(_level(0)), mpOwner);
}

// The context must be the weapon passed at registration. Only objects built for a level are remade
// here; capacities, rates and damage are looked up by level on use. Stored energy is untouched:
// 100 of 100 units becomes 100 of 150 after an upgrade, and the rest recharges.
void CWeaponFireBeam::HandleUpgradeCallback(CInventoryManager::EUpgradeable, unsigned short set, void* weapon)
{
    auto* beam = static_cast<CWeaponFireBeam*>(weapon);
    if (!beam || !beam->mpTuning)
        return;
    if (set == 1)
    {
        // A failure is only logged: the weapon keeps running and the saucer is still notified.
        if (!beam->_initEffects())
            Qorv::Log::Error("Weapons", "the upgraded death ray's ground fire or muzzle flash cannot be made");
        beam->mVisuals.ShowBeams(true);
        beam->mVisuals.CreateSound(beam->mpTuning->GetLook(beam->_level(1)), beam->mpOwner);
    }
    else if (set == 0)
    {
        beam->_createRechargeSound();
    }
    if (CGameOidUfo* saucer = beam->_saucer())
        saucer->DoUpgradeNotification();
}

// ---- switching and the trigger ----

bool CWeaponFireBeam::_canSwitchFrom()
{
    // No switching away in mid-burst: the trigger has to be released, or the store run dry, first.
    return CWeaponUfo::_canSwitchFrom() && !IsWeaponFiring();
}

void CWeaponFireBeam::_switchFrom()
{
    CWeaponUfo::_switchFrom();
    mVisuals.Hide();
    if (mpRechargeSound)
        mpRechargeSound->Stop();
}

void CWeaponFireBeam::_switchTo()
{
    if (!IsEMPEffectOn())
        CWeaponUfo::_switchTo();
    // Cleared even when the EMP skips the base switch, so the weapon never comes up firing; it
    // takes a new press.
    muFlags &= ~kFlagFiring;
}

void CWeaponFireBeam::_triggerPress()
{
    // Any energy above 0 is enough to start. With less than one tick's drain left, the beam burns
    // for that one tick and _update then stops it.
    if (!(mfEnergy > 0.0f) || !IsEnabled() || !mpTuning)
        return;
    muFlags |= kFlagFiring;
    mVisuals.SetSoundPlaying(true);
    const int player = GetOwnerPlayerId();
    // Rumble is optional: it needs a sequence for the damage level and a player, -1 meaning there
    // is none.
    if (const CVibrationSequence* rumble = mpTuning->GetFireVibSequence(_level(1)))
        if (player != -1)
            ProtoControls::BeginContinuousVibration(player, *rumble);
}

void CWeaponFireBeam::_triggerRelease()
{
    CWeaponUfo::_triggerRelease();
    // Skipped if the store ran dry while the trigger was held, since _update has then already
    // stopped the sound and the rumble.
    if (IsWeaponFiring())
        _stopFiring();
}

// Shared by the trigger release and the empty store. It undoes what _triggerPress began, and ends
// the rumble under the same two conditions that started it.
void CWeaponFireBeam::_stopFiring()
{
    muFlags &= ~kFlagFiring;
    mVisuals.SetSoundPlaying(false);
    const int player = GetOwnerPlayerId();
    if (mpTuning && mpTuning->GetFireVibSequence(_level(1)) && player != -1)
        ProtoControls::FinishContinuousVibration(player);
}

void CWeaponFireBeam::_EMPEffectOn()
{
    CWeaponUfo::_EMPEffectOn();
    if (CAnimObject* anim = GetAnimObject())
        anim->Disable();
}

void CWeaponFireBeam::_EMPEffectOff()
{
    CWeaponUfo::_EMPEffectOff();
    if (CAnimObject* anim = GetAnimObject())
        anim->Enable();
}

// ---- the ray ----

bool CWeaponFireBeam::_castRay(CRigidBodyOwner*& owner, bool& clampedAtWater)
{
    // Leaves the end of the beam in mEndPoint, which the visuals, the area damage and the reticule
    // read afterwards. The return value speaks of a solid hit alone; water is reported through
    // clampedAtWater.
    const float length = GetMaxWeaponRange();
    const Qorv::Vector3 from = mPosition;
    mEndPoint = from + mAimDirection * length;
    const SBeamRayHit hit = CastBeamRay(from, mEndPoint, kCollisionLayer, muSystemGroup);
    // The fraction is a share of the full length: range 200 with a hit at 0.25 puts the end 50
    // units out.
    if (hit.mbHit)
        mEndPoint = from + mAimDirection * (length * hit.mfFraction);
    owner = hit.mpOwner;
    clampedAtWater = false;
    if (const CWaterHeightManager* water = CWaterHeightManager::Instance())
    {
        Qorv::Vector3 crossing;
        // Comes after the solid hit has shortened the line, so only water between the weapon and
        // that hit can shorten it further.
        if (water->ClampLineAtWater(crossing, from, mEndPoint))
        {
            mEndPoint = crossing;
            clampedAtWater = true;
        }
    }
    return hit.mbHit;
}

// Run with the trigger up, for its effect on mEndPoint: the reticule keeps following the aim while
// nothing is damaged.
void CWeaponFireBeam::_fireTracer()
{
    CRigidBodyOwner* owner = nullptr;
    bool water = false;
    _castRay(owner, water);
}

bool CWeaponFireBeam::_fireBeam(const float damage[2])
{
    CRigidBodyOwner* owner = nullptr;
    bool water = false;
    const bool hit = _castRay(owner, water);
    if (hit)
        _doDamage(owner ? static_cast<CGameOid*>(owner->GetAs(&CGameOid::s_ClassInfo)) : nullptr, damage);
    // True when the beam ended on something, water included. A beam that runs out in open air
    // returns false, and _update then deals no area damage.
    return hit || water;
}

// damage[0] is for buildings and damage[1] for props. Any other object is still told of the hit,
// with an amount of 0, so its own damage handling runs.
void CWeaponFireBeam::_doDamage(CGameOid* object, const float damage[2])
{
    if (!object)
        return;
    float amount = 0.0f;
    if (object->GetAs(&CBuilding::s_ClassInfo))
        amount = damage[0];
    else if (object->GetAs(&CGameOidProp::s_ClassInfo))
        amount = damage[1];
    object->TakeDamage(amount, kDamageActionBeam, kDamageUfoBeam, mPosition,
                       static_cast<EInflictorType>(GetOwnerPlayerId()));
}

// Hits props and buildings in a box around the end point, not a sphere: radius 5 makes a box 10
// wide whose corners are about 8.7 away. The object struck directly is not left out, so it can
// take both the direct and the area amount in one tick. A radius of 0 turns area damage off.
void CWeaponFireBeam::_doAEDamage(const float damage[2])
{
    const float radius = mpTuning->mafAERadius[_level(1)];
    CSpacialManager* grid = CSpacialManager::Instance();
    if (!(radius > 0.0f) || !grid)
        return;
    const Qorv::Vector3 half(radius, radius, radius);
    Qorv::FixedArray<void*, kMaxAreaObjects> found;
    const auto inflictor = static_cast<EInflictorType>(GetOwnerPlayerId());
    // Read once: a damage hook could not change them, but the compiler cannot know that.
    const float propAmount = damage[1];
    const float buildingAmount = damage[0];
    const Qorv::Vector3 from = mPosition;
    // The grid lists props and buildings apart, so each list's amount is known without asking.
    grid->FindObjects(found, CSpacialManager::kProp, mEndPoint, half, nullptr, nullptr);
    for (int32_t i = 0; i < found.GetCount(); ++i)
        static_cast<CGameOidProp*>(found[i])->TakeDamage(propAmount, kDamageActionBeam, kDamageUfoBeam, from,
                                                         inflictor);
    // The list is reused and holds untyped pointers. Without clearing it, the props would be
    // damaged again with the building amount.
    found.Clear();
    grid->FindObjects(found, CSpacialManager::kBuilding, mEndPoint, half, nullptr, nullptr);
    for (int32_t i = 0; i < found.GetCount(); ++i)
        static_cast<CGameOid*>(found[i])->TakeDamage(buildingAmount, kDamageActionBeam, kDamageUfoBeam, from,
                                                     inflictor);
}

// ---- the tick ----

void CWeaponFireBeam::_update(float dt)
{
    CWeaponUfo::_update(dt);
    if (!mpTuning)
        return;
    if (!IsEnabled())
    {
        mVisuals.Hide();
    }
    else if (!IsWeaponFiring())
    {
        mVisuals.ShowBeams(true);
        _fireTracer();
        mVisuals.ShowIdle();
    }
    else
    {
        mVisuals.ShowBeams(true);
        const unsigned int energyLevel = _level(0);
        // Set again on every firing tick, so the pause before recharging is counted from the end
        // of the burst.
        mfRechargeDelay = mpTuning->mafRechargeDelay[energyLevel];
        if (!_isUnlimitedAmmoSelected())
        {
            mfEnergy -= mpTuning->mfUnitsPerSecondDischarge * dt;
            // The beam still burns for the rest of this update.
            if (mfEnergy <= 0.0f)
            {
                mfEnergy = 0.0f;
                _stopFiring();
            }
        }
        const unsigned int damageLevel = _level(1);
        // Damage per second times dt, so the total does not depend on the tick rate: 600 per
        // second at 1/60 s is 10 a tick. The order, building then prop, is the one _doDamage and
        // _doAEDamage index by.
        const float direct[2] = {mpTuning->mafBuildingDPS[damageLevel] * dt, mpTuning->mafPropDPS[damageLevel] * dt};
        const float area[2] = {mpTuning->mafBuildingAEDPS[damageLevel] * dt, mpTuning->mafPropAEDPS[damageLevel] * dt};
        if (_fireBeam(direct))
            _doAEDamage(area);
        mVisuals.ShowFiring(mEndPoint, mPosition, mRotation);
    }
    // The firing state is read afresh: if the store ran dry above, the beam has dealt its damage
    // for this tick but is already placed as not firing.
    mVisuals.PlaceBeam(0, IsWeaponFiring(), mPosition, mEndPoint, dt);
    // Has to run before the scaling: it rebuilds the matrix from identity, which would wipe a
    // scale applied earlier.
    _updateRenderObjectsPosAndRot(dt);
    _updateRenderObjectsScale();
}

// Does the refill, while the drain is in _update. The store also refills when the weapon is not
// selected; only the sound asks for that.
void CWeaponFireBeam::PersistantUpdate(float dt)
{
    if (!mpTuning)
        return;
    if (IsWeaponFiring())
    {
        if (mpRechargeSound)
            mpRechargeSound->Stop();
        return;
    }
    const unsigned int level = _level(0);
    const float maxEnergy = mpTuning->mafMaxEnergy[level];
    mfRechargeDelay -= dt;
    if (mfRechargeDelay < 0.0f)
        mfRechargeDelay = 0.0f;
    // The clamp above makes the comparison with 0 exact. The tick in which the delay ends refills
    // for its whole dt: with 0.01 s left and a dt of 0.02, all 0.02 s count.
    if (mfRechargeDelay == 0.0f)
    {
        mfEnergy += mpTuning->mafRechargePerSec[level] * dt;
        if (mfEnergy > maxEnergy)
            mfEnergy = maxEnergy;
    }
    if (!mpRechargeSound)
        return;
    if (mfEnergy < maxEnergy && IsSelected())
    {
        mpRechargeSound->Play();
        // Below the capacity, so the capacity is above 0 here.
        mpRechargeSound->SetPitch(1.0f + mfEnergy * mpTuning->mafRechargeMaxPitchBend[level] / maxEnergy);
    }
    else
    {
        mpRechargeSound->Stop();
    }
}

float CWeaponFireBeam::GetChargePercentage()
{
    const float maxEnergy = mpTuning ? mpTuning->mafMaxEnergy[_level(0)] : 0.0f;
    // Reads as full when there is no tuning yet or the capacity is 0, which also avoids the
    // division.
    return maxEnergy != 0.0f ? mfEnergy / maxEnergy : 1.0f;
}

// ---- the reticule ----

void CWeaponFireBeam::Render()
{
    if (IsEnabled() && mpReticule)
        mpReticule->Render();
}

void CWeaponFireBeam::_updateRenderObjectsPosAndRot(float dt)
{
    const CGameOidUfo* saucer = _saucer();
    const float yaw = saucer ? saucer->GetYaw() : 0.0f;
    // The heading is level, whatever the saucer's tilt. Yaw 0 gives heading (0, 0, 1) and side
    // (-1, 0, 0); without a saucer that is the result too.
    const Qorv::Vector3 heading(std::sin(yaw), 0.0f, std::cos(yaw));
    const Qorv::Vector3 side(-heading.z, heading.y, heading.x);
    const Qorv::Vector3 up(0.0f, 1.0f, 0.0f);
    // Both are perpendicular to the heading: a turn about it is v cos a + (h x v) sin a.
    const float c = std::cos(mfReticuleSpinAngle);
    const float s = std::sin(mfReticuleSpinAngle);
    // At a spin of 90 degrees and yaw 0, up (0, 1, 0) turns into (-1, 0, 0), where side was, and
    // side turns into (0, -1, 0).
    const auto turn = [&heading, c, s](const Qorv::Vector3& v) {
        const Qorv::Vector3 cross(heading.y * v.z - heading.z * v.y, heading.z * v.x - heading.x * v.z,
                                  heading.x * v.y - heading.y * v.x);
        return v * c + cross * s;
    };
    const Qorv::Vector3 rows[4] = {turn(side), turn(up), heading, mEndPoint};
    mReticuleMatrix = Qorv::Matrix4::IDENTITY;
    for (int r = 0; r < 4; ++r)
    {
        // The rows are the three axes and then the position, so the translation sits in elements
        // 12 to 14. The fourth column keeps its identity values.
        mReticuleMatrix.m[4 * r + 0] = rows[r].x;
        mReticuleMatrix.m[4 * r + 1] = rows[r].y;
        mReticuleMatrix.m[4 * r + 2] = rows[r].z;
    }
    mfReticuleSpinAngle -= mpTuning->mfReticuleSpinVelocity * dt;
    // Wrapped so that the angle stays small and keeps its float precision over a long session:
    // -3.2 becomes about 3.08. One turn is enough as long as a tick spins less than a full circle.
    if (mfReticuleSpinAngle > Qorv::kPi)
        mfReticuleSpinAngle -= 2.0f * Qorv::kPi;
    else if (mfReticuleSpinAngle < -Qorv::kPi)
        mfReticuleSpinAngle += 2.0f * Qorv::kPi;
}

// Grows with the camera's height above the end point, to offset the shrinking with distance: a
// factor of 0.02 at 50 units up gives 1.0. Without an avatar, local player or camera the scale is
// 1.
float CWeaponFireBeam::_calcReticuleScale() const
{
    const auto* avatar = mpOwner ? static_cast<CGameOidAvatar*>(mpOwner->GetAs(&CGameOidAvatar::s_ClassInfo)) : nullptr;
    const CLocalPlayer* player = avatar ? avatar->GetLocalPlayer() : nullptr;
    const CCamera* camera = player ? player->GetCamera(player->GetCurrentCameraType()) : nullptr;
    if (!camera)
        return 1.0f;
    return mpTuning->mfReticuleScalingFactor * (camera->mData.mPosition.y - mEndPoint.y);
}

void CWeaponFireBeam::_updateRenderObjectsScale()
{
    // Stored before the null check, so the member is current even when there is no reticule to
    // draw.
    mfReticuleScale = _calcReticuleScale();
    if (!mpReticule)
        return;
    // About the end point: the translation row, which is the end point, stays.
    for (unsigned int lod = 0; lod < mpReticule->GetNumLods(); ++lod)
        if (mpReticule->mapLods[lod])
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    mReticuleMatrix.m[4 * r + c] *= mfReticuleScale;
}
