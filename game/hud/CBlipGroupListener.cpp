#include "game/hud/CBlipGroupListener.h"

#include "framework/object/CLocatable.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"

CRuntimeTypeInfo CBlipGroupListener::s_ClassInfo("CBlipGroupListener");

namespace {

CLocatable* blipGroupLocatable(CGameObject* object)
{
    return object ? static_cast<CLocatable*>(object->GetAs(&CLocatable::s_ClassInfo)) : nullptr;
}

} // namespace

const CRuntimeTypeInfo* CBlipGroupListener::GetClassID() const
{
    return &s_ClassInfo;
}

void* CBlipGroupListener::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    if (classInfo == &CObGroupListener::s_ClassInfo)
        return static_cast<CObGroupListener*>(this);
    if (classInfo == &CGameObjectListener::s_ClassInfo)
        return static_cast<CGameObjectListener*>(this);
    return nullptr;
}

void CBlipGroupListener::Set(CMinimap* owner, CObGroup* group, CMapBlip::EBlipType type, bool alwaysShow)
{
    StopListening();
    mpOwner = owner;
    mpGroup = group;
    meType = type;
    mbAlwaysShow = alwaysShow;
}

bool CBlipGroupListener::StartListening()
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

void CBlipGroupListener::StopListening()
{
    if (!mbListening)
        return;
    mbListening = false;
    mpGroup->RemoveObjectGroupListener(this);
    mpGroup->RemoveListener(this);
}

void CBlipGroupListener::OnGameObjectAdded(CGameObject* object)
{
    CLocatable* locatable = blipGroupLocatable(object);
    if (!locatable)
        return;
    CQEXHud* hud = CQEXHud::Instance();
    if (hud)
        hud->AddBlip(meType, locatable, mbAlwaysShow);
    if (mpOwner && !(hud && hud->HoldsMinimap(mpOwner)))
        mpOwner->AddBlip(meType, locatable, mbAlwaysShow);
}

void CBlipGroupListener::OnGameObjectRemoved(CGameObject* object)
{
    CLocatable* locatable = blipGroupLocatable(object);
    if (!locatable)
        return;
    CQEXHud* hud = CQEXHud::Instance();
    if (hud)
        hud->RemoveBlip(CMapBlip::ANY, locatable);
    if (mpOwner && !(hud && hud->HoldsMinimap(mpOwner)))
        mpOwner->RemoveBlip(CMapBlip::ANY, locatable);
}

void CBlipGroupListener::OnGameObjectDestroyed(CGameObject* object)
{
    if (!mpGroup || object != static_cast<CGameObject*>(mpGroup))
        return;
    CObGroup* group = mpGroup;
    CMinimap* owner = mpOwner;
    if (CQEXHud* hud = CQEXHud::Instance())
        hud->RemoveBlipsInGroup(CMapBlip::ANY, group);
    // A minimap the HUD does not hold must still let go of the dying group.
    if (mbListening && owner)
        owner->RemoveBlipsFromGroup(CMapBlip::ANY, group);
}
