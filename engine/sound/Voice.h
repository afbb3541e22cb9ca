#pragma once
// Voices: the engine's handles on playing SFX samples.
//
// There are fewer voices (21) than SFX events, so they are handed out by
// priority: the head of the free list first, then the first Stopped voice,
// then one taken from the event of lowest priority below the asker's (events
// of priority 10000 or more are never robbed). A voice remembers the pan,
// volume, pitch and envelope its event last gave it and owns at most one
// hardware voice (HwVoices.h), through which it drives the mixer: linear
// levels become tenths of a decibel, pan -1..1 becomes the mixer's 0..127,
// and pitch a sample-rate ratio against the 32 kHz output.
//
// Main thread; everything that touches a hardware voice runs inside the
// interrupt guard. VoiceStopped is also called from the audio-frame callback.
#include "engine/sound/EventID.h"
#include "engine/sound/VoiceBackend.h"

#include <cstdint>

namespace Qorv {
namespace Sound {

struct VoiceInfo;

// Tenths of a decibel of a linear level: 0.5 + 200 log10(max(level, 1e-6)),
// truncated toward zero and saturated to 16 bits (1 -> 0, 0.5 -> -59, 0 -> -1199).
int16_t LinearToDecibels(float level);
// Mixer pan of a pan of -1 (left) .. 1 (right): 0, 64 at the centre, 127.
int32_t PanToMix(float pan);
// Audio frames (1000/3 per second) of a time in seconds, rounded to nearest.
uint32_t SecondsToAudioFrames(float seconds);

class Voice
{
public:
    static constexpr uint32_t kNumSFXVoices = 21;
    static constexpr uint32_t kNeverStolenPriority = 10000;
    static constexpr uint8_t kEndOfList = 255;

    // ---- the pool
    static void InitVoices(); // builds the pool and the hardware voices
    static void ShutdownVoices();
    static bool IsInitialized() { return sbInitialized; }
    static void ResetVoices(); // every voice free, the free list 0, 1, ..., 20
    static uint32_t PlatformGetMaxVoices() { return kNumSFXVoices; }
    // The voice's index, or kNoVoice when none is free and none can be taken
    // from an event of lower priority.
    static uint8_t AcquireVoice(EventID owner, uint32_t priority);
    static void ReleaseVoice(unsigned short index); // kNoVoice is ignored
    static Voice* GetVoice(uint8_t index);          // null out of range or before InitVoices
    static uint32_t GetNumFreeVoices() { return suNumFreeVoices; }
    static uint8_t GetFirstFreeVoice() { return sFirstFreeVoice; }

    // ---- one voice
    void Free();
    // Starts the owning event's sample on a hardware voice; the next audio
    // frame runs it. False (status Done) when the sample cannot be played or
    // no hardware voice is left; false, changing nothing, unless Acquired.
    bool Enable();
    void Disable() { Kill(); }
    // Lets go of the hardware voice, which fades out over the release time
    // on its own and stops.
    void Kill();
    void Pause();
    void Resume();

    void SetPan(float pan);
    // The effect send drives the voice's send to the auxiliary effect.
    void SetVolPitch(float volume, float effectSend, float pitch);
    // Seconds and a level of 0 to 1; a negative sustain time holds until Kill.
    void SetADSR(float attack, float decay, float sustainTime, float release, float sustainLevel);

    // Detaches the hardware voice (both ways); unless Free or Done, Stopped.
    void VoiceStopped();
    bool IsFreedByAX() const;

    uint8_t GetIndex() const { return muIndex; }
    EventID GetOwner() const { return mOwner; }
    EVoiceStatus GetStatus() const { return meStatus; }
    void SetStatus(EVoiceStatus status) { meStatus = status; }
    uint8_t GetNextFree() const { return muNextFree; }
    VoiceInfo* GetHwVoice() const { return mpHwVoice; }
    float GetPan() const { return mfPan; }
    float GetVolume() const { return mfVolume; }
    float GetPitch() const { return mfPitch; }
    float GetRateRatio() const { return mfRateRatio; }
    float GetSustainLevel() const { return mfSustainLevel; }

private:
    void _reset();
    void _setActiveADSR();
    bool _isLive() const; // the hardware voice has a mixer voice that is neither free nor stopping

    uint8_t muIndex = 0;
    EventID mOwner = EVENT_ID_NONE;
    EVoiceStatus meStatus = kVoiceFree;
    uint8_t muNextFree = kEndOfList;
    float mfPan = 0.0f;
    float mfVolume = 0.0f;
    float mfPitch = 1.0f;
    float mfEffectSend = 0.0f;
    float mfAttack = 0.0f;
    float mfDecay = 0.0f;
    float mfSustainTime = -1.0f;
    float mfRelease = 0.0f;
    float mfSustainLevel = 1.0f;
    VoiceInfo* mpHwVoice = nullptr;
    float mfRateRatio = 1.0f;

    static Voice* saVoices;
    static uint32_t suNumVoices;
    static uint32_t suNumFreeVoices;
    static uint8_t sFirstFreeVoice;
    static bool sbInitialized;
};

} // namespace Sound
} // namespace Qorv
