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
    if (classInfo == &CObGroupListener::s_ClassInfo)
        return static_cast<CObGroupListener*>(this);
    if (classInfo == &CGameObjectListener::s_ClassInfo)
        return static_cast<CGameObjectListener*>(this);
    return nullptr;
}

CBeaconGroupListener& CBeaconGroupListener::operator=(const CBeaconGroupListener& other)
{
    if (this != &other)
    {
        StopListening();
        mpManager = other.mpManager;
        mpGroup = other.mpGroup;
    }
    return *this;
}

bool CBeaconGroupListener::StartListening()
{
    if (mbListening || !mpGroup)
        return mbListening;
    if (!mpGroup->AddListener(this))
        return false;
    if (!mpGroup->AddObjectGroupListener(this))
    {
        mpGroup->RemoveListener(this);
        return false;
    }
    mbListening = true;
    return true;
}

void CBeaconGroupListener::StopListening()
{
    if (!mbListening)
        return;
    mbListening = false;
    mpGroup->RemoveObjectGroupListener(this);
    mpGroup->RemoveListener(this);
}

void CBeaconGroupListener::OnGameObjectAdded(CGameObject* object)
{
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
    if (mpManager && object == mpGroup)
        mpManager->GroupDestroyed(this);
}
