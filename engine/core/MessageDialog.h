#pragma once
// A system dialog drawn over the game. None is drawn yet: Show reports false,
// and a message given to ShowMessage waits, unseen, until Dismiss answers it.

namespace Qorv {

class MessageDialog {
public:
    static void Init(bool buttonsSwapped);
    static void Update(); // once per drawn frame
    static bool Show(const char* message);

    // The hook runs once when the next shown message is dismissed; it is
    // consumed then. Null: no hook.
    static void SetFinishHook(void (*hook)());
    // Shows a UTF-8 message (cut at 511 bytes). False: nothing could be drawn.
    static bool ShowMessage(const char* message);
    // The answer of the last dismissed message: 0 yes, 1 no.
    static int GetLastYesNoResult() { return siLastYesNoResult; }

    // The player's answer to the shown message (0 yes); runs the finish hook.
    // Nothing happens when no message is shown.
    static void Dismiss(int yesNoResult);
    static bool IsMessageShown() { return sbMessageShown; }
    static const char* GetShownMessage() { return sszMessage; } // "" when none

private:
    static void (*spFinishHook)();
    static int siLastYesNoResult;
    static bool sbMessageShown;
    static char sszMessage[512];
};

} // namespace Qorv
