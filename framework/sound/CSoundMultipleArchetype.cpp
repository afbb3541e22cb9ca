/*
 * Picks one of several samples each time a sound is made and answers volume and bank questions
 * about a sample already picked. The post-load step counts the leading references and builds the
 * picker for the chosen order; GetSoundIndex then draws from it. The sample index it returns is
 * the key that the volume and bank lookups search for, so they depend on the same reference table
 * and count.
 */
#include "framework/sound/CSoundMultipleArchetype.h"

#include "engine/core/containers/LoopListPicker.h"
#include "engine/core/containers/RandomListPicker.h"
#include "engine/core/containers/ShuffleListPicker.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/state/GameRandom.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

QORV_REGISTER_PLACEABLE(CSoundMultipleArchetype, CSoundArchetype)
QORV_REGISTER_PROPERTY_LIST(CSoundMultipleArchetype)

namespace {

// Property names live as long as the list.
char saNames[CSoundMultipleArchetype::kMaxReferences][3][40];

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSoundMultipleArchetype::InitPropertyList()
{
    using namespace Qorv;
    // 0 random, 1 loop, 2 shuffle.
    // Another order makes no picker, which the post-load step refuses by name.
    sPropertyList.AddNewEnumProperty("Creation Order", offsetof(CSoundMultipleArchetype, miCreationOrder),
                                     Qorv::PropertyValues::Range(0, 2), Qorv::Property::kTakeOthers);
    for (unsigned int n = 0; n < kMaxReferences; ++n)
    {
        std::snprintf(saNames[n][0], sizeof(saNames[n][0]), "Sound Asset %u", n);
        std::snprintf(saNames[n][1], sizeof(saNames[n][1]), "Volume %u", n);
        std::snprintf(saNames[n][2], sizeof(saNames[n][2]), "Volume Random Delta Range %u", n);
        // Element n of each array gets its own property, at the array's offset plus n elements:
        // "Volume 3" lies 12 bytes past the start of mafVolume with 4-byte floats.
        sPropertyList.AddNewAssetProperty(
            saNames[n][0], offsetof(CSoundMultipleArchetype, mapSoundRefs) + n * sizeof(void*), "SOUNDREF");
        sPropertyList.AddNewProperty(kPropertyTypeFloat, saNames[n][1],
                                     offsetof(CSoundMultipleArchetype, mafVolume) + n * sizeof(float));
        sPropertyList.AddNewProperty(kPropertyTypeFloat, saNames[n][2],
                                     offsetof(CSoundMultipleArchetype, mafVolumeDelta) + n * sizeof(float));
    }
}
#pragma GCC diagnostic pop

CSoundMultipleArchetype::~CSoundMultipleArchetype()
{
    delete mpPicker;
}

uint32_t CSoundMultipleArchetype::_onPostStuff()
{
    const uint32_t result = CSoundArchetype::_onPostStuff();
    if (result != 0)
        return result;
    // Counting stops at the first gap: with references 0, 1 and 3 set the count is 2, and
    // reference 3 is not used. Every later loop relies on the counted entries being non-null.
    muReferenceCount = 0;
    while (muReferenceCount < kMaxReferences && mapSoundRefs[muReferenceCount])
        ++muReferenceCount;
    // Dropping the old picker first lets this step run again without a leak. The pointer is nulled
    // because an unknown order assigns nothing below, and the destructor would otherwise delete
    // the old picker twice.
    delete mpPicker;
    mpPicker = nullptr;
    if (miCreationOrder == kOrderRandom)
        mpPicker = new Qorv::RandomListPicker();
    else if (miCreationOrder == kOrderLoop)
        mpPicker = new Qorv::LoopListPicker();
    else if (miCreationOrder == kOrderShuffle)
        mpPicker = new Qorv::ShuffleListPicker();
    if (mpPicker && muReferenceCount > 0 && mpPicker->SetSize(muReferenceCount))
    {
        mpPicker->Reset();
        return 0;
    }
    Qorv::Log::Warning("CSoundMultipleArchetype", "\"%s\" has %s", GetName(),
                       muReferenceCount == 0 ? "no sound asset" : "no creation order it can pick by");
    return 1;
}

uint32_t CSoundMultipleArchetype::GetSoundIndex()
{
    if (!mpPicker || muReferenceCount == 0)
        return 0;
    // The current choice is read before the picker moves on, so the first call uses the position
    // that Reset set. The clamp keeps the index inside the counted references.
    const unsigned int choice = std::min(mpPicker->GetCurrent(), muReferenceCount - 1);
    mpPicker->GetNext();
    return mapSoundRefs[choice]->muSampleIndex;
}

float CSoundMultipleArchetype::GetVolume(uint32_t sampleIndex) const
{
    for (unsigned int i = 0; i < muReferenceCount; ++i)
        if (mapSoundRefs[i]->muSampleIndex == sampleIndex)
            return mafVolume[i];
    return -1.0f;
}

float CSoundMultipleArchetype::GetVolumeWithRandomness(uint32_t sampleIndex) const
{
    for (unsigned int i = 0; i < muReferenceCount; ++i)
    {
        if (mapSoundRefs[i]->muSampleIndex != sampleIndex)
            continue;
        const float r = gLclRandom.frand(mafVolumeDelta[i]);
        // Half the range is taken off to centre the change on the set volume. With volume 0.8,
        // range 0.2 and r 0.15 the result is 0.8 + 0.15 - 0.1 = 0.85.
        return std::clamp(mafVolume[i] + r - 0.5f * mafVolumeDelta[i], 0.0f, 1.0f);
    }
    return -1.0f;
}

uint32_t CSoundMultipleArchetype::GetBankIndex(uint32_t sampleIndex) const
{
    uint32_t bank = kNoBankSlot;
    for (unsigned int i = 0; i < muReferenceCount; ++i)
        if (mapSoundRefs[i]->muSampleIndex == sampleIndex)
            bank = mapSoundRefs[i]->muBankSlot;
    return bank;
}
