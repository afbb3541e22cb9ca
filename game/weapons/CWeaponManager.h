#pragma once
// The weapons in use. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class CWeaponManager
{
public:
    static void Update(float) { Qorv::CallTrace::Record("CWeaponManager::Update"); }
};
