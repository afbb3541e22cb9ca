#include "game/bosses/CGameOidAIRockstar.h"

#include "engine/core/system/CallTrace.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIRockstar)
QORV_DEFINE_GETAS(CGameOidAIRockstar, CGameOidAIHuman)

CGameOidAIRockstar::CGameOidAIRockstar() = default;

CGameOidAIRockstar::~CGameOidAIRockstar() = default;

bool CGameOidAIRockstar::InitHeatBeam(const CParamBlockWeapon* block)
{
    Qorv::CallTrace::Record("CGameOidAIRockstar::InitHeatBeam");
    mpHeatBeam.reset(new CWeaponHeatBeamEyes());
    if (!mpHeatBeam->Initialize(this, block, false))
    {
        Qorv::Log::Error("Bosses", "%s: the rock star's gaze did not take its block", GetDebugName());
        mpHeatBeam.reset();
        return false;
    }
    mpHeatBeam->SwitchTo(false);
    return true;
}

void CGameOidAIRockstar::_request(const char* what)
{
    Qorv::Log::Debug("AI", "%s: asked to %s", GetName(), what);
    mpLastRequest = what;
}

void CGameOidAIRockstar::AIDesireGaze(float yaw, float pitch)
{
    mfGazeYaw = yaw;
    mfGazePitch = pitch;
    _request("gaze");
}
