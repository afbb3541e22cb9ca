#pragma once
// The world's collision filter as the game sets it up: which collision layers
// meet, and the system groups whose bodies never meet each other. The shared
// filter is PhysicsManager::gpFilter.
#include "platform/physics/GroupFilter.h"

using CollisionFilter = Qorv::PhysicsKit::GroupFilter;
