/*
 * Turns analog value 0 of a controller into shell commands, one for each push, with a static latch
 * for each direction. Init installs QexCommandFunc as the shell's command function and Shutdown
 * takes it out; neither touches the latches.
 */
#include "game/menus/QEXShellControls.h"

#include "engine/core/system/CallTrace.h"

bool QEXShellControls::sbLeftLatch = false;
bool QEXShellControls::sbRightLatch = false;

void QEXShellControls::Init()
{
    Qorv::CallTrace::Record("QEXShellControls::Init");
    ShellControls::SetCommandFunc(&QEXShellControls::QexCommandFunc);
}

void QEXShellControls::Shutdown()
{
    Qorv::CallTrace::Record("QEXShellControls::Shutdown");
    ShellControls::SetCommandFunc(nullptr);
}

void QEXShellControls::ResetLatches()
{
    sbLeftLatch = false;
    sbRightLatch = false;
}

void QEXShellControls::QexCommandFunc(int controller, ShellControls::CommandList& list)
{
    // While disabled the latches keep their state, so a stick held throughout gives no second
    // command afterwards.
    if (!ShellControls::IsEnabled())
        return;
    const float x = ShellControls::GetAnalogValue(controller, 0);
    // The latch is set even when the list is full: that push's command is lost, not delayed.
    if (x < -kStickThreshold)
    {
        // Held at -0.9 for three calls, the stick adds A_LEFT once; a call with x at -0.8 or above
        // rearms it.
        if (!sbLeftLatch)
            list.Add("A_LEFT");
        sbLeftLatch = true;
    }
    else
        sbLeftLatch = false;
    if (x > kStickThreshold)
    {
        if (!sbRightLatch)
            list.Add("A_RIGHT");
        sbRightLatch = true;
    }
    else
        sbRightLatch = false;
    ShellControls::CheckForGenericCommands(controller, list);
}
