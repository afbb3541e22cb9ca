/*
 * Runs the saucer weapons' extend and retract as a timed state. StartExtending and StartRetracting
 * set the state, start time and length through _startTransition, and _update clears the state once
 * that time has passed. The clock alone decides the end; the animation only follows, so a weapon
 * without an animated mesh goes through the same states.
 */
#include "game/vehicles/ufo/CWeaponUfo.h"

#include "framework/anim/CAnimObject.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/visual/CMesh.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponUfo)
QORV_DEFINE_GETAS(CWeaponUfo, CWeapon)

CWeaponUfo::CWeaponUfo() : muTransitionStart(CGameTimer::suGameTimerLowerOrderMilliseconds + 0x80000000u)
{}

CWeaponUfo::~CWeaponUfo() = default;

void CWeaponUfo::_onInit()
{
    CWeapon::_onInit();
    mpAnimObject = mpMesh ? static_cast<CAnimObject*>(mpMesh->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
    if (!mpAnimObject)
        return;
    // The animations' own durations replace the default times, so the timer and the visible
    // movement end together.
    mfExtendTime = mpAnimObject->GetAnimDuration(kAnimOut);
    mfRetractTime = mpAnimObject->GetAnimDuration(kAnimIn);
    mpAnimObject->SetAnimLooping(kAnimOut, 0);
    mpAnimObject->SetAnimLooping(kAnimIn, 0);
    mbHasIdleAnim = mpAnimObject->HasAnimOfName(kAnimIdle);
}

void CWeaponUfo::StartExtending(float fraction)
{
    _startTransition(kTransitionExtending, mfExtendTime, kAnimOut, fraction);
}

void CWeaponUfo::StartRetracting(float fraction)
{
    _startTransition(kTransitionRetracting, mfRetractTime, kAnimIn, fraction);
}

void CWeaponUfo::_startTransition(ETransitionState state, float seconds, const char* anim, float fraction)
{
    // A zero, negative or NaN time changes nothing, so a transition already running carries on.
    if (!(seconds > 0.0f))
        return;
    meTransitionState = state;
    // Only the unplayed share is timed: a 1 s retract started at 0.25 lasts 750 ms, and its
    // animation starts a quarter of the way in.
    muTransitionLength = SecondsToMs(seconds * (1.0f - fraction));
    muTransitionStart = CGameTimer::suGameTimerLowerOrderMilliseconds;
    if (!mpAnimObject)
        return;
    mpAnimObject->RequestAnim(anim, kAnimBlendTime);
    mpAnimObject->SetAnimTimePercentage(anim, fraction);
}

float CWeaponUfo::GetSwitchAnimTimePercentage() const
{
    if (!mpAnimObject)
        return 0.0f;
    switch (meTransitionState)
    {
        case kTransitionExtending:
            return mpAnimObject->GetAnimTimePercentage(kAnimOut);
        case kTransitionRetracting:
            return mpAnimObject->GetAnimTimePercentage(kAnimIn);
        default:
            return 0.0f;
    }
}

void CWeaponUfo::_update(float)
{
    if (meTransitionState == kTransitionNone)
        return;
    // The unsigned difference survives a wrap of the clock: from 0xFFFFFF00 to 0x00000100 it gives
    // 512 ms.
    if (CGameTimer::suGameTimerLowerOrderMilliseconds - muTransitionStart < muTransitionLength)
        return;
    meTransitionState = kTransitionNone;
    if (mpAnimObject && mbHasIdleAnim)
        mpAnimObject->RequestAnim(kAnimIdle, kAnimBlendTime);
}

void CWeaponUfo::_switchFrom()
{
    CWeapon::_switchFrom();
    meTransitionState = kTransitionNone;
}
