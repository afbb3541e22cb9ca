#pragma once
// The player's options. A least body: its start-up goes to the call trace.
#include "engine/core/system/CallTrace.h"

class CQexGameOptions
{
public:
    static void Init() { Qorv::CallTrace::Record("CQexGameOptions::Init"); }
};
