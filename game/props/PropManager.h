#pragma once
// The props of a level in their update phases. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class PropManager
{
public:
    static void Init() { Qorv::CallTrace::Record("PropManager::Init"); }
    static void Update(float) { Qorv::CallTrace::Record("PropManager::Update"); }
    static void Shutdown() { Qorv::CallTrace::Record("PropManager::Shutdown"); }
};
