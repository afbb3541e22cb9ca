/*
 * Turns a held trigger into splitter shots and keeps a reticule on the point the saucer aims at.
 * _setWeaponParams has to accept a splitter block first: it makes the reticule and registers the
 * upgrade callback, and without a block _update stops after the base class's part. Each later
 * update fires if it may, then finds the target point, then writes that point into
 * mReticuleMatrix, whose address the reticule was made with. The charge is not stored but worked
 * out from muLastFireTime, and _doFireEffects and _initProjectile look up the upgrade level when
 * they run.
 */
#include "game/vehicles/ufo/CWeaponPhaseSplitter.h"

#include <cmath>

#include "engine/collision/CollisionFilter.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CWaterHeightManager.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/weapons/CBeamVisuals.h"
#include "game/weapons/projectiles/CProjectilePhaseSplitter.h"
#include "game/vehicles/ufo/CParamBlockWeaponSplitter.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponPhaseSplitter)
QORV_DEFINE_GETAS(CWeaponPhaseSplitter, CWeaponUfo)

CWeaponPhaseSplitter::CWeaponPhaseSplitter()
{
    mbAmmoUsing = false;
    // A group of its own, so the target ray passes through the saucer's own bodies.
    muSystemGroup = PhysicsManager::gpFilter
                        ? static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup() & 0xFFFFu)
                        : uint16_t{0};
}

// The reticule was made with the address of mReticuleMatrix, so it is deleted while that member
// still exists. The inventory holds a raw pointer to this weapon, which has to be withdrawn before
// the memory goes.
CWeaponPhaseSplitter::~CWeaponPhaseSplitter()
{
    delete mpReticule;
    _releaseUpgradeCallback();
}

void CWeaponPhaseSplitter::_releaseUpgradeCallback()
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    // Another weapon may have registered for the same upgradeable since. Unregistering only while
    // this weapon is still the recorded user leaves the other one's callback in place.
    if (mbRegistered && inventory && inventory->GetUpgradeCallbackUser(meRegistered) == this)
        inventory->UnregisterUpgradeCallback(meRegistered);
    mbRegistered = false;
}

void CWeaponPhaseSplitter::HandleUpgradeCallback(CInventoryManager::EUpgradeable, unsigned short, void* user)
{
    // The pointer is the one _setWeaponParams registered, so the cast must name this same class.
    // An owner that is not a saucer gives null from GetAs and gets no notice.
    auto* weapon = static_cast<CWeaponPhaseSplitter*>(user);
    CGameOid* owner = weapon ? weapon->GetOwner() : nullptr;
    if (auto* ufo = owner ? static_cast<CGameOidUfo*>(owner->GetAs(&CGameOidUfo::s_ClassInfo)) : nullptr)
        ufo->DoUpgradeNotification();
}

unsigned int CWeaponPhaseSplitter::GetLevel() const
{
    if (!mpTuning)
        return 0;
    const unsigned int level = CInventoryManager::Instance()->GetUpgradeLevel(mpTuning->GetUpgradeable(), 0);
    // Levels past the block's table read as its last entry: with four levels, an upgrade level of
    // 5 gives 3.
    return level < CParamBlockWeaponSplitter::kLevels ? level : CParamBlockWeaponSplitter::kLevels - 1;
}

bool CWeaponPhaseSplitter::_setWeaponParams(const CParamBlockWeapon* params)
{
    // Cleared before any check, so a refused block leaves null here, the value the other methods
    // test before they use the tuning.
    mpTuning = nullptr;
    if (!CWeaponUfo::_setWeaponParams(params))
        return false;
    mpTuning = _tuningAs<CParamBlockWeaponSplitter>(params);
    if (!mpTuning)
        return false;
    delete mpReticule;
    mReticuleMatrix = Qorv::Matrix4::IDENTITY;
    mpReticule = CBeamVisuals::MakeModelObject(mpTuning->mpTargetingReticule, &mReticuleMatrix);
    // Must come before meRegistered changes, because the release looks up the old registration by
    // that value.
    _releaseUpgradeCallback();
    meRegistered = mpTuning->GetUpgradeable();
    CInventoryManager::Instance()->RegisterUpgradeCallback(meRegistered, &CWeaponPhaseSplitter::HandleUpgradeCallback,
                                                           this);
    mbRegistered = true;
    return true;
}

float CWeaponPhaseSplitter::GetChargePercentage()
{
    const float delay = _getFireDelay();
    const float elapsed = static_cast<float>(CGameTimer::GetMilliseconds() - muLastFireTime) * 0.001f;
    // With a 2 s delay, 500 ms after a shot gives 0.5 / 2 = 0.25. The lower bound on the delay
    // keeps the division away from zero.
    if (delay >= kMinChargeDelay && elapsed < delay)
        return elapsed / delay;
    return 1.0f;
}

void CWeaponPhaseSplitter::_triggerPress()
{
    // Compared in milliseconds, while GetChargePercentage works in seconds. No shot starts here:
    // _update fires while the held flag is set, so a press that came too early still leads to a
    // shot if the trigger stays down.
    if (CGameTimer::GetMilliseconds() - muLastFireTime < muFireDelay)
        _doOutOfAmmoEffects(); // not charged yet
}

void CWeaponPhaseSplitter::_triggerRelease()
{
    CWeaponUfo::_triggerRelease();
    // _update tests the held flag on its own, so clearing it here is what stops further shots.
    muFlags &= ~(kFlagTriggerHeld | kFlagFiring);
}

