#pragma once
// The navigation meshes of a level. A least body: its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class NavigationManager
{
public:
    static void Clear() { Qorv::CallTrace::Record("NavigationManager::Clear"); }
};
