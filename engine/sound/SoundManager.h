#pragma once
// The game's sound layer: categories, sounds and streams over the sound engine.

// Until voices join with the mixer a sound plays silently and ends only when
// told to (CSound::Finish), and a stream starts as soon as its playback is not
// held. Streams, persistent sounds and the stream priority lock are defined in
// SoundManagerStreams.cpp.
#include "engine/sound/SDSPEffectSettings.h"

class CAudioStream;
class CSoundArchetype;
namespace Qorv {
class CSound;
struct Vector3;
} // namespace Qorv

class SoundManager
{
public:
    // Sound categories 0 to 5.
    enum ESoundCategory : int
    {
        kCategoryCount = 6
    };

    // Starts the engine sound system with the game's pool sizes.
    static void Init(unsigned int poolSize);
    // Read by Init: the game runs from the disc.
    static void SetDiscMode(bool discMode) { sbDiscMode = discMode; }
    static bool IsInitialized() { return sbInitialized; }
    static void PerTickUpdate(float dt);
    // Flushes the sound device: the engine's per-tick update.
    static void Update(float dt);

    static constexpr int kNoStreamPriority = -1;
    // Counted: the level returns to kNoStreamPriority when the last lock goes.
    static void LockStreamPriorityLevel(unsigned int level);
    static void UnlockStreamPriorityLevel();
    static int GetLockedStreamPriority();
    // A sound of the archetype, or null when sound is off or there is no archetype.
    static Qorv::CSound* CreatePersistent(CSoundArchetype* archetype);
    static void DestroySound(Qorv::CSound* sound); // null is ignored
    // True when the enabled stream could be queued (or started); false while it
    // cannot yet, and when sound is off. Callers retry on false.
    static bool PreloadStream(CAudioStream* stream);
    static bool StartStream(CAudioStream* stream);
    // Holds stream playback (a higher-priority stream owns the voices).
    static void SetStreamPlaybackHeld(bool held);

    // Fire-and-forget sounds (SoundManagerEffects.cpp). A sound of the archetype
    // at the position with zero velocity and the volume scale, played once; it
    // releases itself when its voice ends, which until voices join the mixer is
    // the next Update. Nothing when sound is off, without an archetype, or with
    // kMaxFireAndForget sounds playing.
    static constexpr unsigned int kMaxFireAndForget = 64;
    static void PlayFireAndForget(CSoundArchetype* archetype, const Qorv::Vector3& position, float volumeScale);
    static unsigned int GetFireAndForgetCount();
    static const Qorv::CSound* GetFireAndForget(unsigned int index); // null beyond the count

    // DSP effects: at most one is in force; one switched on over another
    // remembers it on a stack of two (a third is forgotten). A tuple is a
    // setting and its owner, and matches only when both are equal. Switching
    // off the tuple in force returns to the top of the stack; switching off
    // with no setting switches everything off. Until the mixer exists the
    // device's effect is kept as state.
    struct SDeviceEffect
    {
        float mfMix = 0.0f;
        uint32_t muType = 0;
        float mfControl1 = 0.0f;    // delay
        float mfControl2 = 0.0f;    // feedback
        float mfFadeTime = 0.0f;    // s
        unsigned int muChanges = 0; // times the device was told
    };
    static void TurnOnDSPEffect(const SDSPEffectSettings* params, void* owner);
    static void TurnOffDSPEffect(const SDSPEffectSettings* params, void* owner);
    // Drops every tuple of the setting (it is being destroyed); when it is in
    // force, the device is switched off as by TurnOffDSPEffect(null, null).
    static void ForgetDSPEffect(const SDSPEffectSettings* params);
    static const SDSPEffectSettings* GetDSPEffectInForce(); // null when none
    static unsigned int GetDSPEffectStackDepth();
    static const SDeviceEffect& GetDeviceEffect();

    static bool InCriticalRegion(); // true while the mixer is inside its critical section
    static void PauseAllSound();
    static void ResumeAllSound();
    static void Reset(bool full);

    // Scales a category's volume by the ratio; false without change when sound
    // is off, the category is out of range or already ducked, or the ratio is 1.
    // Only the scale is kept until the sound engine exists.
    static bool DuckVolumeScale(ESoundCategory category, float ratio);
    // Restores a ducked category (nothing when it is not ducked or sound is off).
    static void UnduckVolumeScale(ESoundCategory category);
    static bool IsDucked(ESoundCategory category);
    static float GetDuckScale(ESoundCategory category); // 1 when not ducked

    static bool sbInitialized;

private:
    static void _releaseFireAndForgets();

    static bool sbDiscMode;
    static bool sabDucked[kCategoryCount];
    static float safDuckScale[kCategoryCount];
};
