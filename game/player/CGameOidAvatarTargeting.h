#pragma once
// What an avatar aims at: six target slots filled by weighted queries around
// the avatar. A least body: nothing is searched yet, so every slot stays
// empty and the weapons fire untargeted.
#include "engine/core/memory/Memory.h"

class CGameOid;
class CGameOidAvatar;

class CGameOidAvatarTargeting
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    static constexpr int kNumSlots = 6;

    explicit CGameOidAvatarTargeting(CGameOidAvatar* owner) : mpOwner(owner) {}

    CGameOidAvatar* GetOwner() const { return mpOwner; }
    // The target in the slot (0 any, 1 living, 2 living non-prop, 5 strafe), or null.
    CGameOid* GetTarget(int slot) const { return slot >= 0 && slot < kNumSlots ? mapSlots[slot] : nullptr; }
    // Empties every slot.
    void NotTargeting()
    {
        for (CGameOid*& slot : mapSlots)
            slot = nullptr;
    }

private:
    CGameOidAvatar* mpOwner;
    CGameOid* mapSlots[kNumSlots] = {};
};
