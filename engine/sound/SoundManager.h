#pragma once
// The game's sound layer: categories, sounds and streams over the sound engine.

class SoundManager {
public:
    static void Init(unsigned int poolSize);
    static bool IsInitialized() { return sbInitialized; }
    static void PerTickUpdate(float dt);
    static void Update(float dt);
    static bool InCriticalRegion(); // true while the mixer is inside its critical section
    static void PauseAllSound();
    static void ResumeAllSound();
    static void Reset(bool full);

    static bool sbInitialized;
};
