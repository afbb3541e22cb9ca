#pragma once
// Keeps an actor beside a moving game object, on the side where it already
// is: it stands within "Follow Distance" of the follow point and starts
// moving only half a metre beyond it.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Follow : public CParamBlockBehavior_Base
{
public:
    static constexpr unsigned int kTargetNameSize = 32;

    CParamBlockBehavior_Follow();
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Follow)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_Follow)
    ~CParamBlockBehavior_Follow() override;

    B_Base* MakeBehavior() const override; // a B_Follow; null when memory ran out

    char macFollowTargetName[kTargetNameSize] = {};
    float mfFollowDistance = 3.0f;
    float mfInterpolateDistance = 10.0f; // over which a car's throttle rises from 0 to 1
    float mfSideOffset = 3.0f;
    float mfForwardOffset = 3.0f;
    bool mbDontFight = false;
    bool mbAbortWhenHit = false;
    bool mbFaceAwayWhenIdle = false;
};
