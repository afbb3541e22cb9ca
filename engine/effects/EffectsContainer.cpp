/*
 * Hands out, finds and frees definitions in a fixed table. A slot is in use while its miSlot is
 * not -1, and muUsed counts those slots. The search in create goes onward from the slot taken
 * last, so freed slots behind it wait until it wraps.
 */
#include "engine/effects/EffectsContainer.h"

#include <cstring>

namespace Qorv {

EffectsContainer::EffectsContainer() = default;

EffectsContainer::~EffectsContainer()
{
    release(-1);
}

EffectDefinition* EffectsContainer::create()
{
    const int start = miLastTaken < 0 ? 0 : (miLastTaken + 1) % kSlotCount;
    int slot = start;
    do
    {
        if (maSlots[slot].miSlot == -1)
        {
            EffectDefinition& definition = maSlots[slot];
            // A slot freed by clear() may still hold components and a name, which are dropped
            // here.
            definition.clear();
            definition.miSlot = slot;
            miLastTaken = slot;
            ++muUsed;
            return &definition;
        }
        slot = (slot + 1) % kSlotCount;
    } while (slot != start);
    return nullptr;
}

// Takes a slot index, not an id: slot 4 is id 5.
void EffectsContainer::release(int slot)
{
    for (EffectDefinition& definition : maSlots)
    {
        if (definition.miSlot == -1 || (slot != -1 && definition.miSlot != slot))
            continue;
        definition.release();
        --muUsed;
    }
}

EffectDefinition* EffectsContainer::getEffectInfo(int id)
{
    if (id < 1 || id > kSlotCount)
        return nullptr;
    EffectDefinition& definition = maSlots[id - 1];
    return definition.miSlot == -1 ? nullptr : &definition;
}

int EffectsContainer::getEffectId(const char* name) const
{
    if (!name || !name[0])
        return -1;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (maSlots[slot].miSlot != -1 && std::strcmp(maSlots[slot].macName, name) == 0)
            return slot + 1;
    return -1;
}

void EffectsContainer::clear()
{
    // Only the marks change; components stay attached until create() takes the slot again.
    for (EffectDefinition& definition : maSlots)
        definition.miSlot = -1;
    muUsed = 0;
    miLastTaken = -1;
}

} // namespace Qorv
