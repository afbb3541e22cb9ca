/*
 * Gives an AI car one weapon, which it owns, and either fires it on its own account or leaves the
 * firing to whatever drives the car. Initialisation finds the armed parameter block, the class of
 * the weapon block inside it decides which weapon is made, and the weapon is kept only once it has
 * initialised. After that each PreCollideUpdate takes one of two paths: the car's own attack,
 * which searches, aims, updates and fires on a timer, or the base car's update followed by the
 * weapon's. The weapon's position is refreshed before it aims or updates, because range, aim and
 * muzzle are measured from it.
 */
#include "game/bosses/CGameOidAICarArmed.h"

#include <cmath>

#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/system/CallTrace.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/bosses/CCarArchetype.h"
#include "game/bosses/CParamBlockAICarArmed.h"
#include "game/weapons/CParamBlockLaserSystem.h"
#include "game/weapons/CParamBlockTurretLauncher.h"
#include "game/weapons/CParamBlockWeaponGenericGun.h"
#include "game/weapons/CWeaponGenericGun.h"
#include "game/weapons/CWeaponLaserSystem.h"
#include "game/weapons/CWeaponTurretLauncher.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAICarArmed)
QORV_DEFINE_GETAS(CGameOidAICarArmed, CGameOidAICar)

namespace {

// What the car AI will decide is not there yet: say so once.
void armedCarReportLeast()
{
    // Shared by all armed cars, so the message comes once per run and not once per car.
    static bool sbReported = false;
    if (sbReported)
        return;
    sbReported = true;
    Qorv::Log::Info("AI", "the car AI is not built yet: armed cars and tanks only shoot at the nearest alien");
}

} // namespace

CGameOidAICarArmed::~CGameOidAICarArmed()
{
    delete mpWeapon;
}

uint32_t CGameOidAICarArmed::_onInit()
{
    const uint32_t result = CGameOidAICar::_onInit();
    if (result != 0)
        return result;
    Qorv::CallTrace::Record("CGameOidAICarArmed::_onInit");
    armedCarReportLeast();
    auto* block = const_cast<CParamBlockAICar*>(GetCarParameterBlock());
    // A block set before initialisation wins over the one inside the car block. If neither is an
    // armed block, mpCarParams stays null.
    if (!mpCarParams && block)
        mpCarParams = static_cast<const CParamBlockAICarArmed*>(block->GetAs(&CParamBlockAICarArmed::s_ClassInfo));
    _arm();
    return 0;
}

// Without a block this does nothing: the car comes up unarmed and initialisation still succeeds.
void CGameOidAICarArmed::_arm()
{
    if (mpCarParams)
        SetAIParameterBlock(mpCarParams);
}

bool CGameOidAICarArmed::SetAIParameterBlock(const CParamBlockAICarArmed* params)
{
    Qorv::CallTrace::Record("CGameOidAICarArmed::SetAIParameterBlock");
    // Set before the weapon is made, because _installWeapon reads the weapon offset from it. It
    // stays set even when no weapon comes of it.
    mpCarParams = params;
    delete mpWeapon;
    mpWeapon = nullptr;
    CParamBlockWeapon* weaponParams = params ? params->GetWeaponParams() : nullptr;
    if (!weaponParams)
    {
        Qorv::Log::Error("AI", "%s: the armed car's block names no weapon block", GetName());
        return false;
    }
    CWeapon* weapon = nullptr;
    // The weapon block's runtime class picks the weapon class, and the first match wins. A new
    // kind of weapon needs a branch here.
    if (weaponParams->GetAs(&CParamBlockWeaponGenericGun::s_ClassInfo))
        weapon = new CWeaponGenericGun();
    else if (weaponParams->GetAs(&CParamBlockTurretLauncher::s_ClassInfo))
        weapon = new CWeaponTurretLauncher();
    else if (weaponParams->GetAs(&CParamBlockLaserSystem::s_ClassInfo))
        weapon = new CWeaponLaserSystem();
    if (!weapon)
    {
        Qorv::Log::Error("AI", "%s: an armed car fires a generic gun, a turret launcher or a laser system only",
                         GetName());
        return false;
    }
    return _installWeapon(weapon, weaponParams);
}

// Takes over the weapon in either outcome: on failure it is deleted here, so the caller must not
// touch it after a false. A null weapon simply disarms the car.
bool CGameOidAICarArmed::_installWeapon(CWeapon* weapon, const CParamBlockWeapon* params)
{
    delete mpWeapon;
    mpWeapon = nullptr;
    if (!weapon)
        return false;
    if (!weapon->Initialize(this, params, false))
    {
        Qorv::Log::Error("AI", "%s: the car's weapon did not take its block", GetName());
        delete weapon;
        return false;
    }
    // Stored only after Initialize has succeeded, so the other methods see either null or a weapon
    // that is ready.
    mpWeapon = weapon;
    mpWeapon->SetOffset(mpCarParams ? mpCarParams->mWeaponOffset : Qorv::Vector3(0.0f, 0.0f, 0.0f));
    mpWeapon->SwitchTo(false);
    return true;
}

void CGameOidAICarArmed::_onDisable()
{
    // The trigger is let go before the base disables the car; the weapon itself is kept for the
    // next enable.
    if (mpWeapon)
        mpWeapon->TriggerCancel();
    CGameOidAICar::_onDisable();
}

