#pragma once
// The tuning block of an armed AI car: the car block with the weapon tuning
// block whose class decides the car's weapon (a generic gun, a turret
// launcher or a laser system).
#include "framework/object/PlaceableClass.h"
#include "game/bosses/cars/CParamBlockAICar.h"

class CParamBlockWeapon;

class CParamBlockAICarArmed : public CParamBlockAICar
{
public:
    CParamBlockAICarArmed() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAICarArmed)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAICarArmed)
    ~CParamBlockAICarArmed() override;

    // The linked "Weapon Params" when it is a weapon block, else null.
    CParamBlockWeapon* GetWeaponParams() const;

    void* mpWeaponParams = nullptr;

protected:
    // The car block's link, then fails (-1, logged) without a weapon block:
    // an armed car with nothing to fire would be no armed car.
    uint32_t _onLink() override;
};
