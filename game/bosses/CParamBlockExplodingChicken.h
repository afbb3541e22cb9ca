#pragma once
// The exploding chicken's tuning block: a car block plus its wick (seconds
// from initialisation to the blast), the time between two beeps and the beep.
#include "framework/object/PlaceableClass.h"
#include "game/bosses/cars/CParamBlockAICar.h"

class CSoundArchetype;

class CParamBlockExplodingChicken : public CParamBlockAICar
{
public:
    CParamBlockExplodingChicken() = default;
    QORV_PLACEABLE_CLASS(CParamBlockExplodingChicken)
    QORV_CLASS_PROPERTY_LIST(CParamBlockExplodingChicken)
    ~CParamBlockExplodingChicken() override;

    // The beep, null when not named.
    CSoundArchetype* GetBeepSound() const;

    float mfWickDuration = 0.0f;  // seconds
    float mfBeepFrequency = 0.0f; // seconds between beeps
    void* mpBeepSound = nullptr;  // "Sound Arch- Beeping"
};
