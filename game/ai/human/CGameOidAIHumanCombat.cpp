// The AI human's fighting states: aiming, one shot per Fire, reloading, the
// melee lunge with its single hit test, the sideways dodge and planting a
// carried bomb; with the shot itself and the bomb drop.
#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/AIAiming.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "game/props/CGameOidBomb.h"
#include "game/weapons/CWeapon.h"

namespace {

constexpr float kCombatBlend = 0.2f;
constexpr float kMeleeConeCos = 0.8f; // about 37 degrees either side of the facing

// The test is inclusive, so a zero length counts as elapsed on the very first check.
bool combatHasElapsed(uint32_t start, uint32_t length)
{
    return CGameTimer::GetMilliseconds() - start >= length;
}

} // namespace

// Leaves out untouched when there is no weapon, so the caller must give it a usable value
// beforehand.
void CGameOidAIHuman::GetWeaponPos(Qorv::Vector3& out) const
{
    if (const CWeapon* weapon = GetWeapon())
        out = weapon->GetPos();
}

void CGameOidAIHuman::GetTargetPoint(Qorv::Vector3& out, ETargetPointType type) const
{
    if (!mpHumanParams)
    {
        CGameOidAI::GetTargetPoint(out, type);
        return;
    }
    // Kind 1 picks the groin offset and 2 the chest; any other value falls back to the default
    // offset.
    const int kind = static_cast<int>(type);
    const Qorv::Vector3& offset = kind == 1   ? mpHumanParams->mWeaponAimOffsetGroin
                                  : kind == 2 ? mpHumanParams->mWeaponAimOffsetChest
                                              : mpHumanParams->mWeaponAimOffsetDefault;
    Qorv::Quat rot;
    GetProvidedRot(rot);
    Qorv::Vector3 turned;
    Qorv::QuatRotateVector(turned, rot, offset);
    // The offset is turned with the body, then scaled about mPosition, so the point follows a
    // shrunken human. An offset 1.5 long at a shrink factor of 0.5 ends 0.75 from mPosition.
    out = mPosition + turned * (IsShrunk() ? GetShrinkFactor() : 1.0f);
}

void CGameOidAIHuman::_fireWeapon()
{
    CWeapon* weapon = GetWeapon();
    if (!weapon)
        return;
    Qorv::Vector3 direction;
    _calculateAimDirection(direction);
    SetAnimation("Fire", false, kCombatBlend);
    QueueAnimation("FireAim", kCombatBlend);
    RestartCurrentAnimation();
    // The direction is set before the trigger goes down. Press and release come in the same call,
    // so each call is one complete pull.
    weapon->SetAimDirection(direction);
    weapon->TriggerPress();
    weapon->TriggerRelease();
    // Shooters flash on every local minimap that does not already mark them as enemies.
    if (CQEXHud* hud = CQEXHud::Instance())
        hud->FlashShooter(this);
    if (spEnemyFiredHook)
        spEnemyFiredHook();
}

void CGameOidAIHuman::_dropBomb()
{
    CGameOidBomb* bomb = mpBomb;
    if (!bomb)
        return;
    bomb->PlaceBomb(mfFacingYaw);
    const CScriptCallSeam::SArg args[] = {
        CScriptCallSeam::SArg::Object(static_cast<CGameObject*>(this)),
        CScriptCallSeam::SArg::Object(static_cast<CGameObject*>(bomb)),
        CScriptCallSeam::SArg::String(GetType()),
    };
    // The count must match the length of args. The call comes after PlaceBomb but before mpBomb is
    // cleared, so the script runs with the bomb placed and this human still pointing at it.
    CScriptCallSeam::Call("GBL_OnPropCarrierDropping", args, 3);
    // Clearing the pointer turns any later call into a no-op and stops OnPlantBomb from dropping
    // again on its next update.
    mpBomb = nullptr;
    if (CWeapon* weapon = GetWeapon())
        weapon->SwitchTo(false);
}

// ---- Aim ----

void CGameOidAIHuman::OnAimEnter()
{
    SetAnimation("FireAim", false, kCombatBlend);
}

void CGameOidAIHuman::OnAim(float)
{
    _playHumanSound(CParamBlockHumanSounds::kAttacking);
}

// ---- Fire: one shot per visit ----

