#pragma once
// The game's pickups. A least body: their flush goes to the call trace.
#include "engine/core/system/CallTrace.h"

class CPickupObject
{
public:
    static void FlushLevel() { Qorv::CallTrace::Record("CPickupObject::FlushLevel"); }
};
