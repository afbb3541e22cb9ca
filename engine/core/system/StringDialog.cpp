#include "engine/core/system/StringDialog.h"

namespace Qorv {

namespace {

void (*spStartHook)(void*) = nullptr;
void* spStartArgument = nullptr;
void (*spFinishHook)(void*) = nullptr;
void* spFinishArgument = nullptr;

} // namespace

void StringDialog::Init(bool)
{
    spStartHook = spFinishHook = nullptr;
    spStartArgument = spFinishArgument = nullptr;
}

void StringDialog::SetStartHook(void (*hook)(void*), void* argument)
{
    spStartHook = hook;
    spStartArgument = argument;
}

void StringDialog::SetFinishHook(void (*hook)(void*), void* argument)
{
    spFinishHook = hook;
    spFinishArgument = argument;
}

void StringDialog::Update()
{}

} // namespace Qorv
