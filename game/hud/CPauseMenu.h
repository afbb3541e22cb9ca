#pragma once
// The in-game pause menu. A least body: it keeps its activity, the controller
// and view it serves, its hint mode and the close request the pausing player
// sets; its calls go to the call trace. Activating or deactivating it drops
// a close request.
#include "engine/core/system/CallTrace.h"

class CPauseMenu
{
public:
    static void SetActive(bool active)
    {
        Qorv::CallTrace::Record("CPauseMenu::SetActive", active ? 1 : 0);
        sbActive = active;
        sbCloseRequest = false;
    }
    static bool IsActive() { return sbActive; }
    static bool IsMenuActive() { return sbActive; }
    // Opened for a prompt's hint rather than by the pause button.
    static void SetHintMode(bool hint)
    {
        Qorv::CallTrace::Record("CPauseMenu::SetHintMode", hint ? 1 : 0);
        sbHintMode = hint;
    }
    static bool GetHintMode() { return sbHintMode; }
    static void SetController(int controller)
    {
        Qorv::CallTrace::Record("CPauseMenu::SetController", controller);
        siController = controller;
    }
    static int GetController() { return siController; }
    // -1: the whole screen.
    static void SetViewId(int view)
    {
        Qorv::CallTrace::Record("CPauseMenu::SetViewId", view);
        siViewId = view;
    }
    static int GetViewId() { return siViewId; }
    static void SetCloseRequest(bool close)
    {
        Qorv::CallTrace::Record("CPauseMenu::SetCloseRequest", close ? 1 : 0);
        sbCloseRequest = close;
    }
    static bool GetCloseRequest() { return sbCloseRequest; }
    // Page moves the menu's scripts ask for.
    static void GotoMissionOrInvasion() { Qorv::CallTrace::Record("CPauseMenu::GotoMissionOrInvasion"); }
    static void GotoMissionOrGuide() { Qorv::CallTrace::Record("CPauseMenu::GotoMissionOrGuide"); }
    static void ReturnFromHintDisplay() { Qorv::CallTrace::Record("CPauseMenu::ReturnFromHintDisplay"); }
    static void SetfocusIfNotMissionOne(const char* first, const char* second)
    {
        Qorv::CallTrace::Record("CPauseMenu::SetfocusIfNotMissionOne", (first && first[0]) + 2 * (second && second[0]));
    }

private:
    static inline bool sbActive = false;
    static inline bool sbHintMode = false;
    static inline bool sbCloseRequest = false;
    static inline int siController = 0;
    static inline int siViewId = -1;
};
