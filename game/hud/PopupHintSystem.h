#pragma once
// Popup hints. A least body: it keeps whether hints are on; its calls go to
// the call trace.
#include "engine/core/system/CallTrace.h"

class PopupHintSystem
{
public:
    static void Initialize() { Qorv::CallTrace::Record("PopupHintSystem::Initialize"); }
    static void Update(float) { Qorv::CallTrace::Record("PopupHintSystem::Update"); }
    static void AvatarModeChanged() { Qorv::CallTrace::Record("PopupHintSystem::AvatarModeChanged"); }
    static void SuspendHintSystem() { Qorv::CallTrace::Record("PopupHintSystem::SuspendHintSystem"); }
    static void ResumeHintSystem() { Qorv::CallTrace::Record("PopupHintSystem::ResumeHintSystem"); }
    // No hint shows before the window has gone.
    static void SuspendUntilWindowIsDone(const void* window)
    {
        Qorv::CallTrace::Record("PopupHintSystem::SuspendUntilWindowIsDone", window ? 1 : 0);
    }
    static void DisableHintSystem(bool disabled)
    {
        Qorv::CallTrace::Record("PopupHintSystem::DisableHintSystem", disabled);
        sbEnabled = !disabled;
    }
    static bool IsEnabled() { return sbEnabled; }
    static void TriggerHint(const char* name, bool force)
    {
        Qorv::CallTrace::Record("PopupHintSystem::TriggerHint", name && name[0], force);
    }
    static void CompleteHint(const char* name)
    {
        Qorv::CallTrace::Record("PopupHintSystem::CompleteHint", name && name[0]);
    }

private:
    static inline bool sbEnabled = true;
};
