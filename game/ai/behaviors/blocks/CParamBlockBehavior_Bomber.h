#pragma once
// A bombing run: walk the navigation mesh to the target waypoint and plant a
// bomb there.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CNavigationMesh;
class CWaypoint;

class CParamBlockBehavior_Bomber : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Bomber)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_Bomber)
    ~CParamBlockBehavior_Bomber() override;

    B_Base* MakeBehavior() const override; // a B_Bomber

    CNavigationMesh* mpNavigationMesh = nullptr;
    CWaypoint* mpBombTarget = nullptr;

protected:
    // A reference of the wrong class counts as unset (logged).
    uint32_t _onLink() override;
};
