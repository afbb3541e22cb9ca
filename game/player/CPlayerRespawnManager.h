#pragma once
// Brings dead players back. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class CPlayerRespawnManager
{
public:
    static void Init() { Qorv::CallTrace::Record("CPlayerRespawnManager::Init"); }
    static void AddLocalPlayer(int local) { Qorv::CallTrace::Record("CPlayerRespawnManager::AddLocalPlayer", local); }
    static void Update(float) { Qorv::CallTrace::Record("CPlayerRespawnManager::Update"); }
    static void Shutdown() { Qorv::CallTrace::Record("CPlayerRespawnManager::Shutdown"); }
};
