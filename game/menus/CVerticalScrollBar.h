#pragma once
// The shell kind "vertical_scrollbar": a list's scroll bar. For now a plain sequence of its own
// class, so shell data that names the kind loads and plays its frames.
#include "engine/shell/Objects.h"

class CVerticalScrollBar : public Qorv::Shell::Sequence
{
protected:
    Object* _newForClone() const override { return new CVerticalScrollBar; }
};
