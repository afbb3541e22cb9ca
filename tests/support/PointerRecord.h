#pragma once
// What the game changes on a controller's pointer: its counted enable
// requests and the screen rectangle it maps into. Tests take a record before
// and after a step and compare.
#include "engine/input/Controller.h"
#include "engine/input/PointerDevice.h"

namespace QorvTest {

struct SPointerRecord
{
    int miRequests = 0;
    int maScreen[4] = {}; // left, top, width, height

    bool SameScreen(const SPointerRecord& other) const
    {
        return maScreen[0] == other.maScreen[0] && maScreen[1] == other.maScreen[1] &&
               maScreen[2] == other.maScreen[2] && maScreen[3] == other.maScreen[3];
    }
};

// The record of a controller's pointer; all zero without one.
inline SPointerRecord RecordPointer(const Qorv::Controls::Controller* controller)
{
    SPointerRecord record;
    const Qorv::Controls::PointerDevice* pointer = controller ? controller->Pointer() : nullptr;
    if (pointer)
    {
        record.miRequests = pointer->GetEnableRequestCount();
        pointer->GetScreenParameters(&record.maScreen[0], &record.maScreen[1], &record.maScreen[2],
                                     &record.maScreen[3]);
    }
    return record;
}

} // namespace QorvTest
