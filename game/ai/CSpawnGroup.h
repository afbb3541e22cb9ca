#pragma once
// Groups of spawn points. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class CSpawnGroup
{
public:
    static void InitList() { Qorv::CallTrace::Record("CSpawnGroup::InitList"); }
    static void DeInitList() { Qorv::CallTrace::Record("CSpawnGroup::DeInitList"); }
};
