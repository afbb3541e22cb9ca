#pragma once
// The table of effect definitions. An effect id is a slot index plus 1, so
// valid ids run from 1 to 700; 0 and -1 name no definition.
#include <cstdint>

#include "engine/effects/EffectDefinition.h"

namespace Qorv {

class EffectsContainer
{
public:
    static constexpr int kSlotCount = 700;

    EffectsContainer();
    ~EffectsContainer(); // releases every used slot
    EffectsContainer(const EffectsContainer&) = delete;
    EffectsContainer& operator=(const EffectsContainer&) = delete;

    // A cleared definition in the next free slot after the one taken last; null when all are used.
    EffectDefinition* create();
    // Releases the used slots that hold this index, or every used slot for -1.
    void release(int slot);
    // The used definition of the id; null for a free slot or an id outside 1..700.
    EffectDefinition* getEffectInfo(int id);
    // The id of the first used slot whose name matches exactly; -1 for none, null or "".
    int getEffectId(const char* name) const;
    // Marks every slot free without releasing it.
    void clear();

    unsigned int GetUsedCount() const { return muUsed; }

private:
    EffectDefinition maSlots[kSlotCount];
    uint32_t muUsed = 0;
    int32_t miLastTaken = -1;
};

} // namespace Qorv
