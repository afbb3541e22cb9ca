#pragma once
// Simulated time in milliseconds: advanced by the main game mode with each
// simulation step, so it stands still while the simulation is paused.
// Conversations time their lines with it. Main thread only. The game defines
// it; the framework only reads the time.
#include <cstdint>

class CGameTimer
{
public:
    // Adds the whole milliseconds of dt seconds; a fraction is dropped, so a
    // tick of 33.37 ms adds 33. Nothing for dt of 0 or less.
    static void Advance(float dt);
    static void Reset();

    static uint32_t GetMilliseconds() { return suGameTimerLowerOrderMilliseconds; }
    // Whole milliseconds of a span in seconds; 0 for a span of 0 or less.
    static uint32_t SecondsToMilliseconds(float seconds)
    {
        const float ms = 1000.0f * seconds;
        return ms > 0.0f ? static_cast<uint32_t>(ms) : 0u;
    }

    static uint32_t suGameTimerLowerOrderMilliseconds; // wraps at 2^32
};
