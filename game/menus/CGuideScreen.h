#pragma once
// The shell kind "guide_screen": the guide's list of entries. For now a plain sequence of its own
// class, so shell data that names the kind loads and plays its frames.
#include "engine/shell/Objects.h"

class CGuideScreen : public Qorv::Shell::Sequence
{
protected:
    Object* _newForClone() const override { return new CGuideScreen; }
};
