#pragma once
// On-screen button prompts. A least body: none exists unless a test makes one.
#include "engine/core/system/CallTrace.h"

class CHudPromptManager
{
public:
    static bool HasInstance() { return sbInstance; }
    static void SetInstance(bool exists) { sbInstance = exists; }
    static void DisplaySkipPrompt() { Qorv::CallTrace::Record("CHudPromptManager::DisplaySkipPrompt"); }
    static void HideSkipPrompt() { Qorv::CallTrace::Record("CHudPromptManager::HideSkipPrompt"); }

    // The prompts at the right of the screen.
    enum ERightPromptType : int
    {
        kRightPromptLeaveBodySnatch = 0,
        kRightPromptBrainBattle = 2,
    };
    static void DisplayRightPrompt(ERightPromptType type)
    {
        Qorv::CallTrace::Record("CHudPromptManager::DisplayRightPrompt", type);
    }
    static void HideRightPrompt(ERightPromptType type)
    {
        Qorv::CallTrace::Record("CHudPromptManager::HideRightPrompt", type);
    }

private:
    static inline bool sbInstance = false;
};
