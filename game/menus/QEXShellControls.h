#pragma once
// The game's shell controls. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class QEXShellControls
{
public:
    static void Init() { Qorv::CallTrace::Record("QEXShellControls::Init"); }
    static void Shutdown() { Qorv::CallTrace::Record("QEXShellControls::Shutdown"); }
};
