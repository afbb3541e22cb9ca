/*
 * Decides one step of a human's fight as a chain of early exits: water first, then a burst or
 * strike under way, a reload, a dodge, and last the distance bands. Timers and flags kept between
 * calls hold the burst spacing, the dodge, the mercy for a fallen target and the last ray answers.
 * The human and the target are used without a null test, so the caller must pass both.
 */
#include "game/ai/behaviors/A_GenericCombatant.h"

#include <cmath>

#include "engine/core/math/Scalar.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/AIAiming.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Combat.h"
#include "game/ai/human/CGameOidAIHuman.h"

namespace {

// Physical states read here.
constexpr int kPhysicalKnockedDown = 3;
constexpr int kPhysicalBackingUp = 6;
constexpr int kPhysicalFiring = 7;
constexpr int kPhysicalMelee = 8;
constexpr int kPhysicalReloading = 10;

// Targets that are not to be struck by hand: Execute backs away from them even inside melee range.
bool targetNeedsDistance(CGameOid* target)
{
    const uint32_t tag = target->GetGameOidType();
    if (tag == CGameOid::kTagGorbo || tag == CGameOid::kTagUfo)
        return true;
    const CGameOidLocalAvatar* alien = CGameOidLocalAvatar::AsAlien(target);
    return alien && alien->IsInBodysnatchMode();
}

} // namespace

uint32_t A_GenericCombatant::suSightRayCount = 0;
uint32_t A_GenericCombatant::suSideStepRayCount = 0;

A_GenericCombatant::A_GenericCombatant(const CParamBlockBehavior_Combat* block)
    : mpBlock(block), mShotSpacingTimer(SAITimer::SecondsToMs(block ? block->mfTimeBetweenShots : 0.0f))
{
    // The mover's go-around count now outlasts 4 s without a go-around instead of the default 1 s.
    // Execute tests that count against 1 and 3.
    mMover.SetStuckTime(4.0f);
}

// Between rays the last answer stands, so it can be up to a second old although the target has
// moved since.
void A_GenericCombatant::_refreshSight(CGameOidAIHuman* human, const Qorv::Vector3& targetPos)
{
    if (!mSightTimer.HasExpired())
        return;
    mSightTimer.Restart();
    ++suSightRayCount;
    CGameOid* hit = nullptr;
    mbTargetObscured =
        human->LineOfSightCheck(kSightEyeHeight, targetPos + Qorv::Vector3(0.0f, kTargetAimHeight, 0.0f), &hit, true);
}

