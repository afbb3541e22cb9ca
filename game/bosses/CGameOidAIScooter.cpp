/*
 * On each tick the car's update runs first; then, if there is a mesh, the heading error becomes a
 * pair of lean weights and the rider's animation moves on a step. The rider's choices are ranked:
 * a throw in progress holds back the rest, a running taunt timer leaves him idle, and a timer that
 * has stopped brings the next taunt. The parameter block feeds the wheels, which keep their
 * animation rate when there is none.
 */
#include "game/bosses/CGameOidAIScooter.h"

#include "engine/core/math/Random.h"
#include "framework/anim/CAnimObject.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/AIAiming.h"
#include "game/bosses/CParamBlockAIScooter.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIScooter)
QORV_DEFINE_GETAS(CGameOidAIScooter, CGameOidAICar)

namespace {

constexpr float kScooterMinTauntSeconds = 10.0f;
constexpr float kScooterTauntSpreadSeconds = 15.0f;

} // namespace

CGameOidAIScooter::CGameOidAIScooter()
{
    // The mech's throw targeting passes bosses by.
    _setAIFlag(kAIFlagBoss, true);
}

CGameOidAIScooter::~CGameOidAIScooter() = default;

void CGameOidAIScooter::SetAIParameterBlock(const CParamBlockAI_Base* block)
{
    mpScooterParams = block ? static_cast<const CParamBlockAIScooter*>(
                                  const_cast<CParamBlockAI_Base*>(block)->GetAs(&CParamBlockAIScooter::s_ClassInfo))
                            : nullptr;
    // A null block clears mpScooterParams without a warning, and the car's set-up is not called
    // for it.
    if (mpScooterParams)
        CGameOidAICar::SetAIParameterBlock(block);
    else if (block)
        Qorv::Log::Warning("AI", "%s: a scooter takes a scooter block only", GetName());
}

void CGameOidAIScooter::PlayThrowAnimation()
{
    SetAnimation("throw", false, kBlendSeconds);
    // Holds off idle and taunts in _updateRider, which would otherwise replace the throw before it
    // ends.
    mbThrowing = true;
    Qorv::Log::Debug("AI", "scooter %s: the rider throws", GetName());
}

void CGameOidAIScooter::PreCollideUpdate(float dt)
{
    CGameOidAICar::PreCollideUpdate(dt);
    if (!mpMesh)
        return;
    _updateLean();
    _updateRider();
}

void CGameOidAIScooter::_updateLean()
{
    // An error of 0.5 rad gives a lean of 0.35; from about 1.43 rad (1 / 0.7) the clamp holds it
    // at 1.
    float lean = kLeanPerRadian * AIWrapAngle(GetYaw() - GetDesiredYaw());
    lean = lean < -1.0f ? -1.0f : (lean > 1.0f ? 1.0f : lean);
    // GetEngineSoundRPM serves as the speed here, whatever its name says: below 0.1 the rider sits
    // upright however far the heading is off.
    if (GetEngineSoundRPM() < kLeanMinSpeed)
        lean = 0.0f;
    mfLean = lean;
    // Both overlays are requested on each update, one of them at 0, so the old side fades out when
    // the turn changes direction. A lean of -0.35 asks for 0.35 left and 0 right.
    mpMesh->RequestSubAnimBlend("lean_left_partial", lean < 0.0f ? -lean : 0.0f, kBlendSeconds);
    mpMesh->RequestSubAnimBlend("lean_right_partial", lean < 0.0f ? 0.0f : lean, kBlendSeconds);
}

void CGameOidAIScooter::_updateRider()
{
    if (mbThrowing)
    {
        if (!GetAnimIsDone())
            return;
        // Cleared before the script is called: if the script starts another throw from inside the
        // call, the flag that sets must survive.
        mbThrowing = false;
        const CScriptCallSeam::SArg args[] = {CScriptCallSeam::SArg::Object(static_cast<CGameObject*>(this))};
        CScriptCallSeam::Call("GBL_OnScooterDoneThrowing", args, 1);
        return;
    }
    if (mTauntTimer.IsRunning())
    {
        // Idle is started again each time it finishes, and it also follows a finished taunt or
        // throw while the timer runs.
        if (GetAnimIsDone())
            SetAnimation("idle", false, kBlendSeconds);
        return;
    }
    // The delay counts from the start of the taunt, so it includes the taunt's own length.
    mTauntTimer.SetDurationSeconds(kScooterMinTauntSeconds + Qorv::frand(kScooterTauntSpreadSeconds));
    mTauntTimer.Start();
    SetAnimation("taunt", false, kBlendSeconds);
}

void CGameOidAIScooter::_updateWheels(float, float forwardSpeed)
{
    // A missing block counts as rate 0, which the test below keeps out of the division. At a rate
    // of 2, a forward speed of 6 gives a time scale of 3, and reversing gives a negative one.
    const float rate = mpScooterParams ? mpScooterParams->mfWheelAnimMetersPerSecond : 0.0f;
    if (rate > 0.0f && mpMesh)
        mpMesh->SetShaderAnimTimeScale(forwardSpeed / rate);
}
