#pragma once
// What a physics world is built from, for the game's hook that adjusts it
// before each world is made (PhysicsManager::SetWorldParametersHook).
#include "platform/physics/World.h"

using PhysicsWorldInfo = Qorv::PhysicsKit::WorldDesc;
using PhysicsSimulationType = Qorv::PhysicsKit::SimulationType;
