#pragma once
// The scripted flight that carries the on-foot alien into the saucer or the
// mech, or drops it out of the saucer. A least body: no sequence starts one
// yet; skipping records the request.
#include "engine/core/memory/Memory.h"
#include "engine/core/system/CallTrace.h"

class CZethMotionFlightController
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    // Jumps the flight to its end.
    void SkipToEnd()
    {
        Qorv::CallTrace::Record("CZethMotionFlightController::SkipToEnd");
        mbSkipped = true;
    }
    bool WasSkipped() const { return mbSkipped; }

private:
    bool mbSkipped = false;
};
