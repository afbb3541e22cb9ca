#include "framework/object/CSimpleTimer.h"

#include "engine/core/system/Agent.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/update/CUpdateManager.h"

CRuntimeTypeInfo CSimpleTimer::s_ClassInfo("CSimpleTimer");

CSimpleTimer::CSimpleTimer() = default;
CSimpleTimer::~CSimpleTimer() = default;

const CRuntimeTypeInfo* CSimpleTimer::GetClassID() const
{
    return &s_ClassInfo;
}

void CSimpleTimer::DeInit()
{
    CGameObject::DeInit();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void* CSimpleTimer::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CGameObject::GetAs(classInfo);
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
    if (mbRepeat)
        mfTimeLeft = mfDuration;
    else if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}
