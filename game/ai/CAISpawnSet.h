#pragma once
// A weighted set of up to four AI archetypes that spawn spots draw from. The
// link step keeps the entries that name an archetype, moved down in order,
// and sums their weights; a draw picks an entry with the chance of its weight
// over the total, on the default generator.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CAIArchetype;
class CGameOidProp;

class CAISpawnSet : public CNamedObject
{
public:
    static constexpr uint32_t kMaxEntries = 4;
    // Keeps the total within the generator's exact range (below 2^24).
    static constexpr int32_t kMaxWeight = 0x3FFFFF;

    QORV_PLACEABLE_CLASS(CAISpawnSet)
    QORV_CLASS_PROPERTY_LIST(CAISpawnSet)
    ~CAISpawnSet() override;

    // Draws an archetype and makes its object, placed but not enabled; the
    // drawn archetype goes to *drawn when asked. Null when nothing was drawn
    // or made.
    CGameOidProp* MakeAI(const Qorv::Vector3& position, const Qorv::Quat& rotation,
                         CAIArchetype** drawn = nullptr) const;

    uint32_t GetEntryCount() const { return muNumEntries; }
    CAIArchetype* GetArchetype(uint32_t entry) const { return entry < muNumEntries ? mapArchetype[entry] : nullptr; }
    uint32_t GetWeight(uint32_t entry) const { return entry < muNumEntries ? mauWeight[entry] : 0; }
    uint32_t GetTotalWeight() const { return muTotalWeight; }

protected:
    // Fails when no entry names an AI archetype.
    uint32_t _onLink() override;
    // Null when the total weight is 0.
    CAIArchetype* _getRandomArchetype() const;

private:
    uint32_t muNumEntries = 0;
    CAIArchetype* mapArchetype[kMaxEntries] = {}; // "AI Archetype Name #n"
    int32_t maiReadWeight[kMaxEntries] = {};      // "AI Spawn Probability #n", as read
    uint32_t mauWeight[kMaxEntries] = {};         // the kept entries' weights
    uint32_t muTotalWeight = 0;
};
