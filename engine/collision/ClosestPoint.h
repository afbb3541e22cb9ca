#pragma once
// The closest points that sphere queries against nearby bodies return
// (PhantomSphereShape::GetClosestPoints), for code above the engine.
#include "platform/physics/NearbyQuery.h"
