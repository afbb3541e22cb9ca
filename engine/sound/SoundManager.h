#pragma once
// The game's sound layer: categories, sounds and streams over the sound engine.

class SoundManager {
public:
    // Sound categories 0 to 5.
    enum ESoundCategory : int { kCategoryCount = 6 };

    static void Init(unsigned int poolSize);
    static bool IsInitialized() { return sbInitialized; }
    static void PerTickUpdate(float dt);
    static void Update(float dt);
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
