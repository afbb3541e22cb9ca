#pragma once
// Simulated time in milliseconds: advanced by the main game mode with each
// simulation step, so it stands still while the simulation is paused.
// Conversations time their lines with it. Main thread only. The game defines
// it; the framework only reads the time.
#include <cstdint>

class CGameTimer
{
public:
    // Adds dt seconds; the fraction of a millisecond is carried to the next step.
    static void Advance(float dt);
    static void Reset();

    static uint32_t suGameTimerLowerOrderMilliseconds; // wraps at 2^32

private:
    static double sdCarryMilliseconds;
};
