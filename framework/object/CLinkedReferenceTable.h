#pragma once
// The instance references of the level's placed objects after the linker has
// gone with the load: which live object's field holds which object. When an
// object is deleted mid-level, every field of a live object that still holds
// it is nulled, so what the level data linked never points at freed memory.
// Added to after every link of the placed objects; emptied with the level.
// Main thread only.
#include "framework/object/CGameObject.h"

class CLinkedReferenceTable
{
public:
    // Notes the linked fields of every placed object (the linker must still run),
    // keeping what earlier links of the level noted for live objects.
    static void Rebuild(const CGameObject::ObjectList& placed);
    // Nulls the fields of live objects that hold target.
    static void ClearReferencesTo(const CGameObject* target);
    static void Reset();
    static uint32_t GetCount() { return suCount; }

private:
    static uint32_t suCount;
};
