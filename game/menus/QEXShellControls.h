#pragma once
// The game's shell controls: installed as the shell's command function at
// each stream load and removed at each flush. Besides the generic button
// commands a push of the stick past 0.8 gives one "A_LEFT" or "A_RIGHT"; the
// stick must come back inside the threshold before the next. The two latches
// are shared by every controller. Main thread only.
#include "framework/shell/ShellControls.h"

class QEXShellControls
{
public:
    static constexpr float kStickThreshold = 0.8f;

    static void Init();
    static void Shutdown();
    // Appends this update's commands of the controller.
    static void QexCommandFunc(int controller, ShellControls::CommandList& list);
    // Both latches clear, as at start-up.
    static void ResetLatches();

private:
    static bool sbLeftLatch;
    static bool sbRightLatch;
};
