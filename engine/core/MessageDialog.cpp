/*
 * Keeps two pairs of hook and argument but calls neither, and ShowMessage returns false without
 * looking at its arguments.
 */
#include "engine/core/MessageDialog.h"

namespace Qorv {

namespace {

void (*spStartHook)(void*) = nullptr;
void* spStartArgument = nullptr;
void (*spFinishHook)(void*) = nullptr;
void* spFinishArgument = nullptr;

} // namespace

void MessageDialog::Init(bool)
{
    // Both pairs are cleared, so a hook set before Init is lost.
    spStartHook = spFinishHook = nullptr;
    spStartArgument = spFinishArgument = nullptr;
}

void MessageDialog::SetStartHook(void (*hook)(void*), void* argument)
{
    spStartHook = hook;
    spStartArgument = argument;
}

void MessageDialog::SetFinishHook(void (*hook)(void*), void* argument)
{
    spFinishHook = hook;
    spFinishArgument = argument;
}

void MessageDialog::Update()
{
}

bool MessageDialog::ShowMessage(char*, bool, bool, bool)
{
    return false;
}

} // namespace Qorv
