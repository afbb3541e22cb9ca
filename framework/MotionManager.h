#pragma once
// Runs motion controllers once per tick in dependency order, in phases.

class MotionManager {
public:
    static void Init(unsigned int phases);
    static unsigned int GetNumPhases() { return suNumPhases; }

    static unsigned int suNumPhases;
};
