#include "engine/collision/PhysicsManager.h"

float PhysicsManager::sfPollTimeGranularity = 0.0f;

void PhysicsManager::Init(float)
{
}

void PhysicsManager::Flush()
{
}

void PhysicsManager::Shutdown()
{
}

void PhysicsManager::Poll(float)
{
}

void PhysicsManager::SetPollTimeGranularity(float seconds)
{
    sfPollTimeGranularity = seconds;
}
