#pragma once
// The system message box. Inactive on this host: it shows nothing, ShowMessage
// returns false and the last answer is 3 (none; 0 would be yes).

namespace Qorv {

class MessageDialog
{
public:
    static constexpr int kNoAnswer = 3;

    static void Init(bool buttonsSwapped);
    static void SetStartHook(void (*hook)(void*), void* argument);
    static void SetFinishHook(void (*hook)(void*), void* argument);
    static void Update();
    static bool ShowMessage(char* text, bool yesNo, bool defaultYes, bool wait);
    static bool Show(const char* text) { return ShowMessage(const_cast<char*>(text), false, false, false); }
    static int GetLastYesNoResult() { return kNoAnswer; }
};

} // namespace Qorv
