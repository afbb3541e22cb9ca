/*
 * Picks at most one desire for the rock star in each run. RunFor tries its choices in a fixed
 * order and returns at the first that fits, so the order is the priority. The regeneration clock,
 * muLastRegen and muRegenDelay, is the state carried between runs.
 */
#include "game/bosses/behaviors/B_RockstarAttack.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Random.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/AIAiming.h"
#include "game/ai/GameAIProcess.h"
#include "game/bosses/CGameOidAIRockstar.h"
#include "game/bosses/behaviors/CParamBlockBehavior_Rockstar.h"

namespace {

constexpr uint32_t kHalfTimerRange = 0x80000000u;

} // namespace

B_RockstarAttack::B_RockstarAttack(const CParamBlockBehavior_Rockstar* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block),
      muLastRegen(CGameTimer::GetMilliseconds() - kHalfTimerRange)
{}

B_RockstarAttack::~B_RockstarAttack() = default;

uint32_t B_RockstarAttack::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAIRockstar* rockstar = ActorAs<CGameOidAIRockstar>(entry))
        RunFor(*rockstar);
    return 0;
}

void B_RockstarAttack::RunFor(CGameOidAIRockstar& rockstar)
{
    CGameOid* focus = rockstar.GetMostInterestingObject();
    if (!focus || !mpBlock)
        return;
    const float distSquared = rockstar.CalculateMostInterestingObjectDistSquared();
    Qorv::Vector3 target;
    focus->GetProvidedPos(target);
    if (distSquared < mpBlock->mfBashRange)
    {
        if (rockstar.HasGuitar())
            rockstar.AIDesireBash(rockstar.GetHealth() < mpBlock->mfMegaBashHealth);
        else
            mMover.Execute(&rockstar, CGameOidAI::kMovingBackup, target);
        return;
    }
    const uint32_t now = CGameTimer::GetMilliseconds();
    // Unsigned subtraction keeps the elapsed time right when the timer wraps: from 0xFFFFFF00 to
    // 0x00000100 it gives 0x200, or 512 ms. The delay starts at 0, so the first test of the time
    // passes.
    if (now - muLastRegen >= muRegenDelay && rockstar.HasGuitar())
    {
        rockstar.AIDesireRegen();
        // A draw of 10 gives 30 s, stored as milliseconds to match the timer.
        muRegenDelay = CGameTimer::SecondsToMilliseconds(kMinRegenDelay + Qorv::frand(kRegenDelaySpread));
        muLastRegen = now;
        return;
    }
    if (distSquared < mpBlock->mfGuitarAttackRange && rockstar.HasGuitar())
    {
        rockstar.AIDesireGuitarAttack();
        return;
    }
    Qorv::Vector3 eye;
    rockstar.GetEyePosition(eye);
    float yaw = 0.0f;
    float pitch = 0.0f;
    // Measured from the eyes, not the body's position, so the pitch allows for eye height.
    Qorv::muFromVecToSpherical(target - eye, &yaw, &pitch, nullptr);
    rockstar.AIDesireGaze(AIWrapAngle(yaw), pitch);
}
