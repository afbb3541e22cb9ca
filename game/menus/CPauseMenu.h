#pragma once
// The in-game pause menu. A least body: it keeps its activity; its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class CPauseMenu
{
public:
    static void SetActive(bool active)
    {
        Qorv::CallTrace::Record("CPauseMenu::SetActive", active ? 1 : 0);
        sbActive = active;
    }
    static bool IsActive() { return sbActive; }

private:
    static inline bool sbActive = false;
};
