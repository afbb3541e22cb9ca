#include "engine/core/MessageDialog.h"

#include <cstdio>

namespace Qorv {

void (*MessageDialog::spFinishHook)() = nullptr;
int MessageDialog::siLastYesNoResult = 1;
bool MessageDialog::sbMessageShown = false;
char MessageDialog::sszMessage[512] = {};

void MessageDialog::Init(bool)
{
}

void MessageDialog::Update()
{
}

bool MessageDialog::Show(const char*)
{
    return false;
}

void MessageDialog::SetFinishHook(void (*hook)())
{
    spFinishHook = hook;
}

bool MessageDialog::ShowMessage(const char* message)
{
    std::snprintf(sszMessage, sizeof(sszMessage), "%s", message ? message : "");
    sbMessageShown = true;
    return false;
}

void MessageDialog::Dismiss(int yesNoResult)
{
    if (!sbMessageShown)
        return;
    sbMessageShown = false;
    sszMessage[0] = '\0';
    siLastYesNoResult = yesNoResult;
    void (*hook)() = spFinishHook;
    spFinishHook = nullptr;
    if (hook)
        hook();
}

} // namespace Qorv
