#include "framework/MotionManager.h"

unsigned int MotionManager::suNumPhases = 0;

void MotionManager::Init(unsigned int phases)
{
    suNumPhases = phases;
}
