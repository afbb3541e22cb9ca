#pragma once
// The shell kind "string_display": a value shown as text. For now a plain sequence of its own
// class, so shell data that names the kind loads and plays its frames.
#include "engine/shell/Objects.h"

class CStringDisplay : public Qorv::Shell::Sequence
{
protected:
    Object* _newForClone() const override { return new CStringDisplay; }
};
