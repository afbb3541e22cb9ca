#pragma once
// The boss mech's animation archetype: the AI human's animations and the
// mech's 32 own (stomp, ram, knock-downs, EMP slam, rock throw and summon,
// heal, jump, landing-pad stomp, taunts, eye beam, sprint). Its rows fill one
// class-wide table; each archetype starts that table empty when it is made
// and registers what its own record filled under the names the mech asks for
// ("rock_hold" and "eyebeam_fire" as overlays). The table keeps the values of
// the archetype loaded last.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/ai/CAnimObjectAIArchetype.h"

namespace Qorv {
class Animation;
}

class CAnimObjectMechArchetype : public CAnimObjectAIArchetype
{
public:
    static constexpr unsigned int kMechAnimSlots = 32;

    CAnimObjectMechArchetype();
    ~CAnimObjectMechArchetype() override;
    QORV_PLACEABLE_CLASS(CAnimObjectMechArchetype)
    QORV_CLASS_PROPERTY_LIST(CAnimObjectMechArchetype)

    // The class-wide slot, or null (also out of range).
    static Qorv::Animation* GetSharedAnim(unsigned int slot)
    {
        return slot < kMechAnimSlots ? spMechAnims[slot] : nullptr;
    }
    static void ClearSharedAnims();
    // The label, reference name and kind (-1 state, 1 overlay) of a slot; null or 0 out of range.
    static const char* GetMechSlotLabel(unsigned int slot);
    static const char* GetMechSlotRefName(unsigned int slot);
    static int GetMechSlotKind(unsigned int slot);

protected:
    uint32_t _onPostStuff() override;

private:
    static Qorv::Animation* spMechAnims[kMechAnimSlots];
};
