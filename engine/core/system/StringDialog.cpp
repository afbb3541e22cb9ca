/*
 * Stores two hooks, each with the argument registered beside it, in state shared by the whole
 * program. Init empties both pairs, so hooks have to be set after it.
 */
#include "engine/core/system/StringDialog.h"

namespace Qorv {

namespace {

void (*spStringStartHook)(void*) = nullptr;
void* spStringStartArgument = nullptr;
void (*spStringFinishHook)(void*) = nullptr;
void* spStringFinishArgument = nullptr;

} // namespace

void StringDialog::Init(bool)
{
    spStringStartHook = spStringFinishHook = nullptr;
    spStringStartArgument = spStringFinishArgument = nullptr;
}

void StringDialog::SetStartHook(void (*hook)(void*), void* argument)
{
    // Replaces the earlier pair; one start hook is held at a time.
    spStringStartHook = hook;
    spStringStartArgument = argument;
}

void StringDialog::SetFinishHook(void (*hook)(void*), void* argument)
{
    spStringFinishHook = hook;
    spStringFinishArgument = argument;
}

void StringDialog::Update()
{}

} // namespace Qorv
