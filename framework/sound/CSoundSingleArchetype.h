#pragma once
// A sound archetype of one sample.
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundRefHandler.h"

class CSoundSingleArchetype : public CSoundArchetype
{
public:
    QORV_PLACEABLE_CLASS(CSoundSingleArchetype)
    QORV_CLASS_PROPERTY_LIST(CSoundSingleArchetype)

    uint32_t GetSoundIndex() override;
    float GetVolume(uint32_t sampleIndex) const override;
    float GetVolumeWithRandomness(uint32_t sampleIndex) const override;
    uint32_t GetBankIndex(uint32_t sampleIndex) const override;

    float mfVolume = 1.0f;
    float mfVolumeDelta = 0.0f;                          // "Volume Random Delta Range"
    SoundRefHandler::SoundRefInfo* mpSoundRef = nullptr; // "Sound Asset"

protected:
    // Fails without a sound reference: there would be nothing to play.
    uint32_t _onPostStuff() override;
};
