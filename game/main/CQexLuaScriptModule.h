#pragma once
// The game's common scripts, run in every level. A least body: its start-up
// and flush go to the call trace.
#include "engine/core/system/CallTrace.h"

class CQexLuaScriptModule
{
public:
    static void PostInit() { Qorv::CallTrace::Record("CQexLuaScriptModule::PostInit"); }
    static void FlushLevel() { Qorv::CallTrace::Record("CQexLuaScriptModule::FlushLevel"); }
};