void A_GenericCombatant::Execute(CGameOidAIHuman* human, CGameOid* target)
{
    if (!mpBlock)
        return;
    Qorv::Vector3 at;
    Qorv::Vector3 targetPos;
    human->GetProvidedPos(at);
    target->GetProvidedPos(targetPos);
    const float yaw = GetYawToTarget(targetPos, human);

    if (human->IsInWater())
    {
        human->AIDesireMove(CGameOidAI::kMovingWalk0, yaw);
        return;
    }
    // The spacing counts from the end of a burst.
    if (human->GetPhysicalState() == kPhysicalFiring)
        mbWasFiring = true;
    else if (mbWasFiring)
    {
        // The flag makes this happen once per burst. The water exit above comes earlier, so a
        // burst that ends in water is noticed, and its spacing started, on the first step out of
        // it.
        mShotSpacingTimer.Restart();
        mbWasFiring = false;
    }
    if (mbSurprisePending)
    {
        mbSurprisePending = false;
        human->AIDesireSurprise(yaw);
    }
    const Qorv::Vector3 offset = targetPos - at;
    const float distSquared = Qorv::Dot(offset, offset);
    const int state = human->GetPhysicalState();
    if (state == kPhysicalFiring)
    {
        // A burst under way is kept up whatever the range, the dodge roll or the timers say.
        DoRangeAttack(human, target);
        return;
    }
    if (state == kPhysicalMelee)
    {
        human->AIDesireMeleeAttack(yaw);
        return;
    }
    // A human reloading out of reach is left to finish without a new request; within melee range
    // the step goes on, so it can still strike or back off. The range is compared with a squared
    // distance as it stands: a value of 4 means 2 units.
    if (state == kPhysicalReloading && distSquared > mpBlock->mfMeleeAttackRange)
        return;

    // Dodge roll.
    const CParamBlockAI_Base* params = human->GetAIParameterBlock();
    // Without parameters the cosine 1 stands for an angle of 0.
    const int side = CalcBeingShotAt(at, params ? params->mfShotDodgeAngle : 1.0f); // its cosine once loaded
    if (side == CGameOidLocalAvatar::kNotFiredAt || state == kPhysicalBackingUp)
        mbDodging = false;
    else if (mDodgeRollTimer.HasExpired())
    {
        mDodgeRollTimer.Restart();
        mbDodging = AIRandomBelowOne() < mpBlock->mfDodgeChance;
    }

    // A fallen target is spared for a while.
    if (target->GetPhysicalState() == kPhysicalKnockedDown && mGraceTimer.HasExpired())
    {
        // A draw of 0.5 gives 4000 ms. If the target is still down when the time runs out, a new
        // wait is drawn in the same step, before the timer is read below.
        mGraceTimer.muDuration = static_cast<uint32_t>(1000.0f * (3.0f + AIRandomBelowOne() * 2.0f));
        mGraceTimer.Restart();
    }

    if (mbDodging)
    {
        if (mSideStepTimer.HasExpired())
        {
            mSideStepTimer.Restart();
            // Swapping x and z and negating one turns the offset a quarter turn on the ground. For
            // side 0 an offset of (3, 0, 4) gives (4, 0, -3), cut from length 5 to (1.6, 0, -1.2);
            // a zero offset falls back to a fixed step.
            Qorv::Vector3 step =
                side == 0 ? Qorv::Vector3(offset.z, offset.y, -offset.x) : Qorv::Vector3(-offset.z, offset.y, offset.x);
            const float length = std::sqrt(Qorv::Dot(step, step));
            step = length > 0.0f ? step * (kSideStepLength / length) : Qorv::Vector3(0.0f, 0.0f, kSideStepLength);
            CGameOid* hit = nullptr;
            ++suSideStepRayCount;
            mbSideBlocked = human->LineOfSightCheckDirection(kSideStepEyeHeight, step, &hit);
        }
        if (!mbSideBlocked)
            human->AIDesireDodge(side == 0, yaw);
        // A blocked side also ends the step: the human then gets no request at all.
        return;
    }

    const bool timersReady = mShotSpacingTimer.HasExpired() && mGraceTimer.HasExpired();
    // Moves the given way, but once the timers allow, shoots a target in
    // sight, or aims at a hidden one when the way is stuck.
    const auto moveShootingWhenReady = [&](int moving) {
        // Sight is refreshed only when a shot is allowed, so no ray is spent while the timers
        // still run.
        if (timersReady)
        {
            _refreshSight(human, targetPos);
            if (!mbTargetObscured)
            {
                DoRangeAttack(human, target);
                return;
            }
            if (mMover.GetStuckFactor() > 1)
            {
                human->AIDesireAim(yaw);
                return;
            }
        }
        mMover.Execute(human, moving, targetPos);
    };
    // The bands run from far to near, so each test needs only its lower bound. With limits of,
    // say, 900, 400, 225 and 25, a squared distance of 300 lands in the third band: chase and
    // shoot.
    if (distSquared > mpBlock->mfMaxChaseDistance)
    {
        human->AIDesireIdle();
    }
    else if (distSquared > mpBlock->mfMaxChaseAndShootDistance)
    {
        // Here the human only runs, until a fourth go-around in close succession makes it stop and
        // shoot or aim. This shot does not wait for the timers.
        if (mMover.GetStuckFactor() > 3)
        {
            _refreshSight(human, targetPos);
            if (mbTargetObscured)
                human->AIDesireAim(yaw);
            else
                DoRangeAttack(human, target);
        }
        else
            mMover.Execute(human, CGameOidAI::kMovingRun2, targetPos);
    }
    else if (distSquared > mpBlock->mfMaxShootDistance)
    {
        moveShootingWhenReady(CGameOidAI::kMovingRun2);
    }
    else if (distSquared > mpBlock->mfMinShootDistance)
    {
        _refreshSight(human, targetPos);
        if (mbTargetObscured)
        {
            if (mMover.GetStuckFactor() > 1)
                human->AIDesireAim(yaw);
            else
                mMover.Execute(human, CGameOidAI::kMovingRun2, targetPos);
        }
        else if (timersReady)
            DoRangeAttack(human, target);
        else
            human->AIDesireAim(yaw);
    }
    else if (distSquared > mpBlock->mfMeleeAttackRange || targetNeedsDistance(target))
    {
        // Too close to stand: back off, shooting when it may.
        moveShootingWhenReady(CGameOidAI::kMovingBackup);
    }
    else if (mGraceTimer.HasExpired())
        human->AIDesireMeleeAttack(yaw);
    else
        mMover.Execute(human, CGameOidAI::kMovingBackup, targetPos);
}
