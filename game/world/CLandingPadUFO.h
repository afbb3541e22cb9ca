#pragma once
// The saucer's landing pads, numbered in load order. A least body: the
// numbering a level flush starts over; its calls go to the call trace.
#include "engine/core/system/CallTrace.h"

class CLandingPadUFO
{
public:
    // The next pad's landing-zone index.
    static inline unsigned int suUFOLandingZoneIndex = 0;

    static void FlushLevel()
    {
        Qorv::CallTrace::Record("CLandingPadUFO::FlushLevel");
        suUFOLandingZoneIndex = 0;
    }
};
