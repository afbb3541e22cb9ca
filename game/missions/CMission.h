#pragma once
// The base of the game's missions. A least body: no mission objects are made
// yet; the class-wide level hooks go to the call trace.
#include "engine/core/system/CallTrace.h"

class CMission
{
public:
    static void PreInitPlacedObjects() { Qorv::CallTrace::Record("CMission::PreInitPlacedObjects"); }
    static void FlushLevel() { Qorv::CallTrace::Record("CMission::FlushLevel"); }
};
