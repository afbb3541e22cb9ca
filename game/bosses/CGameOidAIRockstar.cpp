#include "game/bosses/CGameOidAIRockstar.h"

#include "engine/core/system/CallTrace.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/AIAiming.h"
#include "game/ai/CAIArchetype.h"
#include "game/ai/behaviors/B_Debug.h"
#include "game/bosses/CParamBlockAIRockstar.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIRockstar)
QORV_DEFINE_GETAS(CGameOidAIRockstar, CGameOidHumanoidBoss)

namespace {

constexpr float kRockstarPi = 3.14159265358979f;

CGameOidAI* makeRockstar()
{
    return new CGameOidAIRockstar();
}

// The debug pad's rows for the rock star, tested in the order 0, 2, 3, 1, 10, 8, 9.
bool driveRockstar(CGameOidAI& ai, const SDebugStick& stick)
{
    auto* star = static_cast<CGameOidAIRockstar*>(ai.GetAs(&CGameOidAIRockstar::s_ClassInfo));
    if (!star)
        return false;
    using P = DebugPad;
    if (P::Held(0))
        star->AIDesireMove(CGameOidAI::kMovingBackup, stick.yaw);
    else if (P::Held(2))
        star->AIDesireTaunt(stick.yaw);
    else if (P::Held(3))
        star->AIDesireGaze(AIWrapAngle(kRockstarPi - stick.s.x), stick.s.z);
    else if (P::Held(1))
        star->AIDesireRegen();
    else if (P::Held(10))
        star->AIDesireBash(true);
    else if (P::Held(8))
        star->AIDesireGuitarAttack();
    else if (P::Held(9))
        star->AIDesireMeleeAttack(stick.yaw);
    else
        DebugMoveByStick(*star, stick);
    return true;
}

// The AI room makes and drives the bosses without knowing them.
[[maybe_unused]] const bool sbRockstarMaker =
    CAIArchetype::RegisterMaker(CParamBlockAIRockstar::s_ClassInfo, &makeRockstar);
[[maybe_unused]] const bool sbRockstarDriver = B_Debug::RegisterDriver(&driveRockstar);

} // namespace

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
