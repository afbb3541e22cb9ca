/*
 * Keeps the blips packed in the first muNumBlips slots of a fixed array and listens to the objects
 * they stand for. An object is registered with on its first blip and released with its last, so
 * the _tracks test and the change to the array must stay in their order.
 */
#include "game/menus/CMinimap.h"

#include "engine/core/system/CallTrace.h"
#include "framework/object/CLocatable.h"

CMinimap::~CMinimap()
{
    Clear();
}

void CMinimap::AddBlip(CMapBlip::EBlipType type, CLocatable* obj, bool alwaysShow)
{
    Qorv::CallTrace::Record("CMinimap::AddBlip", miPlayerIndex, type);
    // A full array is refused before the registration below, so no object is left with a listener
    // but no blip.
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
    // _remove has to run first: _tracks then tells whether a blip of another type still needs the
    // registration.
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

void CMinimap::Clear()
{
    while (muNumBlips > 0)
    {
        // Copied out because _remove shifts the slots. Each pass drops all blips of one object, so
        // that object is released once and the loop always moves on.
        CLocatable* obj = maBlips[0].mpObject;
        _remove(CMapBlip::ANY, obj);
        obj->RemoveLocatableListener(this);
    }
}

void CMinimap::AddTemporaryBlip(CMapBlip::EBlipType type, float, float, CLocatable* obj, bool)
{
    Qorv::CallTrace::Record("CMinimap::AddTemporaryBlip", miPlayerIndex, type);
    // Takes no slot and keeps no pointer to the object, so it needs no registration.
    if (obj && type >= 0 && type < CMapBlip::kNumTypes)
        ++muTemporaryBlips;
}

void CMinimap::OnLocatableDestroyed(CLocatable* locatable)
{
    // Only the blips are dropped; nothing is called on the object, which is going away.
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
    // Packs in place and keeps the order: with blips of objects A, B, A, removing A moves B to
    // slot 0 and leaves a count of 1.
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
