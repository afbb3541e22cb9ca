#pragma once
// The boss mech's walk to a waypoint of a navigation mesh
// ("CParamBlockBehavior_MechTravel"). Makes a B_MechTravel.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CNavigationMesh;
class CWaypoint;

class CParamBlockBehavior_MechTravel : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_MechTravel)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_MechTravel)
    ~CParamBlockBehavior_MechTravel() override;

    B_Base* MakeBehavior() const override; // a B_MechTravel; null when memory ran out

    CNavigationMesh* mpNavigationMesh = nullptr;
    CWaypoint* mpNavigationTarget = nullptr;

protected:
    // References of the wrong class count as unset (logged).
    uint32_t _onLink() override;
};
