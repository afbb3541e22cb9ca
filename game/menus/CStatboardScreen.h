#pragma once
// The shell kind "statboard_screen": the statistics board. For now a plain sequence of its own
// class, so shell data that names the kind loads and plays its frames.
#include "engine/shell/Objects.h"

class CStatboardScreen : public Qorv::Shell::Sequence
{
protected:
    Object* _newForClone() const override { return new CStatboardScreen; }
};
