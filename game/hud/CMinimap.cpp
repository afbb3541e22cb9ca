#include "game/hud/CMinimap.h"

#include <cstring>

#include "engine/core/system/CallTrace.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CObGroup.h"

int CMapBlip::GetBlipTypeFromName(const char* name)
{
    static const char* const kNames[kNumTypes] = {
        "LOCATION", "ENEMY",        "SAUCER",   "MISSION",   "SIDE_MISSION",   "GORBO",     "LANDING_ZONE",
        "BOSS",     "ALLY",         "ENEMYSHOT", "P1_BEACON", "NEUTRAL_BEACON", "P2_BEACON",
    };
    if (!name)
        return -1;
    for (int i = 0; i < kNumTypes; ++i)
        if (std::strcmp(name, kNames[i]) == 0)
            return i;
    return -1;
}

CMinimap::~CMinimap()
{
    Clear();
}

void CMinimap::AddBlip(CMapBlip::EBlipType type, CLocatable* obj, bool alwaysShow)
{
    Qorv::CallTrace::Record("CMinimap::AddBlip", miPlayerIndex, type);
    if (!obj || type < 0 || type >= CMapBlip::kNumTypes || ContainsBlip(type, obj) || muNumBlips >= kMaxBlips)
        return;
    // One listener registration per tracked object, however many blips it has.
    if (!_tracks(obj) && !obj->AddLocatableListener(this))
        return;
    CMapBlip& blip = maBlips[muNumBlips++];
    blip.meType = type;
    blip.mpObject = obj;
    blip.mbAlwaysShow = alwaysShow;
}

void CMinimap::RemoveBlip(CMapBlip::EBlipType type, CLocatable* obj)
{
    Qorv::CallTrace::Record("CMinimap::RemoveBlip", miPlayerIndex, type);
    if (obj && _remove(type, obj) && !_tracks(obj))
        obj->RemoveLocatableListener(this);
}

bool CMinimap::ContainsBlip(CMapBlip::EBlipType type, const CLocatable* obj) const
{
    for (unsigned int i = 0; i < muNumBlips; ++i)
        if (maBlips[i].mpObject == obj && maBlips[i].meType == type)
            return true;
    return false;
}

void CMinimap::AddBlipsToGroup(CMapBlip::EBlipType type, CObGroup* group, bool alwaysShow)
{
    if (!group)
        return;
    for (auto* node = group->GetMembers().GetHead(); node; node = CGroup::MemberList::GetNext(node))
        if (auto* locatable = static_cast<CLocatable*>(node->data->GetAs(&CLocatable::s_ClassInfo)))
            AddBlip(type, locatable, alwaysShow);
}

void CMinimap::RemoveBlipsFromGroup(CMapBlip::EBlipType type, CObGroup* group)
{
    if (!group)
        return;
    for (auto* node = group->GetMembers().GetHead(); node; node = CGroup::MemberList::GetNext(node))
        if (auto* locatable = static_cast<CLocatable*>(node->data->GetAs(&CLocatable::s_ClassInfo)))
            RemoveBlip(type, locatable);
}

void CMinimap::SetAlwaysShow(CLocatable* obj, bool on)
{
    for (unsigned int i = 0; i < muNumBlips; ++i)
        if (maBlips[i].mpObject == obj && maBlips[i].meType == CMapBlip::ENEMY)
        {
            maBlips[i].mbAlwaysShow = on;
            return;
        }
}

void CMinimap::Clear()
{
    while (muNumBlips > 0)
    {
        CLocatable* obj = maBlips[0].mpObject;
        _remove(CMapBlip::ANY, obj);
        obj->RemoveLocatableListener(this);
    }
}

void CMinimap::AddTemporaryBlip(CMapBlip::EBlipType type, float, float, CLocatable* obj, bool)
{
    Qorv::CallTrace::Record("CMinimap::AddTemporaryBlip", miPlayerIndex, type);
    if (obj && type >= 0 && type < CMapBlip::kNumTypes)
        ++muTemporaryBlips;
}

void CMinimap::OnLocatableDestroyed(CLocatable* locatable)
{
    _remove(CMapBlip::ANY, locatable);
}

bool CMinimap::_tracks(const CLocatable* obj) const
{
    for (unsigned int i = 0; i < muNumBlips; ++i)
        if (maBlips[i].mpObject == obj)
            return true;
    return false;
}

bool CMinimap::_remove(CMapBlip::EBlipType type, const CLocatable* obj)
{
    unsigned int kept = 0;
    for (unsigned int i = 0; i < muNumBlips; ++i)
    {
        const CMapBlip& blip = maBlips[i];
        if (blip.mpObject == obj && (type == CMapBlip::ANY || blip.meType == type))
            continue;
        maBlips[kept++] = blip;
    }
    const bool removed = kept != muNumBlips;
    muNumBlips = kept;
    return removed;
}
