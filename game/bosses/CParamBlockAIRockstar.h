#pragma once
// The AI block of the rock-star boss: an AI archetype naming one makes the
// rock star rather than a human. A walking boss's block; the rock star's own
// rows come with its states.
#include "framework/object/PlaceableClass.h"
#include "game/bosses/CParamBlockHumanoidBoss.h"

class CParamBlockAIRockstar : public CParamBlockHumanoidBoss
{
public:
    CParamBlockAIRockstar() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAIRockstar)
    ~CParamBlockAIRockstar() override;
};
