/*
 * Holds the phase count, 0 until Init stores the number it is given.
 */
#include "framework/MotionManager.h"

unsigned int MotionManager::suNumPhases = 0;

void MotionManager::Init(unsigned int phases)
{
    suNumPhases = phases;
}

// No controllers exist yet.
void MotionManager::DestroyMotionController(CLocatable*, bool, bool)
{
}
