#pragma once
// The system message box. Nothing draws it on this host yet: ShowMessage
// records the message and reports false (nothing could be drawn); the last
// answer stays 3 (none; 0 would be yes) until an overlay answers through
// Dismiss, which runs the finish hook once.

namespace Qorv {

class MessageDialog
{
public:
    static constexpr int kNoAnswer = 3;

    static void Init(bool buttonsSwapped); // clears both hooks and the last answer
    static void SetStartHook(void (*hook)(void*), void* argument);
    static void SetFinishHook(void (*hook)(void*), void* argument);
    static void Update(); // once per drawn frame
    // text is UTF-8, cut at 511 bytes. False: nothing could be drawn.
    static bool ShowMessage(char* text, bool yesNo, bool defaultYes, bool wait);
    static bool Show(const char* text) { return ShowMessage(const_cast<char*>(text), false, false, false); }
    static int GetLastYesNoResult();

    // The player's answer to the shown message (0 yes); runs and consumes the
    // finish hook. Nothing happens when no message is shown.
    static void Dismiss(int yesNoResult);
    static bool IsMessageShown();
    static const char* GetShownMessage(); // "" when none
};

} // namespace Qorv
