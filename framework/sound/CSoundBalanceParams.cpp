/*
 * Loads the mix values as properties and hands them on once, in _onInit. The properties therefore
 * have to be read before that call, and a member changed later has no effect through this code.
 */
#include "framework/sound/CSoundBalanceParams.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/sound/Device.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "framework/sound/SoundManager.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CSoundBalanceParams, CGameObject)
QORV_SHARED_DEFINITION(CSoundBalanceParams)
QORV_REGISTER_PROPERTY_LIST(CSoundBalanceParams)

CSoundBalanceParams* CSoundBalanceParams::spInstance = nullptr;

CSoundBalanceParams::CSoundBalanceParams()
{
    spInstance = this;
}

CSoundBalanceParams::~CSoundBalanceParams()
{
    // When a newer object has already taken the pointer, the death of the older one must not clear
    // it.
    if (spInstance == this)
        spInstance = nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSoundBalanceParams::InitPropertyList()
{
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    // The elements follow the order of ESoundCategory, because _onInit uses the same index as the
    // category: "Voice Volume" is stored in mafPeak[3] and is later set for category 3. A
    // reordered enum needs the same change here, and a longer one a larger array.
    const std::size_t peaks = offsetof(CSoundBalanceParams, mafPeak);
    l.AddNewProperty(kPropertyTypeFloat, "Master Volume", offsetof(CSoundBalanceParams, mfMasterVolume));
    l.AddNewProperty(kPropertyTypeFloat, "GUI Sound Volume", peaks + 0 * sizeof(float));
    l.AddNewProperty(kPropertyTypeFloat, "3D Sound Effects Volume", peaks + 1 * sizeof(float));
    l.AddNewProperty(kPropertyTypeFloat, "Music Volume", peaks + 2 * sizeof(float));
    l.AddNewProperty(kPropertyTypeFloat, "Voice Volume", peaks + 3 * sizeof(float));
    l.AddNewProperty(kPropertyTypeFloat, "Sound Effects Volume", peaks + 4 * sizeof(float));
    l.AddNewProperty(kPropertyTypeFloat, "Conversation Volume", peaks + 5 * sizeof(float));
    l.AddNewProperty(kPropertyTypeFloat, "Movie Volume", offsetof(CSoundBalanceParams, mfMovieVolume));
    l.AddNewProperty(kPropertyTypeFloat, "Speed of Sound", offsetof(CSoundBalanceParams, mfSpeedOfSound));
}
#pragma GCC diagnostic pop

uint32_t CSoundBalanceParams::_onInit()
{
    const uint32_t result = CGameObject::_onInit();
    // A failed base initialisation leaves the current mix untouched.
    if (result != 0)
        return result;
    SoundManager::SetMasterVolume(mfMasterVolume);
    for (int c = 0; c < SoundManager::kCategoryCount; ++c)
        SoundManager::SetPeakVolume(static_cast<SoundManager::ESoundCategory>(c), mafPeak[c]);
    SoundManager::SetPeakMovieVolume(mfMovieVolume);
    // Without a device the speed of sound is skipped and initialisation still succeeds.
    if (Qorv::Sound::Device* device = Qorv::Sound::DeviceMgr::mpDevice)
        device->mfSpeedOfSound = mfSpeedOfSound;
    return 0;
}
