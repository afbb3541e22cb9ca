#pragma once
// The tuning block of an AI car, named by its car archetype: an AI block, so a
// car carries "Count as Enemy" and the other actor values. Its class alone says
// which car the archetype makes (an armed car, a tank or a plain car).
#include "engine/core/math/Scalar.h"
#include "framework/object/PlaceableClass.h"
#include "game/ai/CParamBlockAI_Base.h"

class CParamBlockAICar : public CParamBlockAI_Base
{
public:
    CParamBlockAICar() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAICar)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAICar)
    ~CParamBlockAICar() override;

    // The turn rate of a block that names none, and of a car without a block (rad/s).
    static constexpr float kDefaultTurnRate = 2.0f;

    // How fast the car turns: degrees per second in the stream, radians per second once loaded.
    float mfCarTurnRate = kDefaultTurnRate / Qorv::kRadiansPerDegree;

protected:
    uint32_t _onPostStuff() override;
    // Cars do not look around yet: the actors' sight report is left out.
    uint32_t _onLink() override;
};
