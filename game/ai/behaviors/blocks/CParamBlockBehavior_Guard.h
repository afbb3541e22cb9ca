#pragma once
// Keeps an actor at a post, facing a set way; a post of (0, 0, 0) is the spot
// and facing the actor has when the guard starts.
#include "engine/core/math/Vector3.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Guard : public CParamBlockBehavior_Base
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Guard)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_Guard)
    ~CParamBlockBehavior_Guard() override;

    B_Base* MakeBehavior() const override; // a B_Guard; null when memory ran out

    Qorv::Vector3 mGuardPosition{0.0f, 0.0f, 0.0f};
    float mfFaceYaw = 0.0f;          // degrees as read; radians in [-pi, pi] after loading
    float mfDistanceAllowance = 0.0f; // squared after loading
    bool mbAltIdleAnim = false;
    bool mbDontFight = false;

protected:
    uint32_t _onPostStuff() override;
};
