/*
 * Runs two scripted car manoeuvres, a drop-off and a ram, as small latched state machines that are
 * stepped once per Execute. Each step measures the car's distance and speed, updates the flag
 * bits, then asks the car to drive fast, to brake or to let its passengers out. The end flag stays
 * set once raised, so the braking phase cannot fall back into the rush. A ram needs Restart before
 * its first RunFor, while a drop-off needs no preparation.
 */
#include "game/bosses/behaviors/B_CarScripted.h"

#include <cmath>

#include "engine/ai/ProcessParameters.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Random.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/AIAiming.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIProcess.h"
#include "game/bosses/behaviors/CParamBlockBehavior_CarScripted.h"
#include "game/bosses/cars/CGameOidAICar.h"

namespace {

constexpr uint32_t kScriptedStopMs = 2000;
constexpr uint32_t kScriptedRunMs = 2000;
constexpr float kScriptedStoppedSpeed = 0.1f;
constexpr float kScriptedSlowSpeed = 0.2f;
constexpr float kScriptedArriveSquared = 225.0f;
constexpr float kScriptedPi = 3.14159265358979f;

float speedOfScripted(const CGameOidAICar& car)
{
    Qorv::Vector3 v;
    car.GetVelocity(v);
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

CGameOidAICar* carOfScripted(CGameOidAI* actor)
{
    return actor ? static_cast<CGameOidAICar*>(actor->GetAs(&CGameOidAICar::s_ClassInfo)) : nullptr;
}

} // namespace

// ---- B_CarDropoff ----

B_CarDropoff::B_CarDropoff(const CParamBlockBehavior_CarDropoff* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block)
{}

B_CarDropoff::~B_CarDropoff() = default;

uint32_t B_CarDropoff::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAICar* car = ActorAs<CGameOidAICar>(entry)) // needs no actor: runs on a car's own agent
        RunFor(*car);
    return 0;
}

void B_CarDropoff::RunFor(CGameOidAICar& car)
{
    const uint32_t now = CGameTimer::GetMilliseconds();
    const Qorv::Vector3 d = mpBlock->mDropoffPos - car.GetPosition();
    const float yaw = Qorv::muGetYawFromHeadingVec(d);
    const float distSquared = d.x * d.x + d.y * d.y + d.z * d.z;
    const float speed = speedOfScripted(car);
    if (speed < kScriptedStoppedSpeed)
    {
        // The time is stamped only when the car first drops below 0.1, so later slow steps do not
        // push the wait forward.
        if ((muFlags & kFlagStopped) == 0)
        {
            muFlags |= kFlagStopped;
            muStopStart = now;
        }
    }
    else
        muFlags &= static_cast<uint8_t>(~kFlagStopped);

    // Within 15 units counts as arrived, and so does standing for two seconds anywhere. A car
    // blocked 40 units away that stops at 5000 ms lets its passengers out from 7000 ms.
    if (distSquared < kScriptedArriveSquared || ((muFlags & kFlagStopped) && now - muStopStart >= kScriptedStopMs))
        muFlags |= kFlagArrived;

    if (!HasArrived())
        car.AIDesireDriveFast(1.0f, yaw);
    else if (speed >= kScriptedStoppedSpeed)
        car.AIDesireDrive(0.0f, mpBlock->mfDropoffYaw);
    else
        car.AIDesireSpawnPassengers();
}

// ---- B_CarRam ----

B_CarRam::B_CarRam(const CParamBlockBehavior_CarRam* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block)
{}

B_CarRam::~B_CarRam() = default;

uint32_t B_CarRam::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAI* actor = ActorOf(entry);
    if (CGameOidAICar* car = carOfScripted(actor))
        RunFor(*car, actor->GetMostInterestingObject());
    return 0;
}

void B_CarRam::Start(Qorv::ProcessParameters&)
{
    Restart();
}

void B_CarRam::Restart()
{
    muRunStart = CGameTimer::GetMilliseconds();
    muFlags |= kFlagFresh;
    const float miss = mpBlock->mfMaxMissDistance;
    // With a miss distance of 3 this draws from -3 to 3, the sign choosing the side the car passes
    // on.
    mfMissOffset = -miss + Qorv::frand(2.0f * miss);
    if (mfMissOffset >= miss && miss > 0.0f) // frand may reach its scale; keep the offset below M
        mfMissOffset = std::nextafter(miss, 0.0f);
    muFlags &= static_cast<uint8_t>(~kFlagDone);
}

void B_CarRam::RunFor(CGameOidAICar& car, const CGameOid* target)
{
    // Without a target the fresh flag survives for a later step, but the run timer set by Restart
    // keeps counting.
    if (!target)
        return;
    Qorv::Vector3 targetPos;
    target->GetProvidedPos(targetPos);
    const Qorv::Vector3 d = targetPos - car.GetPosition();
    const float distSquared = d.x * d.x + d.z * d.z;
    const float yaw = Qorv::muGetYawFromHeadingVec(d);

    if (muFlags & kFlagFresh)
    {
        muFlags &= static_cast<uint8_t>(~kFlagFresh);
        car.AIDesireRev();
        // The drop-off distance is tested on the first step alone: a car that starts this close
        // goes straight to braking.
        const float keep = mpBlock->mfDropOffDistance;
        if (distSquared < keep * keep)
            muFlags |= kFlagDone;
    }
    if (car.ObstructionExists())
        muFlags |= kFlagDone;
    if (!IsDone())
    {
        Qorv::Vector3 v;
        car.GetVelocity(v);
        const bool movingAway = v.x * d.x + v.y * d.y + v.z * d.z < 0.0f;
        const uint32_t now = CGameTimer::GetMilliseconds();
        // The two seconds give a car that starts out facing away time to come round before moving
        // away ends the run.
        if (movingAway && now - muRunStart >= kScriptedRunMs)
            muFlags |= kFlagDone;
        else if ((mpBlock->JustDropOff() && distSquared < kScriptedArriveSquared) || car.GetMovementObstructed())
            muFlags |= kFlagDone;
    }

    if (IsDone())
    {
        if (speedOfScripted(car) < kScriptedSlowSpeed)
            car.AIDesireSpawnPassengers();
        else
            car.AIDesireDrive(0.0f, AIWrapAngle(yaw + kScriptedPi / 2.0f));
        return;
    }
    // Offset over distance approximates the angle in radians: 3 units aside at 30 units is 0.1, at
    // 60 units 0.05. The test avoids dividing by zero on top of the target.
    const float aim = AIWrapAngle(yaw + (distSquared > 0.0f ? mfMissOffset / std::sqrt(distSquared) : 0.0f));
    car.AIDesireDriveFast(1.0f, aim);
}
