#pragma once
// The shell kind "unlockables_screen": the unlockables screen. For now a plain sequence of its own
// class, so shell data that names the kind loads and plays its frames.
#include "engine/shell/Objects.h"

class CUnlockablesScreen : public Qorv::Shell::Sequence
{
protected:
    Object* _newForClone() const override { return new CUnlockablesScreen; }
};
