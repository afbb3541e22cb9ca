/*
 * Start loads the countdown and activates the timer, and PreCollideUpdate then subtracts each step
 * until the time left drops below zero. A negative time left is the stopped state, which the
 * getters in the header rely on too.
 */
#include "framework/object/CSimpleTimer.h"

#include "engine/core/system/Agent.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateManager.h"

QORV_DEFINE_RUNTIME_CLASS(CSimpleTimer)
QORV_DEFINE_GETAS(CSimpleTimer, CGameObject)

CSimpleTimer::CSimpleTimer() = default;
CSimpleTimer::~CSimpleTimer() = default;

void CSimpleTimer::DeInit()
{
    CGameObject::DeInit();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CSimpleTimer::Start(float duration, bool keep, bool repeat)
{
    mfTimeLeft = duration;
    mfDuration = duration;
    mbKeep = keep;
    mbRepeat = repeat;
    mbPaused = false;
    if (!IsActive() && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CSimpleTimer::SetAgent(Qorv::Agent* agent)
{
    // Resetting to the agent already held would delete it and keep a dangling pointer.
    if (agent == mpAgent.get())
        return;
    mpAgent.reset(agent);
}

void CSimpleTimer::PreCollideUpdate(float dt)
{
    if (mbPaused || mfTimeLeft < 0.0f)
        return;
    mfTimeLeft -= dt;
    if (mfTimeLeft >= 0.0f)
        return;
    if (mpAgent)
        mpAgent->Do(this);
    if (!mbKeep && !mbRepeat)
        CGameObject::MarkObjectForDeath(this);
    // The overshoot is dropped: with a duration of 1.0, a time left of 0.25 and a step of 0.5
    // reach -0.25, and the next round starts at 1.0, not 0.75.
    if (mbRepeat)
        mfTimeLeft = mfDuration;
    else if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}
