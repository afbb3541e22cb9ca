#pragma once
// The path finder over the waypoint graph. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class CPathfinder
{
public:
    static void Init() { Qorv::CallTrace::Record("CPathfinder::Init"); }
    static void Shutdown() { Qorv::CallTrace::Record("CPathfinder::Shutdown"); }
};
