#pragma once
// The tuning block of a tank: an armed car's block whose "Weapon Params" must
// be a generic gun's; "Turret" marks a fixed turret.
#include "framework/object/PlaceableClass.h"
#include "game/vehicles/CParamBlockAICarArmed.h"

class CParamBlockAITank : public CParamBlockAICarArmed
{
public:
    CParamBlockAITank() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAITank)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAITank)
    ~CParamBlockAITank() override;

    bool mbTurret = false;
};
