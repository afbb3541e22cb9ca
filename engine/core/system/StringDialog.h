#pragma once
// The system text-entry dialog; inactive on this host.

namespace Qorv {

class StringDialog
{
public:
    static void Init(bool buttonsSwapped);
    static void SetStartHook(void (*hook)(void*), void* argument);
    static void SetFinishHook(void (*hook)(void*), void* argument);
    static void Update();
    // Shows nothing: the dialog is inactive on this host.
    static bool Show(const char*) { return false; }
};

} // namespace Qorv
