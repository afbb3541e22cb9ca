#pragma once
// The brain a probe pulls out of a human: a pickup (DNA) that the alien takes
// as any other. A least body: it does not fly back to the alien yet, and its
// static set-up goes to the call trace.
#include "engine/core/system/CallTrace.h"
#include "game/missions/CPickupObject.h"

class CPickupBrain : public CPickupObject
{
public:
    static void Init() { Qorv::CallTrace::Record("CPickupBrain::Init"); }
};
