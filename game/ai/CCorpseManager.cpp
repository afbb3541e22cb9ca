/*
 * Limits how long dead props stay in the world and how many there are. Add lists a body with its
 * start time and lifetime, evicting the oldest when the list is full; PreCollideUpdate, run while
 * the manager is enabled, despawns those whose time is up. Entries are unordered, so age comes
 * from the start time and not from the position.
 */
#include "game/ai/CCorpseManager.h"

#include <cstddef>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/update/CUpdateManager.h"
#include "game/props/CGameOidProp.h"

QORV_REGISTER_PLACEABLE(CCorpseManager, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CCorpseManager)

CCorpseManager* CCorpseManager::spInstance = nullptr;

CCorpseManager::CCorpseManager()
{
    spInstance = this;
}

CCorpseManager::~CCorpseManager()
{
    // A manager constructed later has taken over the pointer, and destroying the older one must
    // not clear it.
    if (spInstance == this)
        spInstance = nullptr;
}

// Keeps the level's setting between 0 and the size of the array, so Add cannot write past its end.
int CCorpseManager::_limit() const
{
    if (miMaxBodies < 0)
        return 0;
    return miMaxBodies > kMaxEntries ? kMaxEntries : miMaxBodies;
}

int CCorpseManager::_find(const CGameOidProp* prop) const
{
    for (int i = 0; i < miCount; ++i)
    {
        if (maEntries[i].mpProp == prop)
            return i;
    }
    return -1;
}

void CCorpseManager::_removeAt(int index)
{
    // The last entry fills the gap, so order is lost: removing A from A, B, C leaves C, B. The
    // index must be a valid one.
    maEntries[index] = maEntries[miCount - 1];
    --miCount;
}

void CCorpseManager::Add(CGameOidProp* prop)
{
    if (!prop)
        return;
    const uint32_t now = CGameTimer::suGameTimerLowerOrderMilliseconds;
    const int listed = _find(prop);
    if (listed >= 0)
    {
        // A body added again restarts its clock but keeps the lifetime it was first given.
        maEntries[listed].muStart = now;
        return;
    }
    // Seconds to milliseconds: 2.5 becomes 2500.
    const uint32_t lifetime = static_cast<uint32_t>(1000.0f * mfCorpseLifetime);
    if (miCount < _limit())
    {
        maEntries[miCount++] = {prop, now, lifetime};
        return;
    }
    if (miCount == 0)
    {
        prop->Despawn(false); // no room at all: the body goes at once
        return;
    }
    int oldest = 0;
    for (int i = 1; i < miCount; ++i)
    {
        // Compares ages, not start times, because unsigned subtraction stays right when the timer
        // wraps: from 0xFFFFFF00 to 0x00000100 is 512 ms.
        if (now - maEntries[i].muStart > now - maEntries[oldest].muStart)
            oldest = i;
    }
    CGameOidProp* evicted = maEntries[oldest].mpProp;
    // The slot is reused before the despawn, so a Remove of the evicted body finds nothing and
    // leaves the new entry alone.
    maEntries[oldest] = {prop, now, lifetime};
    evicted->Despawn(false);
}

void CCorpseManager::Remove(CGameOidProp* prop)
{
    const int index = _find(prop);
    if (index >= 0)
        _removeAt(index);
}

void CCorpseManager::PreCollideUpdate(float)
{
    const uint32_t now = CGameTimer::suGameTimerLowerOrderMilliseconds;
    int i = 0;
    while (i < miCount)
    {
        if (now - maEntries[i].muStart < maEntries[i].muLifetime)
        {
            ++i;
            continue;
        }
        CGameOidProp* expired = maEntries[i].mpProp;
        _removeAt(i); // the entry moved here is looked at next
        expired->Despawn(false);
    }
}

void CCorpseManager::_onEnable()
{
    CNamedObject::_onEnable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

// Bodies stay listed while the manager is disabled; those that are overdue by then go at the first
// update after it is enabled.
void CCorpseManager::_onDisable()
{
    CNamedObject::_onDisable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CCorpseManager::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Corpse Lifetime",
                                 offsetof(CCorpseManager, mfCorpseLifetime));
    sPropertyList.AddNewProperty(Qorv::IntProperty::kTypeId, "Max Bodies", offsetof(CCorpseManager, miMaxBodies));
}
#pragma GCC diagnostic pop
