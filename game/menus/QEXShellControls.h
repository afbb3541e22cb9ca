#pragma once
// The game's shell controls: installed as the shell's command function at
// each stream load and removed at each flush. Until the game's own button
// layout exists it lists the generic commands.
#include "engine/core/system/CallTrace.h"
#include "framework/shell/ShellControls.h"

class QEXShellControls
{
public:
    static void Init()
    {
        Qorv::CallTrace::Record("QEXShellControls::Init");
        ShellControls::SetCommandFunc(&QEXShellControls::GetCommands);
    }
    static void Shutdown()
    {
        Qorv::CallTrace::Record("QEXShellControls::Shutdown");
        ShellControls::SetCommandFunc(nullptr);
    }
    static void GetCommands(int controller, ShellControls::CommandList& list)
    {
        ShellControls::CheckForGenericCommands(controller, list);
    }
};
