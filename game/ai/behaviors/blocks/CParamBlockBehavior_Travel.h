#pragma once
// A travel over a navigation mesh to a waypoint, walking or running (driving
// or driving fast for a car), with a special animation or another behaviour
// on arrival.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CNavigationMesh;
class CWaypoint;

class CParamBlockBehavior_Travel : public CParamBlockBehavior_Base
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Travel)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_Travel)
    ~CParamBlockBehavior_Travel() override;

    B_Base* MakeBehavior() const override; // a B_Travel; null when memory ran out

    CNavigationMesh* mpNavigationMesh = nullptr;
    CWaypoint* mpNavigationTarget = nullptr;
    bool mbRun = false;
    bool mbAbortForHostile = false;
    bool mbPlaySpecialAnimAtDestination = false;
    float mfSpecialAnimationDuration = 0.0f; // seconds
    float mfWaypointDistanceThreshold = 0.0f; // squared after loading
    CParamBlockBehavior* mpNextBehavior = nullptr;

protected:
    uint32_t _onPostStuff() override;
    // A reference of the wrong class counts as unset (logged).
    uint32_t _onLink() override;
};
