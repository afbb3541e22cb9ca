#pragma once
// The driving blocks of traffic: a car (with its road rules), a boat and a
// tank, each driving about its wander mesh.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Car : public CParamBlockBehavior_Base
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Car)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_Car)
    ~CParamBlockBehavior_Car() override;

    B_Base* MakeBehavior() const override; // a B_Car; null when memory ran out

    float mfYieldToZethChance = 0.0f; // 0..1, drawn once per behaviour
    bool mbYieldToTraffic = true;     // stops for obstructions and red lights
    bool mbDriveFast = false;         // ignores both at the fast speed
};

class CParamBlockBehavior_Boat : public CParamBlockBehavior_Base
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Boat)
    ~CParamBlockBehavior_Boat() override;

    B_Base* MakeBehavior() const override; // a B_Boat
};

class CParamBlockBehavior_Tank : public CParamBlockBehavior_Base
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Tank)
    ~CParamBlockBehavior_Tank() override;

    B_Base* MakeBehavior() const override; // a B_Tank
};
