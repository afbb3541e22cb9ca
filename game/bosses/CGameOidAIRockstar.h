#pragma once
// The rock-star boss. A least body: an AI human that owns the gaze of burning
// eyes it will aim at its target; its states, guitar attacks and tuning come
// with the bosses. The gaze takes the heat-beam block handed to it.
#include <memory>

#include "game/ai/human/CGameOidAIHuman.h"
#include "game/weapons/mech/CWeaponHeatBeamEyes.h"

class CParamBlockWeapon;

class CGameOidAIRockstar : public CGameOidAIHuman
{
public:
    CGameOidAIRockstar();
    QORV_RUNTIME_CLASS(CGameOidAIRockstar)
    ~CGameOidAIRockstar() override;

    // Replaces the gaze; false (and no gaze) for a block that is no heat-beam block or will not initialise one.
    bool InitHeatBeam(const CParamBlockWeapon* block);
    CWeaponHeatBeamEyes* GetHeatBeam() const { return mpHeatBeam.get(); }

private:
    std::unique_ptr<CWeaponHeatBeamEyes> mpHeatBeam;
};
