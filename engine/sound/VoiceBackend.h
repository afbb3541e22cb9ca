#pragma once
// The seam between the sound engine and its voices, hardware voices, mixer
// start-up and auxiliary effects. Events and the device reach voices only
// through the backend installed here, by voice index (kNoVoice = none). With
// none installed it is the voice pool itself (Voice, HwVoices,
// HardwareEffect); tests install fakes.
//
// Main thread only, except where the voice code says otherwise; calls that
// touch hardware-voice state take the interrupt guard themselves.
#include "engine/sound/EventID.h"

#include <cstdint>

namespace Qorv {
namespace Sound {

class Device;
class Voice;

enum EVoiceStatus : uint32_t
{
    kVoiceFree = 0,
    kVoiceAcquired = 1, // given to an event, not yet enabled
    kVoiceStarting = 2, // set up, waits for the next audio frame
    kVoicePlaying = 3,
    kVoiceDone = 4,    // the sound ended and its hardware voice is gone
    kVoiceStopped = 5, // detached from its hardware voice
    kVoicePaused = 6,
};

constexpr uint8_t kNoVoice = 255;

class VoiceBackend
{
public:
    virtual ~VoiceBackend() = default;

    // Not owned; null returns to the voice pool.
    static void Install(VoiceBackend* backend);
    static VoiceBackend& Get();

    // Start-up of the audio libraries (mixer, channels, effect memory hooks).
    virtual void PlatformInit() {}
    virtual void InitVoices() {}
    virtual void ResetVoices() {}
    virtual void ShutdownVoices() {} // host teardown
    virtual void StopAllHwVoices() {}
    // Applies the device's requested effect where it differs from the current
    // one; the device then copies the request into the current values.
    virtual void UpdateEffects(Device&, float) {}

    // kNoVoice when none is free and none can be stolen at this priority.
    virtual uint8_t AcquireVoice(EventID, uint32_t) { return kNoVoice; }
    virtual void ReleaseVoice(uint8_t) {}
    virtual Voice* GetVoice(uint8_t) { return nullptr; }
    virtual EVoiceStatus GetStatus(uint8_t) { return kVoiceFree; }
    virtual void SetStatus(uint8_t, EVoiceStatus) {}
    // True when the voice holds no hardware voice or that one is free.
    virtual bool IsFreedByAX(uint8_t) { return true; }

    virtual void SetPan(uint8_t, float) {}
    virtual void SetVolPitch(uint8_t, float, float, float) {}
    virtual void SetADSR(uint8_t, float, float, float, float, float) {}
    virtual bool Enable(uint8_t) { return false; }
    virtual void Disable(uint8_t) {}
    virtual void Kill(uint8_t) {}
    virtual void Pause(uint8_t) {}
    virtual void Resume(uint8_t) {}
};

// Stops every hardware voice (the pre-shutdown handler, the level reset): asks
// each to stop and lets the audio frame take them down (HwVoices.h).
void StopAllHwVoices();

} // namespace Sound
} // namespace Qorv
