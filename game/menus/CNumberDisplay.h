#pragma once
// The shell kind "number_display": a value shown as a number. For now a plain sequence of its own
// class, so shell data that names the kind loads and plays its frames.
#include "engine/shell/Objects.h"

class CNumberDisplay : public Qorv::Shell::Sequence
{
protected:
    Object* _newForClone() const override { return new CNumberDisplay; }
};
