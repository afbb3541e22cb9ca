#pragma once
// The shell kind "research_screen": the research screen. For now a plain sequence of its own
// class, so shell data that names the kind loads and plays its frames.
#include "engine/shell/Objects.h"

class CResearchScreen : public Qorv::Shell::Sequence
{
protected:
    Object* _newForClone() const override { return new CResearchScreen; }
};
