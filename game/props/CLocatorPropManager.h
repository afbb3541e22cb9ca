#pragma once
// Props spawned at locators near the players. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class CLocatorPropManager
{
public:
    static void Init() { Qorv::CallTrace::Record("CLocatorPropManager::Init"); }
    static void Update() { Qorv::CallTrace::Record("CLocatorPropManager::Update"); }
    static void BeginCutscene() { Qorv::CallTrace::Record("CLocatorPropManager::BeginCutscene"); }
    static void Shutdown() { Qorv::CallTrace::Record("CLocatorPropManager::Shutdown"); }
};
