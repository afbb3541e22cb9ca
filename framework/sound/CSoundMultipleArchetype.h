#pragma once
// A sound archetype of up to eight samples, picked in random, loop or shuffled
// order ("Creation Order" 0, 1, 2). The references in use run from "Sound
// Asset 0" up to the first empty one.
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundRefHandler.h"

namespace Qorv {
class MathListPicker;
}

class CSoundMultipleArchetype : public CSoundArchetype
{
public:
    static constexpr unsigned int kMaxReferences = 8;
    enum ECreationOrder : int
    {
        kOrderRandom = 0,
        kOrderLoop = 1,
        kOrderShuffle = 2,
    };

    QORV_PLACEABLE_CLASS(CSoundMultipleArchetype)
    QORV_CLASS_PROPERTY_LIST(CSoundMultipleArchetype)

    ~CSoundMultipleArchetype() override;

    uint32_t GetSoundIndex() override;
    // The first reference of that sample index; -1 when none has it.
    float GetVolume(uint32_t sampleIndex) const override;
    float GetVolumeWithRandomness(uint32_t sampleIndex) const override;
    // The bank of the last reference of that sample index; 255 when none has it.
    uint32_t GetBankIndex(uint32_t sampleIndex) const override;

    unsigned int GetReferenceCount() const { return muReferenceCount; }
    const Qorv::MathListPicker* GetPicker() const { return mpPicker; }

    SoundRefHandler::SoundRefInfo* mapSoundRefs[kMaxReferences] = {};
    float mafVolume[kMaxReferences] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float mafVolumeDelta[kMaxReferences] = {};
    int miCreationOrder = kOrderRandom;

protected:
    // Counts the references and makes the picker; fails without a reference or
    // with an unknown creation order, as such an archetype has nothing to pick.
    uint32_t _onPostStuff() override;

private:
    unsigned int muReferenceCount = 0;
    Qorv::MathListPicker* mpPicker = nullptr;
};
