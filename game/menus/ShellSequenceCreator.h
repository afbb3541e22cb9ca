#pragma once
// The creator the shell's object factory calls for a sequence kind: a new
// object of the kind's class, from the shell's memory token.
#include "engine/shell/Objects.h"

template <class T>
Qorv::Shell::Sequence* CreateShellSequence(const char*, unsigned)
{
    return new T;
}
