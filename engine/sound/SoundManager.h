#pragma once
// The game's sound layer: categories, sounds and streams over the sound engine.

// Until voices join with the mixer a sound plays silently and ends only when
// told to (CSound::Finish), and a stream starts as soon as its playback is not
// held. Streams, persistent sounds and the stream priority lock are defined in
// SoundManagerStreams.cpp.
class CAudioStream;
class CSoundArchetype;
namespace Qorv {
class CSound;
}

class SoundManager {
public:
    // Sound categories 0 to 5.
    enum ESoundCategory : int { kCategoryCount = 6 };

    static void Init(unsigned int poolSize);
    static bool IsInitialized() { return sbInitialized; }
    static void PerTickUpdate(float dt);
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
    static bool sabDucked[kCategoryCount];
    static float safDuckScale[kCategoryCount];
};
