#pragma once
// The pickups' shared brain. A least body: its static set-up goes to the call trace.
#include "engine/core/system/CallTrace.h"

class CPickupBrain
{
public:
    static void Init() { Qorv::CallTrace::Record("CPickupBrain::Init"); }
};