void CGameOidAIHuman::OnFireEnter()
{
    // If the shot is already marked as fired on entry, it goes out at once and the aiming delay is
    // skipped.
    if (IsShotFired())
    {
        muShotStart = CGameTimer::GetMilliseconds();
        _fireWeapon();
        return;
    }
    const CParamBlockAI_Base* ai = GetAIParameterBlock();
    const float low = ai ? ai->mfMinAimingDelay : 0.0f;
    const float high = ai ? ai->mfMaxAimingDelay : 0.0f;
    // Picks a random delay between the two limits, in milliseconds: limits of 0.5 and 1.5 with a
    // draw of 0.25 give 1000 * (0.5 + 0.25 * 1.0) = 750. Without a parameter block the delay is 0
    // and the first OnFire shoots. The sum must not be negative, because it is converted to an
    // unsigned value.
    muAimLength = static_cast<uint32_t>(1000.0f * (low + AIRandomBelowOne() * (high - low)));
    muAimStart = CGameTimer::GetMilliseconds();
    SetAnimation("FireAim", false, kCombatBlend);
}

void CGameOidAIHuman::OnFire(float)
{
    if (!IsShotFired())
    {
        if (combatHasElapsed(muAimStart, muAimLength))
        {
            // Marking the shot first moves the next update on to the wait for muShotLength, even
            // when _fireWeapon finds no weapon and does nothing.
            _setFlag(1, kFlag2ShotFired, true);
            muShotStart = CGameTimer::GetMilliseconds();
            _fireWeapon();
        }
        return;
    }
    if (!combatHasElapsed(muShotStart, muShotLength))
        return;
    CWeapon* weapon = GetWeapon();
    // A human without a weapon goes back to Aim, as does one whose weapon needs no reload.
    ChangeState(weapon && weapon->NeedsToReload() ? kStateReload : kStateAim);
}

void CGameOidAIHuman::OnFireLeave()
{
    // If the flag stayed set, the next visit would fire on entry without its aiming delay.
    _setFlag(1, kFlag2ShotFired, false);
}

// ---- Reload ----

void CGameOidAIHuman::OnReloadEnter()
{
    mfTargetSpeed = 0.0f;
    muReloadStart = CGameTimer::GetMilliseconds();
    const CParamBlockAI_Base* ai = GetAIParameterBlock();
    SetAnimationScaled("Reload", ai ? ai->mfReloadTime : 0.0f, false, kCombatBlend);
}

void CGameOidAIHuman::OnReload(float)
{
    if (!combatHasElapsed(muReloadStart, muReloadLength))
        return;
    // The weapon is reloaded only once the wait is over, so leaving this state early skips the
    // reload.
    if (CWeapon* weapon = GetWeapon())
        weapon->Reload();
    ChangeState(kStateAim);
}

// ---- Melee: a lunge, then one hit test ----

void CGameOidAIHuman::OnMeleeEnter()
{
    muMeleeStart = CGameTimer::GetMilliseconds();
    // Cleared on entry, so every melee gets its own hit test however the last one ended.
    _setFlag(1, kFlag2MeleeHitResolved, false);
    mfTargetSpeed = mpHumanParams ? mpHumanParams->mfMeleeLungeSpeed : 0.0f;
    SetAnimationScaled("Melee", mpHumanParams ? mpHumanParams->mfMeleeTime : 0.0f, false, kCombatBlend);
    // Both yaws snap to their targets, so the lunge starts in the wanted direction instead of
    // turning into it. OnMelee takes its heading from mfMovementYaw.
    mfMovementYaw = mfTargetMovementYaw;
    mfFacingYaw = mfTargetFacingYaw;
    _playHumanSound(CParamBlockHumanSounds::kMelee);
}

void CGameOidAIHuman::OnMelee(float)
{
    if (!(mauFlags[1] & kFlag2MeleeHitResolved))
    {
        const float lungeSpeed = mpHumanParams ? mpHumanParams->mfMeleeLungeSpeed : 0.0f;
        Qorv::Vector3 heading;
        Qorv::muGetHeadingVecFromYaw(heading, mfMovementYaw);
        _forceMovement(heading * lungeSpeed);
        const uint32_t lunge =
            CGameTimer::SecondsToMilliseconds(mpHumanParams ? mpHumanParams->mfMeleeLungeTime : 0.0f);
        // Lunge and whole melee are timed from the same start. With a lunge of 0.3 seconds and
        // muMeleeTime at 800, the hit test runs on the first update past 300 ms and the state ends
        // at 800 ms, not 1100.
        if (CGameTimer::GetMilliseconds() - muMeleeStart > lunge)
        {
            _setFlag(1, kFlag2MeleeHitResolved, true);
            mfTargetSpeed = 0.0f;
            _resolveMeleeHit();
        }
    }
    else
    {
        // The blow is struck: the human stops turning.
        mfTargetMovementYaw = mfMovementYaw;
        mfTargetFacingYaw = mfFacingYaw;
    }
    if (combatHasElapsed(muMeleeStart, muMeleeTime))
        ChangeState(kStateIdle);
}

