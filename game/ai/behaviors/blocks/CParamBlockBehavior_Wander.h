#pragma once
// The everyday stroll of a civilian: from waypoint to waypoint of its wander
// mesh, or around where it started, pausing now and then, taking a free
// bench or stall, and stopping to chat with other strollers it meets.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Wander : public CParamBlockBehavior_Base
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Wander)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_Wander)
    ~CParamBlockBehavior_Wander() override;

    B_Base* MakeBehavior() const override; // a B_Wander; null when memory ran out

    float mfWanderChance = 0.5f;        // walking on at once instead of pausing, 0..1
    float mfWanderRadius = 10.0f;       // half-size (m) of the square around home
    float mfHumanInteractChance = 0.8f; // a chat starts when two strollers meet, 0..1
    float mfHumanInteractMinTime = 2.0f; // seconds
    float mfHumanInteractMaxTime = 5.0f; // seconds
    bool mbRun = false;
};