// Shared by both EMP handlers so that pausing and resuming pass the same test; a mesh that is not
// animated or has no idle animation is left alone.
void CWeaponPhaseSplitter::_pauseIdleAnim(bool pause)
{
    if (CAnimObject* anim = GetAnimObject())
        if (anim->HasAnimOfName(kAnimIdle))
            anim->SetAnimPause(kAnimIdle, pause ? 1 : 0);
}

void CWeaponPhaseSplitter::_EMPEffectOn()
{
    CWeaponUfo::_EMPEffectOn();
    _pauseIdleAnim(true);
}

void CWeaponPhaseSplitter::_EMPEffectOff()
{
    CWeaponUfo::_EMPEffectOff();
    _pauseIdleAnim(false);
}

void CWeaponPhaseSplitter::_update(float dt)
{
    CWeaponUfo::_update(dt);
    // A weapon whose block was refused stays in the saucer's hull doing nothing.
    if (!mpTuning)
        return;
    if ((muFlags & kFlagTriggerHeld) && IsEnabled())
        _fireProjectile();
    // The order matters: _updateRenderObjects copies mTargetPoint into the matrix, so running it
    // first would leave the reticule one update behind.
    _findTargetPoint();
    _updateRenderObjects();
}

void CWeaponPhaseSplitter::_findTargetPoint()
{
    const float range = GetMaxWeaponRange();
    // The ray covers exactly the weapon's range only while mAimDirection has unit length.
    const Qorv::Vector3 end(mPosition.x + mAimDirection.x * range, mPosition.y + mAimDirection.y * range,
                            mPosition.z + mAimDirection.z * range);
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    ISect::DoRayISect(mPosition, end, hit, normal, nullptr,
                      CollisionShapes::FilterInfo(kTargetRayLayer, muSystemGroup));
    // Stored before the water step so that the ray's point stands when there is no water manager.
    // The unclamped point stays in hit, which the clamp takes as the far end of its line from the
    // weapon.
    mTargetPoint = hit;
    if (const CWaterHeightManager* water = CWaterHeightManager::Instance())
        water->ClampLineAtWater(mTargetPoint, mPosition, hit);
}

void CWeaponPhaseSplitter::_updateRenderObjects()
{
    CGameOid* owner = GetOwner();
    auto* avatar = owner ? static_cast<CGameOidAvatar*>(owner->GetAs(&CGameOidAvatar::s_ClassInfo)) : nullptr;
    const float yaw = avatar ? avatar->GetYaw() : 0.0f;
    const Qorv::Vector3 heading(std::sin(yaw), 0.0f, std::cos(yaw));
    const float yOffset = mpTuning ? mpTuning->mfTargetingYOffset : 0.0f;
    // An upright frame that follows only the owner's yaw, not the slope of the surface hit. At yaw
    // 0 the heading is (0, 0, 1) and the first row (-1, 0, 0). The last row is the position,
    // raised by the block's offset along world y.
    const Qorv::Vector3 rows[4] = {Qorv::Vector3(-heading.z, heading.y, heading.x), Qorv::Vector3(0.0f, 1.0f, 0.0f),
                                   heading, Qorv::Vector3(mTargetPoint.x, mTargetPoint.y + yOffset, mTargetPoint.z)};
    // Only three values of each row are written; the fourth column keeps what the identity matrix
    // gave it.
    for (int r = 0; r < 4; ++r)
    {
        mReticuleMatrix.m[4 * r + 0] = rows[r].x;
        mReticuleMatrix.m[4 * r + 1] = rows[r].y;
        mReticuleMatrix.m[4 * r + 2] = rows[r].z;
    }
}

void CWeaponPhaseSplitter::Render()
{
    if (mpReticule && IsEnabled())
        mpReticule->Render();
}

// Unlike Render, this does not ask IsEnabled, so the reticule keeps being updated while the weapon
// is disabled and not drawn.
void CWeaponPhaseSplitter::PreRenderUpdate(float dt)
{
    if (mpReticule)
        mpReticule->PerFrameUpdate(dt);
}

void CWeaponPhaseSplitter::PerCameraPreRender(Qorv::Camera& camera)
{
    if (mpReticule)
        mpReticule->PerCameraUpdate(camera);
}

void CWeaponPhaseSplitter::_doFireEffects(const Qorv::Vector3& pos)
{
    if (!mpTuning)
        return;
    DoFireEffects(mpTuning->GetFireSound(GetLevel()),
                  ObjectReferenceAs<CEffectArchetype>(mpTuning->mpMuzzleFlashEffect), pos);
}

void CWeaponPhaseSplitter::_initProjectile(CSimpleProjectile* projectile)
{
    auto* charge =
        projectile ? static_cast<CProjectilePhaseSplitter*>(projectile->GetAs(&CProjectilePhaseSplitter::s_ClassInfo))
                   : nullptr;
    if (!charge || !mpTuning)
        return;
    // Read once, so the explosion, vibration and knockback of one charge all come from the same
    // level.
    const unsigned int level = GetLevel();
    charge->SetStunAndDamage(mpTuning->GetExplosion(level));
    charge->SetZoneOnly(true);
    charge->SetDetonateVibration(mpTuning->GetDetonateVibration(level));
    charge->SetParams(mpTuning->GetKnockback(level));
}
