#pragma once
// Warns the player of missiles on the way. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class MissileWarning
{
public:
    static void Init() { Qorv::CallTrace::Record("MissileWarning::Init"); }
    static void Update() { Qorv::CallTrace::Record("MissileWarning::Update"); }
    static void Shutdown() { Qorv::CallTrace::Record("MissileWarning::Shutdown"); }
};
