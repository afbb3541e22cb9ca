#pragma once
// The shell kind "starmap_screen": the navigation computer's star map. For now a plain sequence of its own
// class, so shell data that names the kind loads and plays its frames.
#include "engine/shell/Objects.h"

class CStarmapScreen : public Qorv::Shell::Sequence
{
protected:
    Object* _newForClone() const override { return new CStarmapScreen; }
};
