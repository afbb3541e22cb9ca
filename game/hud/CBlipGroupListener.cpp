/*
 * Turns changes in a followed object group into minimap blips. Joining and leaving members are
 * passed to the HUD if there is one, and straight to the owning minimap when the HUD does not hold
 * it. Members that are not locatable are ignored.
 */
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
    return CObGroupFollower::GetAs(classInfo);
}

void CBlipGroupListener::Set(CMinimap* owner, CObGroup* group, CMapBlip::EBlipType type, bool alwaysShow)
{
    _setGroup(group);
    mpOwner = owner;
    meType = type;
    mbAlwaysShow = alwaysShow;
}

void CBlipGroupListener::OnGameObjectAdded(CGameObject* object)
{
    CLocatable* locatable = blipGroupLocatable(object);
    if (!locatable)
        return;
    CQEXHud* hud = CQEXHud::Instance();
    if (hud)
        hud->AddBlip(meType, locatable, mbAlwaysShow);
    // The HUD has already served the minimaps it holds; adding here as well would give this one
    // the blip twice.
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
    CObGroup* group = GetGroup();
    if (!group || object != static_cast<CGameObject*>(group))
        return;
    // Copied before the HUD call, because removing the group's blips can reset this record. For
    // the same reason IsListening is asked again afterwards.
    CMinimap* owner = mpOwner;
    if (CQEXHud* hud = CQEXHud::Instance())
        hud->RemoveBlipsInGroup(CMapBlip::ANY, group);
    // A minimap the HUD does not hold must still let go of the dying group.
    if (IsListening() && owner)
        owner->RemoveBlipsFromGroup(CMapBlip::ANY, group);
}
