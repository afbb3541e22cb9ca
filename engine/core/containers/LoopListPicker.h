#pragma once
// Picks 0, 1, ..., size-1 and starts again.
#include "engine/core/containers/MathListPicker.h"

namespace Qorv {

class LoopListPicker : public MathListPicker
{
public:
    unsigned int GetNext() override;
};

} // namespace Qorv
