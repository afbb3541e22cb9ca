#pragma once
// The sounds block of an AI vehicle, named by its car archetype: the engine,
// horn, rev and siren sounds, how often the car behaviour honks, and the two
// speed-to-volume curves of braking and skidding.
#include "framework/object/PlaceableClass.h"
#include "game/ai/CParamBlockAISounds.h"

#include <cstdint>

class CSoundArchetype;

// One speed-to-volume curve; the required speed is held squared once loaded.
struct CCarSoundParams
{
    float mfRequiredSpeed = 0.0f;
    float mfLowThreshold = 0.0f;
    float mfHighThreshold = 0.0f;
    float mfLowVolumeScale = 0.0f;
    float mfHighVolumeScale = 0.0f;
    float mfVolumeDamping = 0.0f;
    bool mbOneShot = false;
};

class CParamBlockCarSounds : public CParamBlockAISounds
{
public:
    CParamBlockCarSounds() = default;
    QORV_PLACEABLE_CLASS(CParamBlockCarSounds)
    QORV_CLASS_PROPERTY_LIST(CParamBlockCarSounds)
    ~CParamBlockCarSounds() override;

    // The linked horn, or null.
    CSoundArchetype* GetHonkSound() const;

    void* mpEngineSound = nullptr;
    void* mpHonkSound = nullptr;
    void* mpRevSound = nullptr;
    void* mpSirenSound = nullptr;
    float mfHonkChance = 0.5f;
    float mfHonkMinPause = 2.0f; // seconds
    float mfHonkMaxPause = 10.0f;
    CCarSoundParams mBraking;
    CCarSoundParams mSkidding;

protected:
    uint32_t _onPostStuff() override;
};