void CGameOidAIHuman::_resolveMeleeHit()
{
    // Refreshes the choice of target before it is read. Only that one target can be struck, even
    // if another hostile is within reach.
    CalculateInterestingObjects();
    CGameOid* target = GetMostInterestingObject();
    if (!target || GetMostInterestingObjectType() != kInterestHostile || !mpHumanParams)
        return;
    Qorv::Vector3 at;
    target->GetProvidedPos(at);
    const Qorv::Vector3 d = at - mPosition;
    const float reach = mpHumanParams->mfMeleeHitDistance;
    const float distSquared = Qorv::Dot(d, d);
    if (distSquared > reach * reach)
        return;
    Qorv::Vector3 facing;
    Qorv::muGetHeadingVecFromYaw(facing, mfFacingYaw);
    // Compares against the distance instead of dividing by it, so a target at exactly this
    // position gives 0 > 0 and is not hit. At distance 2, the part of d along the facing must
    // exceed 1.6.
    if (!(Qorv::Dot(d, facing) > kMeleeConeCos * std::sqrt(distSquared)))
        return;
    // The inflictor value below comes out negative for the whole designer range: type 0 gives -14
    // and type 12 gives -2.
    const bool zombie = IsZombie();
    // Designer types are 0 to 12, so the inflictor is never a player.
    target->TakeDamage(mpHumanParams->mfMeleeAttackDamage, zombie ? kDamageActionZombieMelee : kDamageActionMelee,
                       zombie ? kDamageZombieMelee : kDamageMelee, mPosition,
                       static_cast<EInflictorType>(GetDesignerType() - 14));
}

// ---- Dodge: a sideways run, then a recovery ----

void CGameOidAIHuman::OnDodgeEnter()
{
    const float dodgeTime = mpHumanParams ? mpHumanParams->mfDodgeTime : 0.0f;
    muDodgeStart = CGameTimer::GetMilliseconds();
    muDodgeLength = CGameTimer::SecondsToMilliseconds(dodgeTime);
    mfTargetSpeed = mpHumanParams ? mpHumanParams->mfRunRate : 0.0f;
    SetAnimationScaled(IsDodgeLeft() ? "DodgeLeft" : "DodgeRight", dodgeTime, false, kCombatBlend);
}

void CGameOidAIHuman::OnDodge(float)
{
    // muDodgeStart and muDodgeLength serve both phases in turn; this flag tells which one they are
    // timing.
    if (mauFlags[1] & kFlag2DodgeRecovering)
    {
        if (combatHasElapsed(muDodgeStart, muDodgeLength))
            ChangeState(kStateIdle);
        return;
    }
    if (combatHasElapsed(muDodgeStart, muDodgeLength))
    {
        _setFlag(1, kFlag2DodgeRecovering, true);
        // Restarting the clock measures the recovery from now, not from the start of the dodge.
        muDodgeStart = CGameTimer::GetMilliseconds();
        muDodgeLength = CGameTimer::SecondsToMilliseconds(mpHumanParams ? mpHumanParams->mfDodgeRecoverTime : 0.0f);
        mfTargetSpeed = 0.0f;
        SetAnimation("FireAim", false, kCombatBlend);
        return;
    }
    if (mpHumanParams)
    {
        // A ratio of 0.6 and a dodge time of 0.5 seconds give 300 ms, after which the target speed
        // is zeroed.
        const uint32_t translate =
            CGameTimer::SecondsToMilliseconds(mpHumanParams->mfDodgeTranslateRatio * mpHumanParams->mfDodgeTime);
        if (CGameTimer::GetMilliseconds() - muDodgeStart > translate)
            mfTargetSpeed = 0.0f;
    }
    Qorv::Vector3 heading;
    Qorv::muGetHeadingVecFromYaw(heading, mfTargetMovementYaw);
    _forceMovement(heading * (mpHumanParams ? mpHumanParams->mfDodgeSpeed : 0.0f));
}

void CGameOidAIHuman::OnDodgeLeave()
{
    // Also covers a dodge cut short in recovery; a flag left set would make the next dodge skip
    // its run.
    _setFlag(1, kFlag2DodgeRecovering, false);
    mfTargetSpeed = 0.0f;
}

// ---- PlantBomb ----

void CGameOidAIHuman::OnPlantBombEnter()
{
    mfTargetSpeed = 0.0f;
    SetAnimation("plantbomb", false, kCombatBlend);
}

void CGameOidAIHuman::OnPlantBomb(float)
{
    // The drop is tested before the end of the animation, so an update that reaches both still
    // plants the bomb before going idle. Leaving the state before the plant point keeps the bomb
    // carried.
    if (mpBomb && mpHumanParams && GetAnimTimePercentage("plantbomb") >= mpHumanParams->mfBombPlantPointAnimFraction)
        _dropBomb();
    if (GetAnimIsDone())
        ChangeState(kStateIdle);
}
