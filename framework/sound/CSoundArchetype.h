#pragma once
// A placed description of one kind of sound: its samples (by the subclass),
// category, envelope, noise, falloff, pitch range, instance limit and chance
// to play. Sounds (CSound) are made from it by the sound manager.
//
// "Enable 3D Sound", "Channel Output" and "Max Instances- Replace Oldest
// Sound" are read into one record shared by every archetype and turned into
// flags at post-processing; the record is never reset, so an archetype whose
// data omits one inherits the value of the archetype read before it.
#include "engine/core/containers/InlineList.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/sound/CBaseSoundArchetype.h"

#include <cstdint>

class CSound;
class CSoundLock;
namespace Qorv {
class PropertyList;
}

class CSoundArchetype : public CNamedObject, public CBaseSoundArchetype
{
public:
    enum ESoundType : int
    {
        kSoundTypeFireAndForget = 0,
        kSoundTypePersistent = 1,
        kSoundTypeLooping = 2,
    };
    enum : uint32_t
    {
        kFlagFireAndForget = 0x1,
        kFlagLooping = 0x2,
        kFlagChannelOutput2 = 0x4,
        kFlagChannelOutput1 = 0x8,
        kFlagRandomPitch = 0x10,
        kFlagReplaceOldest = 0x20,
    };
    static constexpr uint32_t kNoBankSlot = 255;

    // The record the shared properties are read into.
    struct SShared
    {
        bool mbEnable3D = false;
        int miChannelOutput = 0;
        bool mbReplaceOldest = false;
    };
    static SShared sShared;

    QORV_RUNTIME_CLASS(CSoundArchetype)
    QORV_CLASS_PROPERTY_LIST(CSoundArchetype)

    ~CSoundArchetype() override = default;

    // The registry object of that name when it is a sound archetype, else null.
    static CSoundArchetype* GetArchetype(const char* name);

    CBaseSound* CreateBaseSound() override;
    void CreateFireAndForget() override;

    void OnSoundCreated(CSound* sound);
    void OnSoundDestroyed(CSound* sound);
    // Destroys the oldest live sound of a fire-and-forget archetype with a
    // limit that replaces its oldest; false otherwise.
    bool AttemptFreeSound();

    // The sample to play next, and what a sample plays at.
    virtual uint32_t GetSoundIndex() = 0;
    virtual float GetVolume(uint32_t sampleIndex) const = 0;
    virtual float GetVolumeWithRandomness(uint32_t sampleIndex) const = 0;
    virtual uint32_t GetBankIndex(uint32_t sampleIndex) const = 0;

    bool HasEnvelope() const { return mbHasEnvelope; }
    bool HasNoise() const { return mbHasNoise; }
    uint32_t GetFlags() const { return muFlags; }
    uint16_t GetEventFlags() const { return muEventFlags; }
    uint32_t GetInstanceCount() const { return muInstanceCount; }
    const Qorv::InlineList& GetLiveList() const { return mLiveList; }

    CSoundLock* mpLock = nullptr;
    float mfAttack = 0.1f;       // "Attack Time (sec)"
    float mfDecay = 0.1f;        // "Decay Time (sec)"
    float mfSustainTime = -1.0f; // "Sustain Time (sec)"
    float mfSustainLevel = 1.0f; // "Sustain Level"
    float mfRelease = 0.1f;      // "Release Time (sec)"
    float mfNoiseVolumeRate = 0.0f;
    float mfNoiseVolumeAmplitude = 0.0f;
    float mfNoisePitchRate = 0.0f;
    float mfNoisePitchAmplitude = 0.0f;
    float mfDSPContribution = 0.0f; // "DSP Effect Contribution"
    bool mbNoDoppler = false;
    bool mbHasEnvelope = false;
    bool mbHasNoise = false;
    bool mbDisablePanning = false;
    float mfFalloffMin = 0.0f;
    float mfFalloffMax = 0.0f;
    float mfPitchLow = 1.0f;  // "Random Pitch Range (Low)"
    float mfPitchHigh = 1.0f; // "Random Pitch Range (High)"
    int miSoundType = kSoundTypePersistent;
    uint32_t muCategory = 0; // "Category", an ESoundCategory
    uint16_t muEventFlags = 0;
    uint32_t muFlags = 0;
    int miMaxInstances = 0;
    uint32_t muInstanceCount = 0;
    int miPriority = -1;
    int miChanceToPlay = 100;

    // The archetype's flags from its own and the shared record's values (post-processing).
    void ComputeFlags();

protected:
    uint32_t _onPostStuff() override;

private:
    Qorv::InlineList mLiveList; // replace-oldest archetypes only
};
