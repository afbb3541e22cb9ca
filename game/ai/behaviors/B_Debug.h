#pragma once
// Debug behaviour support of the AI. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class B_Debug
{
public:
    static void Init() { Qorv::CallTrace::Record("B_Debug::Init"); }
    static void Shutdown() { Qorv::CallTrace::Record("B_Debug::Shutdown"); }
};
