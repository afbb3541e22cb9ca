#pragma once
// The deep-probe projectile. A least body: its static set-up goes to the call trace.
#include "engine/core/system/CallTrace.h"

class CProjectileDeepProbe
{
public:
    static void Init() { Qorv::CallTrace::Record("CProjectileDeepProbe::Init"); }
};
