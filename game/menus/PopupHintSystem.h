#pragma once
// Popup hints. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class PopupHintSystem
{
public:
    static void Initialize() { Qorv::CallTrace::Record("PopupHintSystem::Initialize"); }
    static void Update(float) { Qorv::CallTrace::Record("PopupHintSystem::Update"); }
    static void SuspendHintSystem() { Qorv::CallTrace::Record("PopupHintSystem::SuspendHintSystem"); }
    static void ResumeHintSystem() { Qorv::CallTrace::Record("PopupHintSystem::ResumeHintSystem"); }
};
