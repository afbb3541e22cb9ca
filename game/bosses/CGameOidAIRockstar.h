#pragma once
// The rock-star boss. A least body: a walking boss that owns the gaze of
// burning eyes it will aim at its target; its states, guitar attacks and tuning come
// with the bosses. The gaze takes the heat-beam block handed to it.
#include <memory>

#include "game/bosses/CGameOidHumanoidBoss.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"

class CParamBlockWeapon;

class CGameOidAIRockstar : public CGameOidHumanoidBoss
{
public:
    CGameOidAIRockstar();
    QORV_RUNTIME_CLASS(CGameOidAIRockstar)
    ~CGameOidAIRockstar() override;

    // Replaces the gaze; false (and no gaze) for a block that is no heat-beam block or will not initialise one.
    bool InitHeatBeam(const CParamBlockWeapon* block);
    CWeaponHeatBeamEyes* GetHeatBeam() const { return mpHeatBeam.get(); }

    // ---- the rock star's own requests: least bodies until the bosses come;
    // each is logged and kept as the last request (its name) ----
    void AIDesireGaze(float yaw, float pitch);
    void AIDesireRegen() { _request("regenerate"); }
    void AIDesireBash(bool on) { _request(on ? "bash" : "stop bashing"); }
    void AIDesireGuitarAttack() { _request("guitar attack"); }
    const char* GetLastRequest() const { return mpLastRequest; }
    float GetGazeYaw() const { return mfGazeYaw; }
    float GetGazePitch() const { return mfGazePitch; }

private:
    void _request(const char* what);

    std::unique_ptr<CWeaponHeatBeamEyes> mpHeatBeam;
    const char* mpLastRequest = "";
    float mfGazeYaw = 0.0f;
    float mfGazePitch = 0.0f;
};