void CGameOidAICarArmed::PreCollideUpdate(float dt)
{
    // The shared default drives and never attacks: such a car, like a parked
    // one, fires on its own.
    if (!DrivesItself() || _drivesTheSharedDefault())
    {
        // A parked car only attacks; one on the shared default drives first and then attacks. A
        // car with a driving block of its own goes past this branch, and its weapon is updated
        // below without a target.
        if (DrivesItself())
            CGameOidAICar::PreCollideUpdate(dt);
        _attack(dt);
        return;
    }
    CGameOidAICar::PreCollideUpdate(dt);
    if (mpWeapon)
    {
        mpWeapon->UpdatePosition();
        mpWeapon->Update(dt, nullptr);
    }
}

bool CGameOidAICarArmed::_drivesTheSharedDefault() const
{
    const CCarArchetype* archetype = GetCarArchetype();
    // A car without an archetype gives false, so if it drives itself it makes no attack of its
    // own.
    return archetype && archetype->DrivesTheSharedDefault();
}

CGameOid* CGameOidAICarArmed::GetAttackTarget() const
{
    // The target is kept as a handle and looked up on each call, so no pointer to a removed alien
    // is held. _attack stores 0 when it finds none.
    CGameObject* object = CGameObject::FromHandle(muTargetHandle);
    return object ? static_cast<CGameOid*>(object->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
}

float CGameOidAICarArmed::GetBaseProjectileSpeed() const
{
    return mpWeapon ? mpWeapon->GetBaseProjectileSpeed() : 1.0f;
}

float CGameOidAICarArmed::GetMaxProjectileSpeed() const
{
    return mpWeapon ? mpWeapon->GetMaxProjectileSpeed() : 1.0f;
}

bool CGameOidAICarArmed::IsProjectileUsingGravity() const
{
    return mpWeapon && mpWeapon->IsProjectileUsingGravity();
}

void CGameOidAICarArmed::AIDesireRangeAttack(float speed)
{
    // Kept even when there is no weapon. The aim hook then runs between the position refresh and
    // the trigger, so an override can still turn the weapon before the shot.
    mfRequestedSpeed = speed;
    if (!mpWeapon)
        return;
    mpWeapon->UpdatePosition();
    _aimRequestedShot();
    _pullTrigger();
}

void CGameOidAICarArmed::_attack(float dt)
{
    if (!mpWeapon)
        return;
    mpWeapon->UpdatePosition();
    CGameOid* target = _findNearestAlien(mpWeapon->GetMaxWeaponRange());
    muTargetHandle = target ? target->GetHandle() : 0;
    if (target)
        _aimAt(*target);
    mpWeapon->Update(dt, target);
    // The timer runs with or without a target, so an alien that comes into range waits for the
    // next turn, and a turn without a target passes unused.
    mfAttackTimer += dt;
    if (mfAttackTimer < kAttackInterval)
        return;
    // Subtracting keeps the remainder: with ticks of 0.3 the timer reaches 2.1 on the seventh,
    // fires and goes on from 0.1.
    mfAttackTimer -= kAttackInterval;
    if (target)
        _pullTrigger();
}

CGameOid* CGameOidAICarArmed::_findNearestAlien(float range) const
{
    CGameOid* nearest = nullptr;
    // Starting from the squared range makes one comparison test both range and nearness. With a
    // range of 10, an alien at (6, 0, 8) from the weapon has 100 and still counts; of two equally
    // near, the later in the list wins.
    float best = range * range;
    const Qorv::Vector3& from = mpWeapon->GetPos();
    for (uint32_t i = 0; i < GetGameOidCount(); ++i)
    {
        CGameOid* oid = GetGameOid(i);
        if (!oid || oid->GetGameOidType() != kTagZeth || !oid->IsEnabled())
            continue;
        Qorv::Vector3 at;
        oid->GetProvidedPos(at);
        const Qorv::Vector3 d = at - from;
        const float distanceSquared = Qorv::Dot(d, d);
        if (distanceSquared <= best)
        {
            best = distanceSquared;
            nearest = oid;
        }
    }
    return nearest;
}

void CGameOidAICarArmed::_aimAt(const CGameOid& target)
{
    Qorv::Vector3 at;
    target.GetProvidedPos(at);
    const Qorv::Vector3 d = at - mpWeapon->GetPos();
    if (!mpWeapon->IsProjectileUsingGravity())
    {
        mpWeapon->SetAimDirection(Qorv::VectorNormalisedOrZ(d));
        return;
    }
    // A falling shot leaves at the launch pitch toward the target's heading.
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    const float pitch = mpWeapon->CalculateAimPitch(flat);
    // Yaw 0 is along +Z. For d = (3, 0, 4) the sine is 0.6 and the cosine 0.8, so at pitch 0 the
    // aim is (0.6, 0, 0.8).
    const float yaw = std::atan2(d.x, d.z);
    mpWeapon->SetAimDirection(
        Qorv::Vector3(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)));
}

// Needs a weapon; both callers test for one first.
void CGameOidAICarArmed::_pullTrigger()
{
    Qorv::CallTrace::Record("CGameOidAICarArmed::Fire");
    if (mpWeapon->NeedsToReload())
        mpWeapon->Reload();
    if (auto* launcher = static_cast<CWeaponTurretLauncher*>(mpWeapon->GetAs(&CWeaponTurretLauncher::s_ClassInfo)))
    {
        // The launcher's missiles leave from its muzzle, which the car keeps for it.
        Qorv::Vector3 turned;
        const CParamBlockWeapon* params = mpWeapon->GetParams();
        // The muzzle offset is in the weapon's own space, so it is turned by the weapon's rotation
        // before its position is added. This must come before the press that launches.
        Qorv::QuatRotateVector(turned, mpWeapon->GetRot(), params ? params->mMuzzleOffset : Qorv::Vector3());
        launcher->SetLaunchPosition(mpWeapon->GetPos() + turned);
    }
    mpWeapon->TriggerPress();
    mpWeapon->TriggerRelease();
}
