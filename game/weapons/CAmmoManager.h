#pragma once
// Ammunition pickups. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class CAmmoManager
{
public:
    static void BeginCutscene() { Qorv::CallTrace::Record("CAmmoManager::BeginCutscene"); }
    static void EndCutscene() { Qorv::CallTrace::Record("CAmmoManager::EndCutscene"); }
};
