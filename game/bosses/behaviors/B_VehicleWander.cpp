/*
 * Drives traffic vehicles over a mesh by turning a path into at most one steering request per run.
 * Execute and Start look up the vehicle and pass it on. For the three wanderers StartFor gives the
 * pathfinder its position and mesh, which RunFor never does, so starting has to come first. RunFor
 * then refills an empty path, settles what obstructions mean for this kind of vehicle and asks for
 * a drive or for idling.
 */
#include "game/bosses/behaviors/B_VehicleWander.h"

#include "engine/ai/ProcessParameters.h"
#include "engine/core/math/Random.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/AIAiming.h"
#include "game/ai/GameAIProcess.h"
#include "game/bosses/behaviors/CParamBlockBehavior_Vehicle.h"
#include "game/ai/navigation/CPathfinder.h"
#include "game/bosses/cars/CGameOidAICar.h"

namespace {

constexpr float kWanderPassSquared = 25.0f;
constexpr uint32_t kWanderLongAgo = 0x80000000u;
constexpr int kWanderZethKnockedDown = 3;
constexpr float kWanderFastThrottle = 0.45f;
constexpr float kWanderPi = 3.14159265358979f;

// Builds a timer that is not running: the unsigned subtraction puts the start half the 32-bit
// range back, even when it wraps below zero, so with a duration of 20000 the test reads 2147483648
// < 20000 and fails.
SVehicleTimer longAgoWander(uint32_t duration)
{
    return {CGameTimer::GetMilliseconds() - kWanderLongAgo, duration};
}

// The same start for every traffic behaviour: only the first one uses the
// waypoint the vehicle was placed at; later ones plan afresh.
void startPathfinderWander(CPathfinder& pathfinder, CGameOidAICar& vehicle, bool first)
{
    pathfinder.SetClientPos(vehicle.GetPosition());
    pathfinder.SetNavigationMesh(vehicle.GetWanderNavigationMesh());
    if (first && vehicle.GetStartWaypoint())
        pathfinder.ForceTravelTo(vehicle.GetStartWaypoint());
}

bool pathEmptyWander(const CPathfinder& pathfinder)
{
    return pathfinder.GetPath().empty();
}

} // namespace

// ---- B_Car ----

B_Car::B_Car(const CParamBlockBehavior_Car* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block), mStop(longAgoWander(0)),
      mZethLatch(longAgoWander(20000)), mpPathfinder(new CPathfinder()), mfSpeedFactor(0.5f + Qorv::frand(0.5f)),
      mHonk(longAgoWander(2000)), mHonkPause(longAgoWander(0))
{
    // Drawn once, like the speed factor between 0.5 and 1, so a car keeps its manner for life. A
    // chance of 0.3 sets the flag for draws below 0.3. The block is read here and must not be
    // null.
    if (Qorv::frand(1.0f) < block->mfYieldToZethChance)
        muFlags |= kFlagYieldsToZeth;
}

B_Car::~B_Car()
{
    delete mpPathfinder;
}

uint32_t B_Car::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAICar* car = ActorAs<CGameOidAICar>(entry))
        RunFor(*car);
    return 0;
}

void B_Car::Start(Qorv::ProcessParameters& entry)
{
    if (CGameOidAICar* car = ActorAs<CGameOidAICar>(entry))
        StartFor(*car);
}

void B_Car::StartFor(CGameOidAICar& car)
{
    // The flag is tested before it is set, so only the first call can use the placed waypoint.
    startPathfinderWander(*mpPathfinder, car, (muFlags & kFlagStarted) == 0);
    muFlags |= kFlagStarted;
}

void B_Car::RunFor(CGameOidAICar& car)
{
    const uint32_t now = CGameTimer::GetMilliseconds();
    if (pathEmptyWander(*mpPathfinder))
        mpPathfinder->TravelToRandomWaypoint();

    const bool pedestrian = car.PedestrianObstructionExists();
    CGameOid* zeth = car.GetZethObstruction();
    const bool obstruction = car.ObstructionExists();
    if (pedestrian || zeth || obstruction)
    {
        // The pause restarts whether or not the honk is won, so a blocked car rolls once per
        // pause, not once per run. With limits of 2 and 5 seconds and a draw of 1.5 the next roll
        // waits 3500 ms. The initial duration of 0 lets the first obstruction roll at once.
        if (!mHonkPause.Running(now))
        {
            const float minPause = car.GetHonkMinPause();
            const float pause = minPause + Qorv::frand(car.GetHonkMaxPause() - minPause);
            mHonkPause.muDuration = static_cast<uint32_t>(1000.0f * pause);
            mHonkPause.muStart = now;
            if (Qorv::frand(1.0f) < car.GetHonkChance())
                mHonk.muStart = now;
        }
        if (mHonk.Running(now))
            car.AIDesireHonk();
    }

    bool yieldToZeth = false;
    if (zeth)
    {
        // Seeing him in state 3 latches yielding for 20 seconds, so the car goes on yielding after
        // his state changes. The latch is not extended while it runs; once it lapses, his state is
        // looked at again.
        if (YieldsToZeth() || mZethLatch.Running(now))
            yieldToZeth = true;
        else if (zeth->GetPhysicalState() == kWanderZethKnockedDown)
        {
            yieldToZeth = true;
            mZethLatch.muStart = now;
        }
    }

    if (obstruction || pedestrian || yieldToZeth)
    {
        // The duration is drawn once per blocked spell; each blocked tick
        // restarts it, so the car waits that long after the last one.
        if (!mStop.Running(now))
            mStop.muDuration = static_cast<uint32_t>(1000.0f * (1.0f + Qorv::frand(2.0f)));
        // Must come after the Running test: stamped first, the timer would count as running
        // whenever its duration is above 0, and the first draw would never be replaced. A draw of
        // 0.5 gives 1500 ms after the last blocked run.
        mStop.muStart = now;
    }

    if (pathEmptyWander(*mpPathfinder))
    {
        car.AIDesireIdle();
        return;
    }
    float yaw = 0.0f;
    if (!mpPathfinder->UpdateAndGetAngle(yaw, kWanderPassSquared, nullptr))
        return;
    float speed = mfSpeedFactor;
    if (mpBlock->mbYieldToTraffic && (car.GetYieldToTraffic() || mStop.Running(now)))
        speed = 0.0f;
    if (mpBlock->mbDriveFast)
        car.AIDesireDriveFast(kWanderFastThrottle, yaw);
    else
        car.AIDesireDrive(speed, yaw);
}

