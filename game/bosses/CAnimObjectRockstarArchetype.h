#pragma once
// The rock star's animation archetype: the AI human's animations and the rock
// star's ten own (guitar take-out and put-away, two bashes, the gaze, the
// regeneration and its end, the solo and its end, and the "rockback_partial"
// overlay). Its rows fill one class-wide table that a later record overwrites
// row by row, and every rock-star archetype alive plays what that table holds
// when the last of them is loaded: each one's post step hands the table to
// all of them. The table is emptied when the last rock-star archetype goes,
// so a later level never plays animations of one that was flushed.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/ai/CAnimObjectAIArchetype.h"

namespace Qorv {
class Animation;
}

class CAnimObjectRockstarArchetype : public CAnimObjectAIArchetype
{
public:
    static constexpr unsigned int kRockstarAnimSlots = 10;

    CAnimObjectRockstarArchetype();
    ~CAnimObjectRockstarArchetype() override;
    QORV_PLACEABLE_CLASS(CAnimObjectRockstarArchetype)
    QORV_CLASS_PROPERTY_LIST(CAnimObjectRockstarArchetype)

    // The class-wide slot, or null (also out of range).
    static Qorv::Animation* GetSharedAnim(unsigned int slot)
    {
        return slot < kRockstarAnimSlots ? spRockstarAnims[slot] : nullptr;
    }
    // What a record's row writes (tests fill the table this way).
    static void SetSharedAnim(unsigned int slot, Qorv::Animation* anim)
    {
        if (slot < kRockstarAnimSlots)
            spRockstarAnims[slot] = anim;
    }
    static void ClearSharedAnims();
    // The label, reference name and kind (-1 state, 1 overlay) of a slot; null or 0 out of range.
    static const char* GetRockstarSlotLabel(unsigned int slot);
    static const char* GetRockstarSlotRefName(unsigned int slot);
    static int GetRockstarSlotKind(unsigned int slot);

protected:
    // The base's, then the table given to every rock-star archetype alive.
    uint32_t _onPostStuff() override;

private:
    void _takeSharedAnims();

    CAnimObjectRockstarArchetype* mpNextRockstarArch = nullptr;
    bool mbLoaded = false; // its own post step has run
    static CAnimObjectRockstarArchetype* spFirstRockstarArch;
    static Qorv::Animation* spRockstarAnims[kRockstarAnimSlots];
};
