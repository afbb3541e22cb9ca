#pragma once
// The shell kind "mp_start_button": the lobby's start button. For now a plain sequence of its own
// class, so shell data that names the kind loads and plays its frames.
#include "engine/shell/Objects.h"

class CMPStartButton : public Qorv::Shell::Sequence
{
protected:
    Object* _newForClone() const override { return new CMPStartButton; }
};