// ---- B_Boat ----

B_Boat::B_Boat(const CParamBlockBehavior_Boat* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block), mAvoid(longAgoWander(2000)),
      mpPathfinder(new CPathfinder())
{}

B_Boat::~B_Boat()
{
    delete mpPathfinder;
}

uint32_t B_Boat::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAICar* boat = ActorAs<CGameOidAICar>(entry))
        RunFor(*boat);
    return 0;
}

void B_Boat::Start(Qorv::ProcessParameters& entry)
{
    if (CGameOidAICar* boat = ActorAs<CGameOidAICar>(entry))
        StartFor(*boat);
}

void B_Boat::StartFor(CGameOidAICar& boat)
{
    startPathfinderWander(*mpPathfinder, boat, (muFlags & 0x80) == 0);
    muFlags |= 0x80;
}

void B_Boat::RunFor(CGameOidAICar& boat)
{
    const uint32_t now = CGameTimer::GetMilliseconds();
    if (pathEmptyWander(*mpPathfinder))
        mpPathfinder->TravelToRandomWaypoint();
    // A swerve holds the heading it picked, 45 degrees (pi/4) off the current one, for 2000 ms.
    // Obstructions start no new swerve meanwhile, so the yaw does not drift further each run; if
    // the way is still blocked afterwards, another 45 degrees come off the new heading.
    if (boat.ObstructionExists() && !mAvoid.Running(now))
    {
        mAvoid.muStart = now;
        mfAvoidYaw = AIWrapAngle(boat.GetYaw() - kWanderPi / 4.0f);
    }
    if (pathEmptyWander(*mpPathfinder))
    {
        boat.AIDesireIdle();
        return;
    }
    if (mAvoid.Running(now))
    {
        boat.AIDesireDrive(1.0f, mfAvoidYaw);
        return;
    }
    float yaw = 0.0f;
    // Unlike the car, the boat sends a request even without an angle, at throttle 0; yielding to
    // traffic gives 0 as well.
    const bool onPath = mpPathfinder->UpdateAndGetAngle(yaw, kWanderPassSquared, nullptr);
    boat.AIDesireDrive(onPath && !boat.GetYieldToTraffic() ? 1.0f : 0.0f, yaw);
}

// ---- B_Tank ----

B_Tank::B_Tank(const CParamBlockBehavior_Tank* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block), mpPathfinder(new CPathfinder())
{}

B_Tank::~B_Tank()
{
    delete mpPathfinder;
}

uint32_t B_Tank::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAICar* tank = ActorAs<CGameOidAICar>(entry))
        RunFor(*tank);
    return 0;
}

void B_Tank::Start(Qorv::ProcessParameters& entry)
{
    if (CGameOidAICar* tank = ActorAs<CGameOidAICar>(entry))
        StartFor(*tank);
}

void B_Tank::StartFor(CGameOidAICar& tank)
{
    startPathfinderWander(*mpPathfinder, tank, muStarted == 0);
    muStarted = 1;
}

// Obstructions and traffic are not asked about: throttle is 1 whenever the pathfinder yields an
// angle, and a run without one sends no drive request.
void B_Tank::RunFor(CGameOidAICar& tank)
{
    if (pathEmptyWander(*mpPathfinder))
        mpPathfinder->TravelToRandomWaypoint();
    if (pathEmptyWander(*mpPathfinder))
    {
        tank.AIDesireIdle();
        return;
    }
    float yaw = 0.0f;
    if (mpPathfinder->UpdateAndGetAngle(yaw, kWanderPassSquared, nullptr))
        tank.AIDesireDrive(1.0f, yaw);
}

// ---- B_CarFear ----

B_CarFear::B_CarFear() : B_Base(GameAIProcess::DefaultAIProcessParameters()) {}

B_CarFear::~B_CarFear() = default;

uint32_t B_CarFear::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAICar* car = ActorAs<CGameOidAICar>(entry))
        RunFor(*car);
    return 0;
}

// Needs no start and keeps no state: zero throttle is asked for afresh on each run.
void B_CarFear::RunFor(CGameOidAICar& car)
{
    car.AIDesireDrive(0.0f, 0.0f);
}
