/*
 * Manages the array of component pointers behind a definition. Setting a count drops the old array
 * and makes one of null entries, which SetComponent then fills. Both clear and release lead to
 * _dropComponents, which gives back each reference before freeing the array.
 */
#include "engine/effects/EffectDefinition.h"

#include <cstring>

#include "engine/core/memory/Memory.h"
#include "engine/effects/EffectComponent.h"

namespace Qorv {

namespace {

Memory::Token sComponentArrayToken(Memory::kPermanent, "Effects Manager", Memory::kCategoryNone, 0);

} // namespace

void EffectDefinition::clear()
{
    _dropComponents();
    macName[0] = '\0';
}

void EffectDefinition::release()
{
    clear();
    miSlot = -1;
}

void EffectDefinition::_dropComponents()
{
    for (uint32_t i = 0; i < muComponentCount; ++i)
        if (mapComponents[i])
            mapComponents[i]->unref();
    Memory::Free(mapComponents);
    mapComponents = nullptr;
    muComponentCount = 0;
}

bool EffectDefinition::SetComponentCount(unsigned int count)
{
    _dropComponents();
    if (count == 0)
        return true;
    mapComponents =
        static_cast<EffectComponent**>(Memory::Malloc(sizeof(EffectComponent*) * count, &sComponentArrayToken, 16));
    if (!mapComponents)
        return false;
    // Null marks an unfilled entry; SetComponent and _dropComponents test for it before calling
    // unref.
    std::memset(mapComponents, 0, sizeof(EffectComponent*) * count);
    muComponentCount = count;
    return true;
}

void EffectDefinition::SetComponent(unsigned int index, EffectComponent* component)
{
    if (index >= muComponentCount)
        return;
    // The new reference is taken first: setting the same component again with a count of 1 would
    // otherwise delete it before it is stored.
    if (component)
        component->ref();
    if (mapComponents[index])
        mapComponents[index]->unref();
    mapComponents[index] = component;
}

EffectComponent* EffectDefinition::GetComponent(unsigned int index) const
{
    return index < muComponentCount ? mapComponents[index] : nullptr;
}

void EffectDefinition::SetName(const char* name)
{
    std::strncpy(macName, name ? name : "", kNameLength - 1);
    macName[kNameLength - 1] = '\0';
}

} // namespace Qorv
