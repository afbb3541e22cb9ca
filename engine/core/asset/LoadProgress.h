#pragma once
// Counts the work done by a level load for the loading screen. The loading
// thread adds progress while the loading screen's thread reads the goal and
// the percentage; each value is a single atomic word, so a reading may mix a
// goal and a count from slightly different moments.
#include <cstdint>

namespace Qorv {

class LoadProgress
{
public:
    static void Init(); // Reset
    static void Shutdown() {}

    // While locked, Reset, SetGoal and AddProgress do nothing.
    static void Lock();
    static void Unlock();
    static bool IsLocked();

    static void Reset();                         // goal and current to 0
    static void SetGoal(unsigned int goal);      // current to 0
    static void AddProgress(unsigned int value); // clamped to the goal

    static unsigned int GetGoal();
    static unsigned int GetCurrent();
    // current x 100 / goal (0 when the goal is 0).
    static unsigned int GetProgressPercentage();
};

} // namespace Qorv
