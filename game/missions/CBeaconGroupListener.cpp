/*
 * Turns group membership events into beacon calls on the objective manager, passing over members
 * that are not locatable and doing nothing without a manager.
 */
#include "game/missions/CBeaconGroupListener.h"

#include "framework/object/CLocatable.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/missions/CObjectiveManager.h"

CRuntimeTypeInfo CBeaconGroupListener::s_ClassInfo("CBeaconGroupListener");

const CRuntimeTypeInfo* CBeaconGroupListener::GetClassID() const
{
    return &s_ClassInfo;
}

void* CBeaconGroupListener::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    return CObGroupFollower::GetAs(classInfo);
}

void CBeaconGroupListener::OnGameObjectAdded(CGameObject* object)
{
    // GetAs returns an untyped pointer, so the cast must name the same class as the class info
    // asked for.
    auto* locatable = object ? static_cast<CLocatable*>(object->GetAs(&CLocatable::s_ClassInfo)) : nullptr;
    if (locatable && mpManager)
        mpManager->AddBeacon(locatable);
}

void CBeaconGroupListener::OnGameObjectRemoved(CGameObject* object)
{
    auto* locatable = object ? static_cast<CLocatable*>(object->GetAs(&CLocatable::s_ClassInfo)) : nullptr;
    if (locatable && mpManager)
        mpManager->RemoveBeacon(locatable);
}

void CBeaconGroupListener::OnGameObjectDestroyed(CGameObject* object)
{
    // Reacts to the end of the followed group itself; any other destroyed object is ignored here.
    if (mpManager && object == GetGroup())
        mpManager->GroupDestroyed(this);
}
