/*
 * Keeps the state of one message without drawing it: ShowMessage stores the text, and Dismiss
 * takes it away, records the answer and runs the finish hook. The state is plain static data
 * without locks, so calls from several threads need outside ordering.
 */
#include "engine/core/system/MessageDialog.h"

#include <cstdio>

namespace Qorv {

namespace {

void (*spStartHook)(void*) = nullptr;
void* spStartArgument = nullptr;
void (*spFinishHook)(void*) = nullptr;
void* spFinishArgument = nullptr;
int siLastYesNoResult = MessageDialog::kNoAnswer;
bool sbMessageShown = false;
char sszMessage[512] = {};

} // namespace

void MessageDialog::Init(bool)
{
    spStartHook = spFinishHook = nullptr;
    spStartArgument = spFinishArgument = nullptr;
    siLastYesNoResult = kNoAnswer;
    sbMessageShown = false;
    sszMessage[0] = '\0';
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
{}

bool MessageDialog::ShowMessage(char* text, bool, bool, bool)
{
    // A null text is shown as an empty one, and a longer text is cut to 511 characters.
    std::snprintf(sszMessage, sizeof(sszMessage), "%s", text ? text : "");
    sbMessageShown = true;
    return false;
}

int MessageDialog::GetLastYesNoResult()
{
    return siLastYesNoResult;
}

void MessageDialog::Dismiss(int yesNoResult)
{
    // With nothing shown, the last answer and the finish hook stay as they are.
    if (!sbMessageShown)
        return;
    sbMessageShown = false;
    sszMessage[0] = '\0';
    siLastYesNoResult = yesNoResult;
    // The hook is taken out before the call, so it runs once and may itself register a new finish
    // hook or show another message. The answer is already stored, so the hook can read it.
    void (*hook)(void*) = spFinishHook;
    void* argument = spFinishArgument;
    spFinishHook = nullptr;
    spFinishArgument = nullptr;
    if (hook)
        hook(argument);
}

bool MessageDialog::IsMessageShown()
{
    return sbMessageShown;
}

const char* MessageDialog::GetShownMessage()
{
    return sszMessage;
}

} // namespace Qorv
