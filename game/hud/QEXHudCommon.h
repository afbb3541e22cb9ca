#pragma once
// How the game HUD finds its placed objects: one HUD stream holds the objects
// of every local player, player 0's under their plain names and player n's
// with the digit n + 1 appended ("Minimap", "Minimap2"). A HUD stream may leave
// any object out; callers take null for it.
#include "framework/object/CNamedObject.h"
#include "framework/object/CObjectRegistry.h"

namespace QEXHudCommon {

constexpr unsigned int kNameBufferSize = 64;

// The name itself for player 0 (or a negative index), else the name with the
// digit '1' + player appended. The result lives in one static buffer that the
// next call overwrites; a name too long for it is cut to fit with its digit.
const char* GetModifiedInstanceName(int player, const char* name);

// The player's object of that name when it is a T; null when the current
// registry lacks it or it is of another class.
template <class T>
T* GetInstance(int player, const char* name)
{
    const CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    if (!registry || !name)
        return nullptr;
    CNamedObject* object = registry->GetObjectByName(GetModifiedInstanceName(player, name));
    return object ? static_cast<T*>(object->GetAs(&T::s_ClassInfo)) : nullptr;
}

} // namespace QEXHudCommon
