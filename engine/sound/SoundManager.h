#pragma once
// The game's sound layer: categories, sounds and streams over the sound engine.
//
// Category volume scales (ducking) and the stream priority lock are kept here;
// playing voices join with the mixer. Until then a sound plays silently and
// ends only when told to (CSound::Finish), and a stream starts as soon as its
// playback is not held.
class CAudioStream;
class CSoundArchetype;

namespace Qorv {
class CSound;
}

class SoundManager {
public:
    static constexpr unsigned int kCategoryCount = 6;
    static constexpr int kNoStreamPriority = -1;

    static void Init(unsigned int poolSize);
    static bool IsInitialized() { return sbInitialized; }
    static void PerTickUpdate(float dt);
    static void Update(float dt);
    static bool InCriticalRegion(); // true while the mixer is inside its critical section
    static void PauseAllSound();
    static void ResumeAllSound();
    // Level flush; also restores every ducked category.
    static void Reset(bool full);

    // Scales a category by the ratio. False without change when sound is off, the
    // category is out of range or already ducked, or the ratio is 1.0.
    static bool DuckVolumeScale(unsigned int category, float ratio);
    // Restores a ducked category; nothing when it is not ducked.
    static void UnduckVolumeScale(unsigned int category);
    // 1.0 for an unducked or unknown category.
    static float GetVolumeScale(unsigned int category);

    // Counted: the level returns to kNoStreamPriority when the last lock goes.
    static void LockStreamPriorityLevel(unsigned int level);
    static void UnlockStreamPriorityLevel();
    static int GetLockedStreamPriority() { return siLockedPriority; }

    // A sound of the archetype, or null when sound is off or there is no archetype.
    static Qorv::CSound* CreatePersistent(CSoundArchetype* archetype);
    static void DestroySound(Qorv::CSound* sound); // null is ignored

    // True when the enabled stream could be queued (or started); false while it
    // cannot yet, and when sound is off. Callers retry on false.
    static bool PreloadStream(CAudioStream* stream);
    static bool StartStream(CAudioStream* stream);
    // Holds stream playback (a higher-priority stream owns the voices).
    static void SetStreamPlaybackHeld(bool held) { sbStreamsHeld = held; }

    static bool sbInitialized;

private:
    static float safVolumeScale[kCategoryCount];
    static unsigned int suDuckedCategories;
    static unsigned int suPriorityLocks;
    static int siLockedPriority;
    static bool sbStreamsHeld;
};
