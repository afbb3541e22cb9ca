#pragma once
// The tuning block of a tank: an armed car's block whose "Weapon Params" must
// be a generic gun's; "Turret" marks a fixed turret. The attack's range and
// pitch windows and its aim tolerance are read as the tank attack needs them;
// the pitches and the tolerance are entered in degrees and held in radians.
#include "framework/object/PlaceableClass.h"
#include "game/bosses/CParamBlockAICarArmed.h"

class CParamBlockAITank : public CParamBlockAICarArmed
{
public:
    CParamBlockAITank() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAITank)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAITank)
    ~CParamBlockAITank() override;

    float mfMainWeaponMinDist = 0.0f;
    float mfMainWeaponMaxDist = 0.0f;
    float mfSecondaryWeaponMinDist = 0.0f;
    float mfSecondaryWeaponMaxDist = 0.0f;
    float mfMainWeaponMinPitch = 0.0f;
    float mfMainWeaponMaxPitch = 0.0f;
    float mfSecondaryWeaponMinPitch = 0.0f;
    float mfSecondaryWeaponMaxPitch = 0.0f;
    float mfWeaponFireAngleAllowance = 0.0f;
    bool mbTurret = false;

protected:
    uint32_t _onPostStuff() override;
};
