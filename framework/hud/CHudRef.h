#pragma once
// A reference from a HUD object to another game object that may be destroyed
// first (its element, a flashing recipe, a meter's caps): kept as the
// object's handle and resolved, with a class check, at each use.
#include <cstdint>

#include "framework/object/CGameObject.h"

template <class T>
class CHudRef
{
public:
    void Set(T* object) { muHandle = object ? object->GetHandle() : 0; }
    // An address the level loader wrote into a reference field; a game object's own part
    // comes first in every placeable class, so the address is that of its CGameObject.
    void SetFromLoaded(void* object) { Set(object ? Cast(static_cast<CGameObject*>(object)) : nullptr); }
    T* Get() const { return muHandle ? Cast(CGameObject::FromHandle(muHandle)) : nullptr; }

private:
    static T* Cast(CGameObject* object) { return object ? static_cast<T*>(object->GetAs(&T::s_ClassInfo)) : nullptr; }

    uint32_t muHandle = 0;
};
