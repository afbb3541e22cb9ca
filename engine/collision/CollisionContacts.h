#pragma once
// Contact points between solid bodies as the physics world reports them during
// its step, and the listener that receives them (PhysicsManager adds it).
#include "platform/physics/ContactListener.h"

using CollisionContactListener = Qorv::PhysicsKit::ContactListener;
using CollisionContactPoint = Qorv::PhysicsKit::ContactPoint;
