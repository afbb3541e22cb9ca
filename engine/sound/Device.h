#pragma once
// The sound device: brings the audio libraries up, builds every engine pool
// from the start-up record and drives the whole engine from Flush, once per
// game tick (and once per frame while paused). The engine has no thread of its
// own: besides Flush, work happens in the audio-frame callback and in disc
// completions, which share voice and stream state under DisableInterrupt.
//
// Flush order: hardware effect, banks, then (with an active listener)
// emitters and events, then streams, then the clean-up of ended events. The
// very first flush, made at start-up, stops after the banks.
#include "engine/core/memory/Memory.h"

#include <cstdint>

namespace Qorv {
namespace Sound {

class Event;
struct InitStruct;

class Device
{
public:
    enum EffectType : int32_t
    {
        kEffectNone = 0,
        kEffectReverb1 = 1, // reverb presets 1 to 5
        kEffectReverb5 = 5,
        kEffectDelayA = 6,
        kEffectDelay = 7, // 7 and 8: delay with free controls
        kEffectDelayFree = 8,
        kEffectDelayB = 9,
    };
    struct EffectSettings
    {
        EffectType meType = kEffectNone;
        float mfControl1 = 0.0f;
        float mfControl2 = 0.0f;
        float mfMix = 0.0f;
    };

    static constexpr float kDefaultSpeedOfSound = 340.0f;
    static constexpr float kDefaultDopplerThreshold = 9.656f; // units per second

    // Created on first call from the persistent token (null before SoundMgr::Init made it).
    static Device* Instance();
    static void Shutdown(); // host teardown: the device goes, the next Instance makes a new one

    void Init(const InitStruct& init);
    void Sync() {}
    void Flush(float dt);
    // Mix and controls clamped to 0..1; type none forces the mix to 0. Applied at the next Flush.
    void SetEffects(float mix, EffectType type, float control1, float control2, float fadeTime);
    void UpdateEffects(float dt);
    void CleanupResources();
    // Whether the event's sound ended.
    bool CleanUpVoiceEvent(Event* event);
    bool CleanUpStreamEvent(Event* event);
    void PlatformInit();

    bool IsInitialized() const { return muInitialized != 0; }

    uint8_t muLastAllocatedBank = 0xFF; // the bank pool writes it
    uint8_t mbStereoSwap = 0;           // emitter pan keeps the sign of the listener-relative x
    float mfFrameTimeStep = 0.0f;       // s, the last Flush's
    float mfSpeedOfSound = kDefaultSpeedOfSound;
    float mfDopplerThreshold = kDefaultDopplerThreshold;
    uint16_t muNumSFXEvents = 0;
    uint16_t muNumStreamEvents = 0;
    uint16_t muNumBanks = 0;
    uint16_t muNumStreams = 0;
    uint16_t muNumListeners = 0;
    uint16_t muNumEmitters = 0;
    uint16_t muNumCategories = 0;
    EffectSettings mCurrentEffect;
    EffectSettings mRequestedEffect;

    static int32_t sSpeakerMode; // 1 pans emitters; 3 selects surround reverbs
    static uint32_t sFrames;     // 0 until the first Flush

private:
    uint8_t muInitialized = 0;
};

struct DeviceMgr
{
    static Device* mpDevice;
};

} // namespace Sound
} // namespace Qorv
