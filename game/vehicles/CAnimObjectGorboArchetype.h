#pragma once
// The mech's animated-object archetype (normally "GorboArch"). Level data
// assigns one animation to each of the mech's 36 roles; after loading each
// assigned one is registered under the reference name the mech's code asks
// for, the upper-body partials as overlays. Slot 9 has no role and stays empty.
#include <cstdint>

#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class Animation;
}

class CAnimObjectGorboArchetype : public CAnimObjectArchetype
{
public:
    static constexpr unsigned int kAnimCount = 37;

    CAnimObjectGorboArchetype();
    ~CAnimObjectGorboArchetype() override;
    QORV_PLACEABLE_CLASS(CAnimObjectGorboArchetype)
    QORV_CLASS_PROPERTY_LIST(CAnimObjectGorboArchetype)

    // The animation in a slot (null when unassigned or out of range).
    Qorv::Animation* GetSlotAnim(unsigned int slot) const { return slot < kAnimCount ? mapAnims[slot] : nullptr; }

protected:
    uint32_t _onPostStuff() override;

private:
    Qorv::Animation* mapAnims[kAnimCount] = {};
};
