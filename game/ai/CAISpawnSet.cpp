/*
 * Turns the archetype and weight pairs read from level data into a compact table and draws actors
 * from it at random. _onLink has to run first: it drops empty entries, clamps the weights and
 * computes the total that the draw relies on. MakeAI then draws an archetype, has it make an
 * object, and places that object if it is a prop. A set whose weights are all 0 still links, but
 * its draws give null.
 */
#include "game/ai/CAISpawnSet.h"

#include <cstddef>

#include "engine/core/math/Random.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/ai/CAIArchetype.h"
#include "game/props/CGameOidProp.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CAISpawnSet, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CAISpawnSet)

CAISpawnSet::~CAISpawnSet() = default;

uint32_t CAISpawnSet::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // The references are resolved into a local copy before the member array is rewritten with the
    // kept entries.
    CAIArchetype* read[kMaxEntries];
    for (uint32_t i = 0; i < kMaxEntries; ++i)
        read[i] = ObjectReferenceAs<CAIArchetype>(mapArchetype[i]);
    muNumEntries = 0;
    muTotalWeight = 0;
    for (uint32_t i = 0; i < kMaxEntries; ++i)
    {
        // Cleared before the kept entry is stored. The write index never passes i, so the store
        // lands on this slot or an earlier one: with only #2 and #4 named, they end up in entries
        // 0 and 1.
        mapArchetype[i] = nullptr;
        if (!read[i])
            continue;
        int32_t weight = maiReadWeight[i];
        // The total is unsigned: a negative weight would wrap it.
        if (weight < 0)
        {
            Qorv::Log::Warning("AISpawn", "\"%s\": \"AI Spawn Probability #%u\" %d counts as 0", GetName(), i + 1,
                               weight);
            weight = 0;
        }
        else if (weight > kMaxWeight)
        {
            Qorv::Log::Warning("AISpawn", "\"%s\": \"AI Spawn Probability #%u\" %d counts as %d", GetName(), i + 1,
                               weight, kMaxWeight);
            weight = kMaxWeight;
        }
        mapArchetype[muNumEntries] = read[i];
        mauWeight[muNumEntries] = static_cast<uint32_t>(weight);
        muTotalWeight += static_cast<uint32_t>(weight);
        ++muNumEntries;
    }
    // Clears the weights beyond the kept entries, so none is left over from an earlier link.
    for (uint32_t i = muNumEntries; i < kMaxEntries; ++i)
        mauWeight[i] = 0;
    if (muNumEntries > 0)
        return 0;
    Qorv::Log::Warning("AISpawn", "\"%s\" names no AI archetype", GetName());
    return static_cast<uint32_t>(-1);
}

CAIArchetype* CAISpawnSet::_getRandomArchetype() const
{
    if (muTotalWeight == 0)
        return nullptr;
    // Walks the running sum until it passes r. Weights 10, 0 and 30 total 40: r from 0 to 9 picks
    // the first entry and 10 to 39 the third. The comparison is strict, so an entry of weight 0
    // cannot be picked.
    const uint32_t r = Qorv::urand(muTotalWeight);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < muNumEntries; ++i)
    {
        sum += mauWeight[i];
        if (sum > r)
            return mapArchetype[i];
    }
    return nullptr;
}

CGameOidProp* CAISpawnSet::MakeAI(const Qorv::Vector3& position, const Qorv::Quat& rotation, CAIArchetype** drawn) const
{
    CAIArchetype* archetype = _getRandomArchetype();
    // Written before anything is made, so the caller learns the drawn archetype even when MakeAI
    // returns null, and gets null when nothing was drawn.
    if (drawn)
        *drawn = archetype;
    CGameObject* object = archetype ? archetype->MakeObject() : nullptr;
    auto* prop = object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    if (!prop)
    {
        // An object that is no prop cannot be returned, so it is destroyed here rather than left
        // without an owner.
        if (object)
            CGameObject::DestroyObject(object);
        return nullptr;
    }
    prop->InitializePosition(position, rotation);
    return prop;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CAISpawnSet::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using S = CAISpawnSet;
    // The weights are read into maiReadWeight, not mauWeight, because _onLink compacts the latter
    // and needs the values by their original entry number.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "AI Archetype Name #1", offsetof(S, mapArchetype[0]),
         CAIArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInt, "AI Spawn Probability #1", offsetof(S, maiReadWeight[0])},
        {Qorv::kPropertyTypeInstance, "AI Archetype Name #2", offsetof(S, mapArchetype[1]),
         CAIArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInt, "AI Spawn Probability #2", offsetof(S, maiReadWeight[1])},
        {Qorv::kPropertyTypeInstance, "AI Archetype Name #3", offsetof(S, mapArchetype[2]),
         CAIArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInt, "AI Spawn Probability #3", offsetof(S, maiReadWeight[2])},
        {Qorv::kPropertyTypeInstance, "AI Archetype Name #4", offsetof(S, mapArchetype[3]),
         CAIArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInt, "AI Spawn Probability #4", offsetof(S, maiReadWeight[3])},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
