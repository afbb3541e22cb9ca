/*
 * Compares one actor's health with a threshold on each update tick and runs an agent at a
 * crossing. The constructor joins the actor's listeners and the current update manager; a
 * destruction notice clears the actor pointer, and the next tick then retires the object.
 */
#include "game/missions/CHealthListener.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/update/CUpdateManager.h"
#include "game/actors/CGameOid.h"

CRuntimeTypeInfo CHealthListener::s_ClassInfo("CHealthListener");

const CRuntimeTypeInfo* CHealthListener::GetClassID() const
{
    return &s_ClassInfo;
}

void* CHealthListener::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    // With several bases the listener part has its own address, so the untyped result needs this
    // cast first.
    if (classInfo == &CGameObjectListener::s_ClassInfo)
        return static_cast<CGameObjectListener*>(this);
    return CGameObject::GetAs(classInfo);
}

CHealthListener::CHealthListener(CGameOid* actor, float threshold, Qorv::Agent* below, Qorv::Agent* above)
    : mpBelow(below), mpAbove(above), mfThreshold(threshold), mpActor(actor)
{
    // Without a place in the actor's list its death would go unheard: watch nothing.
    if (mpActor && !mpActor->AddListener(this))
        mpActor = nullptr;
    // Activated even without an actor, because the tick is what marks an actorless listener for
    // death.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

CHealthListener::~CHealthListener()
{
    if (mpActor)
        mpActor->RemoveListener(this);
    mpActor = nullptr;
    delete mpBelow;
    delete mpAbove;
}

void CHealthListener::DeInit()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    CGameObject::DeInit();
}

void CHealthListener::OnGameObjectDestroyed(CGameObject* object)
{
    if (object == mpActor)
        mpActor = nullptr;
}

void CHealthListener::PreCollideUpdate(float)
{
    if (!mpActor)
    {
        if (CUpdateManager::spCurrent)
            CUpdateManager::spCurrent->DeactivateObject(this);
        CGameObject::MarkObjectForDeath(this);
        return;
    }
    const float health = mpActor->GetHealth();
    // With a threshold of 50, readings of 60, 40, 50, 45 and 55 run mpBelow at 40 and mpAbove at
    // 55, nothing else.
    if (mbAbove && health < mfThreshold)
    {
        // The side flips before the agent runs, so the crossing is already recorded whatever the
        // agent does.
        mbAbove = false;
        if (mpBelow)
            mpBelow->Do(nullptr);
        return;
    }
    if (!mbAbove && health > mfThreshold)
    {
        mbAbove = true;
        if (mpAbove)
            mpAbove->Do(nullptr);
    }
}
