/*
 * Plays one fixed sample, with an optional random change of volume. The property list fills in the
 * volume, its range and the sound reference, and the post-load step then refuses an archetype
 * without a reference. Since there is one sample, the lookups ignore the sample index they are
 * given.
 */
#include "framework/sound/CSoundSingleArchetype.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/state/GameRandom.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstddef>

QORV_REGISTER_PLACEABLE(CSoundSingleArchetype, CSoundArchetype)
QORV_REGISTER_PROPERTY_LIST(CSoundSingleArchetype)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSoundSingleArchetype::InitPropertyList()
{
    using namespace Qorv;
    sPropertyList.AddNewProperty(kPropertyTypeFloat, "Volume", offsetof(CSoundSingleArchetype, mfVolume));
    sPropertyList.AddNewProperty(kPropertyTypeFloat, "Volume Random Delta Range",
                                 offsetof(CSoundSingleArchetype, mfVolumeDelta));
    sPropertyList.AddNewAssetProperty("Sound Asset", offsetof(CSoundSingleArchetype, mpSoundRef), "SOUNDREF");
}
#pragma GCC diagnostic pop

uint32_t CSoundSingleArchetype::_onPostStuff()
{
    // The base class step runs first, and its failure code is passed on unchanged.
    const uint32_t result = CSoundArchetype::_onPostStuff();
    if (result != 0)
        return result;
    if (!mpSoundRef)
    {
        Qorv::Log::Warning("CSoundSingleArchetype", "\"%s\" has no sound asset", GetName());
        return 1;
    }
    return 0;
}

uint32_t CSoundSingleArchetype::GetSoundIndex()
{
    // Without a reference the sample index falls back to 0, while GetBankIndex answers
    // kNoBankSlot.
    return mpSoundRef ? mpSoundRef->muSampleIndex : 0;
}

uint32_t CSoundSingleArchetype::GetBankIndex(uint32_t) const
{
    return mpSoundRef ? mpSoundRef->muBankSlot : kNoBankSlot;
}

float CSoundSingleArchetype::GetVolume(uint32_t) const
{
    return mfVolume;
}

float CSoundSingleArchetype::GetVolumeWithRandomness(uint32_t) const
{
    const float r = gLclRandom.frand(mfVolumeDelta);
    // The random part is centred on mfVolume: volume 0.9, range 0.4 and r 0.4 give 0.9 + 0.4 - 0.2
    // = 1.1, which the clamp cuts to 1.
    return std::clamp(mfVolume + r - 0.5f * mfVolumeDelta, 0.0f, 1.0f);
}
