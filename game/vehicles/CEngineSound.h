#pragma once
// A vehicle's engine noise: up to four looping samples, each audible over its
// own band of engine speed and cross-faded into its neighbours by a
// one-dimensional blender, with a shared pitch and volume envelope over the
// speed, slow random wobble, a volume that follows the engine load and a 3-D
// position that follows the owner.
//
// The owner makes it from a CEngineSoundArchetype (nothing in quiet mode),
// hands itself over with SetParent, and calls Play, Stop and Update.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/PlaceableClass.h"
#include "framework/sound/SoundRefHandler.h"

class CEngineSound;
class CEngineSoundOwner;
class CSoundBlender1D;
namespace Qorv {
namespace Sound {
class Bank;
class Emitter;
class EventSFX;
} // namespace Sound
} // namespace Qorv

class CEngineSoundArchetype : public CObjectArchetype
{
public:
    static constexpr unsigned int kNumSamples = 4;
    static constexpr unsigned int kNumEnvelopePoints = 4;
    // The sound layer's flags for the sample events (looping, positional).
    static constexpr uint16_t kEventFlags = 0x81;

    struct SSampleParams
    {
        SoundRefHandler::SoundRefInfo* mpSound; // none leaves the slot empty
        float mfOffLowRPM;
        float mfFullOnLowRPM;
        float mfFullOnHighRPM;
        float mfOffHighRPM;
        float mfVolume;
        float mfPitch;
    };
    struct SEnvelopePoint
    {
        float mfRPM;
        float mfVolume;
        float mfPitch;
    };

    CEngineSoundArchetype() = default;

    QORV_PLACEABLE_CLASS(CEngineSoundArchetype)
    QORV_CLASS_PROPERTY_LIST(CEngineSoundArchetype)

    // "Master Pitch" plus a draw in [0, "Master Pitch Random Range") from the
    // local generator; no draw when the range is 0 or less.
    float GetMasterPitch() const;
    uint16_t GetEventFlags() const { return muEventFlags; }

    float mfPitchDamping = 0.0f;
    float mfMinRPM = 0.0f;
    float mfMaxRPM = 0.0f;
    int32_t miSoundPriority = 0;
    int32_t miSoundCategory = 0;
    float mfMasterVolume = 0.0f;
    float mfMasterPitch = 0.0f;
    float mfMasterPitchRandomRange = 0.0f;
    float mfFalloffMin = 0.0f;
    float mfFalloffMax = 0.0f;
    float mfNoiseVolumeRate = 0.0f;
    float mfNoiseVolumeAmp = 0.0f;
    float mfNoisePitchRate = 0.0f;
    float mfNoisePitchAmp = 0.0f;
    float mfContribution = 0.0f;
    bool mbMultiplyType = false;
    float mfInputMin = 0.0f;
    float mfInputMax = 0.0f;
    float mfClampLow = 0.0f;
    float mfClampHigh = 0.0f;
    float mfBias = 0.0f;
    float mfDamp1 = 0.0f;
    float mfDamp2 = 0.0f;
    float mfDamp2Weight = 0.0f;
    float mfEffectContribution = 0.0f; // read by nothing
    bool mbLoadedSound = false;
    float mfLoadMin = 0.0f;
    float mfLoadMax = 0.0f;
    float mfLoadVolumeMin = 0.0f;
    float mfLoadVolumeDamping = 0.0f;
    float mfAttackTime = 0.0f;
    float mfDecayTime = 0.0f;
    float mfSustainTime = 0.0f;
    float mfReleaseTime = 0.0f;
    float mfSustainLevel = 0.0f;
    SSampleParams maSamples[kNumSamples] = {};
    SEnvelopePoint maEnvelope[kNumEnvelopePoints] = {};

protected:
    // Null in quiet mode.
    CGameObject* _makeObject() override;

private:
    uint16_t muEventFlags = kEventFlags;
};

class CEngineSound : public CNamedObject
{
public:
    struct Sample
    {
        Qorv::Sound::Bank* mpBank = nullptr;
        Qorv::Sound::EventSFX* mpEvent = nullptr; // owned
        uint16_t muSampleIndex = 0;
    };

    CEngineSound() = default;
    QORV_RUNTIME_CLASS(CEngineSound)
    ~CEngineSound() override;

    // Keeps the archetype when it is an engine-sound archetype (else none).
    void SetArchetype(CObjectArchetype& archetype) override;
    void SetParent(CEngineSoundOwner* owner) { mpOwner = owner; }

    // The blender starts the samples at its next update; nothing when playing.
    void Play();
    // Stops every sample; nothing when not playing.
    void Stop();
    // Once per simulation tick; nothing before the sound layer is up or while stopped.
    void Update(float dt);

    bool IsPlaying() const { return mbPlaying; }
    float GetRPM() const { return mfRPM; }
    float GetLoadVolume() const { return mfLoadVolume; }
    const CEngineSoundArchetype* GetArchetype() const { return mpArchetype; }
    const CSoundBlender1D* GetBlender() const { return mpBlender; }
    Qorv::Sound::Emitter* GetEmitter() const;
    const Sample& GetSample(unsigned int i) const { return maSamples[i]; }

protected:
    // Any failure (no archetype, no blender, no emitter, no free sample event) is
    // -1 and leaves the engine sound silent.
    uint32_t _onInit() override;

private:
    bool _setupSample(unsigned int slot);

    CEngineSoundArchetype* mpArchetype = nullptr;
    CSoundBlender1D* mpBlender = nullptr; // owned
    uint16_t muEmitter = 0xFFFF;          // owned
    CEngineSoundOwner* mpOwner = nullptr;
    Sample maSamples[CEngineSoundArchetype::kNumSamples];
    float mfLoadVolume = 0.0f;
    float mfSmoothed1 = 0.0f;
    float mfSmoothed2 = 0.0f;
    float mfMasterVolume = 1.0f;
    float mfRPM = 0.0f;
    bool mbPlaying = false;
};
