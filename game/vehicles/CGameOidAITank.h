#pragma once
// A tank: an armed car whose weapon is always a generic gun, made at
// initialisation from its tank block's "Weapon Params". A least body, as the
// armed car is; "Turret" marks a fixed turret.
#include "framework/object/PlaceableClass.h"
#include "game/vehicles/CGameOidAICarArmed.h"

class CGameOidAITank : public CGameOidAICarArmed
{
public:
    CGameOidAITank() { SetGameOidType(kTagTank); }
    QORV_RUNTIME_CLASS(CGameOidAITank)
    ~CGameOidAITank() override;

protected:
    // Makes and initialises the generic gun.
    void _arm() override;
};
