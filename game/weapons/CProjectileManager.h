#pragma once
// The live projectiles. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class CProjectileManager
{
public:
    static void Init() { Qorv::CallTrace::Record("CProjectileManager::Init"); }
    static void Update(float) { Qorv::CallTrace::Record("CProjectileManager::Update"); }
    static void BeginCutscene() { Qorv::CallTrace::Record("CProjectileManager::BeginCutscene"); }
    static void Shutdown() { Qorv::CallTrace::Record("CProjectileManager::Shutdown"); }
};
