#pragma once
// Picks a uniformly random index each time (repeats allowed).
#include "engine/core/containers/MathListPicker.h"

namespace Qorv {

class RandomListPicker : public MathListPicker
{
public:
    unsigned int GetNext() override;
    unsigned int Reset() override { return GetNext(); }
};

} // namespace Qorv
