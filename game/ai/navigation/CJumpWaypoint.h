#pragma once
// A waypoint where a traveller performs its special action (a jump) on arrival.
#include "game/ai/navigation/CWaypoint.h"

class CJumpWaypoint : public CWaypoint
{
public:
    CJumpWaypoint() = default;
    QORV_PLACEABLE_CLASS(CJumpWaypoint)
    ~CJumpWaypoint() override;

    bool GetPerformSpecialAction() const override { return true; }
};
