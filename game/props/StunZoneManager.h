#pragma once
// Areas that stun or hurt everything in them. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class StunZoneManager
{
public:
    static void Update(float) { Qorv::CallTrace::Record("StunZoneManager::Update"); }
    static void Render() { Qorv::CallTrace::Record("StunZoneManager::Render"); }
    static void Reset() { Qorv::CallTrace::Record("StunZoneManager::Reset"); }
};
