#pragma once
// Runs motion controllers once per tick in dependency order, in phases.

class CLocatable;

class MotionManager {
public:
    static void Init(unsigned int phases);
    // Destroys the controllers that drive the locatable (position and/or rotation).
    static void DestroyMotionController(CLocatable* locatable, bool positional, bool rotational);
    static unsigned int GetNumPhases() { return suNumPhases; }

    static unsigned int suNumPhases;
};
