/*
 * Gives tanks their movement and firing desires, run by run. Execute resolves the tank and what it
 * reacts to, then RunFor chooses the movement before the shooting, so a tank can drive and fire in
 * the same run. The behaviours with a path finder prepare it in StartFor, which has to come before
 * RunFor. Only the stationary attack and the travel end themselves, through finished; the others
 * go on until something else replaces them.
 */
#include "game/bosses/behaviors/B_TankCombat.h"

#include <cmath>
#include <cstring>

#include "engine/ai/ProcessParameters.h"
#include "engine/core/math/Random.h"
#include "framework/object/CObjectRegistry.h"
#include "game/ai/AIAiming.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIProcess.h"
#include "game/bosses/behaviors/CParamBlockBehavior_TankCombat.h"
#include "game/ai/navigation/CPathfinder.h"
#include "game/bosses/cars/CGameOidAITank.h"
#include "game/bosses/cars/CParamBlockAITank.h"

namespace {

// Squared distance at which B_TankTravel counts a waypoint as passed, which is 5 units.
constexpr float kTankPassSquared = 25.0f;
// Yaw error under which B_TankFireRandom takes the turret as arrived and draws new angles.
constexpr float kTankTurretArrived = 0.1f;

// The tank the entry's agent drives: the tank's own agent.
CGameOidAITank* tankOf(const Qorv::ProcessParameters& entry)
{
    return B_Base::ActorAs<CGameOidAITank>(entry);
}

// A finished behaviour: the tank stands and takes the next block's behaviour
// at its next update (its own plumbing, not the actor's slots).
void finished(B_Base*, CGameOidAI*, CGameOidAITank& tank, CParamBlockBehavior* next)
{
    tank.DrivingBehaviorDone(next);
}

void attackTank(CGameOidAITank& tank, CGameOid* target)
{
    DoTankAttack(&tank, target, tank.GetTankParams());
}

} // namespace

void DoTankAttack(CGameOidAITank* tank, CGameOid* target, const CParamBlockAITank* block)
{
    if (!tank || !target || !block)
        return;
    Qorv::Vector3 aimPoint;
    target->GetTargetPoint(aimPoint, static_cast<ETargetPointType>(0));
    Qorv::Vector3 velocity;
    target->GetVelocity(velocity);
    // Taken from the tank's position to the aim point, not from the muzzle. The horizontal part
    // leaves out height, while distSquared includes it.
    const Qorv::Vector3 d = aimPoint - tank->GetPosition();
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    const float distSquared = Qorv::Dot(d, d);
    // Compares squares, so no root is needed. With limits 10 and 50, a target at distance 10 fails
    // (100 < 100), and one at 11 passes (121 lies between 100 and 2500).
    const auto inWindow = [distSquared](float minDist, float maxDist) {
        return minDist * minDist < distSquared && distSquared < maxDist * maxDist;
    };
    // Shared by both weapons: each solution overwrites all three before they are used.
    float speed = 0.0f, pitch = 0.0f, yaw = 0.0f;
    if (inWindow(block->mfMainWeaponMinDist, block->mfMainWeaponMaxDist))
    {
        Qorv::Vector3 start;
        tank->GetMainWeaponProjectileStartPosition(start);
        CalculateTurretParameters(speed, pitch, yaw, aimPoint, velocity, horizontal, tank->GetBaseProjectileSpeed(),
                                  tank->GetMaxProjectileSpeed(), tank->GetLeadFactor(), block->mfMainWeaponMinPitch,
                                  block->mfMainWeaponMaxPitch, start, tank->GetMainWeaponPosition(),
                                  tank->IsProjectileUsingGravity());
        tank->AIDesireMoveTurret(yaw, pitch);
        // The turret's yaw is relative to the hull, so the two are added to compare with the world
        // yaw of the solution. Hull 1.0 and turret 0.5 against a solution of 1.4 leave an error of
        // 0.1. Pitch is not part of the test.
        if (std::fabs(AIWrapAngle(tank->GetYaw() + tank->GetTurretYaw() - yaw)) < block->mfWeaponFireAngleAllowance)
            tank->AIDesireTankRangeAttack(speed);
    }
    // Tested independently of the main weapon, so where the windows overlap both weapons can aim
    // and fire in one run.
    if (inWindow(block->mfSecondaryWeaponMinDist, block->mfSecondaryWeaponMaxDist))
    {
        Qorv::Vector3 start;
        tank->GetSecondaryWeaponProjectileStartPosition(start);
        CalculateTurretParameters(speed, pitch, yaw, aimPoint, velocity, horizontal,
                                  tank->GetSecondaryBaseProjectileSpeed(), tank->GetMaxSecondaryProjectileSpeed(),
                                  tank->GetLeadFactor(), block->mfSecondaryWeaponMinPitch,
                                  block->mfSecondaryWeaponMaxPitch, start, tank->GetSecondaryWeaponPosition(),
                                  tank->IsSecondaryProjectileUsingGravity());
        tank->AIDesireMoveSecondaryWeapon(yaw, pitch);
        if (std::fabs(AIWrapAngle(tank->GetYaw() + tank->GetSecondaryTurretYaw() - yaw)) <
            block->mfWeaponFireAngleAllowance)
            tank->AIDesireSecondaryRangeAttack(speed);
    }
}

// ---- B_TankAttack ----

B_TankAttack::B_TankAttack(const CParamBlockBehavior_TankAttack* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block), mpPathfinder(new CPathfinder())
{}

B_TankAttack::~B_TankAttack()
{
    delete mpPathfinder;
}

uint32_t B_TankAttack::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAI* actor = ActorOf(entry);
    // Without an actor the target is null, and RunFor then does nothing.
    if (CGameOidAITank* tank = tankOf(entry))
        RunFor(*tank, actor ? actor->GetMostInterestingObject() : nullptr);
    return 0;
}

void B_TankAttack::Start(Qorv::ProcessParameters& entry)
{
    if (CGameOidAITank* tank = tankOf(entry))
        StartFor(*tank);
}

// Only the position and the tank's own wander mesh are set here. No route is planned, because
// RunFor steers towards the target's position afresh each run.
void B_TankAttack::StartFor(CGameOidAITank& tank)
{
    mpPathfinder->SetClientPos(tank.GetPosition());
    mpPathfinder->SetNavigationMesh(tank.GetWanderNavigationMesh());
}

void B_TankAttack::RunFor(CGameOidAITank& tank, CGameOid* target)
{
    // Leaves before any desire is given, so the tank is not even told to idle.
    if (!target)
        return;
    Qorv::Vector3 targetPos;
    target->GetProvidedPos(targetPos);
    const float dx = targetPos.x - tank.GetPosition().x;
    const float dz = targetPos.z - tank.GetPosition().z;
    const float approach = mpBlock->mfApproachDistance;
    float yaw = 0.0f;
    // Height is ignored. With an approach distance of 20, offsets of 12 and 16 give exactly 400
    // and the tank still drives; 12 and 15 give 369 and it holds.
    if (dx * dx + dz * dz < approach * approach)
        tank.AIDesireIdle();
    else if (mpPathfinder->UpdateAndGetAngleDynamic(yaw, targetPos))
        tank.AIDesireDrive(1.0f, yaw);
    else
        tank.AIDesireIdle();
    // Reached after all three movement outcomes, so the tank also shoots when the path finder has
    // no heading to offer.
    attackTank(tank, target);
}

// ---- B_TankAttackStationary ----

B_TankAttackStationary::B_TankAttackStationary(const CParamBlockBehavior_TankAttackS* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block)
{}

B_TankAttackStationary::~B_TankAttackStationary() = default;

uint32_t B_TankAttackStationary::Execute(Qorv::ProcessParameters& entry, float)
{
    // The behaviour ends with no next block to hand over.
    if (CGameOidAITank* tank = tankOf(entry))
        if (RunFor(*tank))
            finished(this, ActorOf(entry), *tank, nullptr);
    return 0;
}

void B_TankAttackStationary::Start(Qorv::ProcessParameters&)
{
    FindTarget();
}

void B_TankAttackStationary::FindTarget()
{
    // Without a registry the previous target stays as it was.
    if (!CObjectRegistry::spCurrentManager)
        return;
    CNamedObject* named = CObjectRegistry::spCurrentManager->GetObjectByName(mpBlock->macTargetName);
    // A named object of another class is treated like a name that was not found.
    auto* target = named ? static_cast<CGameOid*>(named->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
    if (target)
        mTarget.SetPointer(target);
}

bool B_TankAttackStationary::RunFor(CGameOidAITank& tank)
{
    // Asked for before the target is checked, so the run that ends the behaviour also leaves the
    // tank idle.
    tank.AIDesireIdle();
    CGameOid* target = mTarget.GetPointer();
    if (!target)
        return true;
    attackTank(tank, target);
    return false;
}

// ---- B_TankFireRandom ----

B_TankFireRandom::B_TankFireRandom(const CParamBlockBehavior_FireRandom* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block)
{
    // Drawn here so that the first run already has angles to turn to. The block must not be null.
    _drawAngles();
}

B_TankFireRandom::~B_TankFireRandom() = default;

void B_TankFireRandom::_drawAngles()
{
    // The draw covers the width of the window and is shifted by its minimum: for -0.5 to 1.5 the
    // width is 2.0, and a draw of 0.5 gives a yaw of 0.
    mfYaw = mpBlock->mfMinYaw + Qorv::frand(mpBlock->mfMaxYaw - mpBlock->mfMinYaw);
    mfPitch = mpBlock->mfMinPitch + Qorv::frand(mpBlock->mfMaxPitch - mpBlock->mfMinPitch);
}

uint32_t B_TankFireRandom::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAITank* tank = tankOf(entry))
        RunFor(*tank);
    return 0;
}

void B_TankFireRandom::RunFor(CGameOidAITank& tank)
{
    tank.AIDesireMoveTurret(mfYaw, mfPitch);
    const float error = AIWrapAngle(tank.GetTurretYaw() + tank.GetYaw() - mfYaw);
    // Only yaw decides arrival, so a new pair can be drawn before the pitch is reached. The move
    // was already requested above, so the new angles take effect on the next run.
    if (std::fabs(error) < kTankTurretArrived)
        _drawAngles();
    // Fires while still turning, at the base speed, since there is no target to solve for.
    tank.AIDesireTankRangeAttack(tank.GetBaseProjectileSpeed());
}

// ---- B_TankTravel ----

B_TankTravel::B_TankTravel(const CParamBlockBehavior_TankTravel* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block), mpPathfinder(new CPathfinder())
{
    // The mesh has to be in place before StartFor plans the route, and the block must not be null.
    mpPathfinder->SetNavigationMesh(block->mpNavigationMesh);
}

B_TankTravel::~B_TankTravel()
{
    delete mpPathfinder;
}

uint32_t B_TankTravel::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAI* actor = ActorOf(entry);
    CGameOidAITank* tank = tankOf(entry);
    if (!tank)
        return 0;
    CGameOid* focus = actor ? actor->GetMostInterestingObject() : nullptr;
    const int focusType = actor ? static_cast<int>(actor->GetMostInterestingObjectType()) : kInterestNone;
    // On arrival the actor, if there is one, is notified before the tank is handed the next block.
    if (RunFor(*tank, focus, focusType))
    {
        if (actor)
            actor->NotifyReachedDestination();
        finished(this, actor, *tank, mpBlock->mpNextBehavior);
    }
    return 0;
}

void B_TankTravel::Start(Qorv::ProcessParameters& entry)
{
    if (CGameOidAITank* tank = tankOf(entry))
        StartFor(*tank);
}

void B_TankTravel::StartFor(CGameOidAITank& tank)
{
    // The position goes in first, as TravelTo is given only the destination.
    mpPathfinder->SetClientPos(tank.GetPosition());
    mpPathfinder->TravelTo(mpBlock->mpNavigationTarget);
}

bool B_TankTravel::RunFor(CGameOidAITank& tank, CGameOid* focus, int focusType)
{
    // Empty means used up or never planned, so a failed plan also counts as arrival. A path
    // emptied by the update below is noticed on the next run, after that run's shooting.
    if (mpPathfinder->GetPath().empty())
        return true;
    float yaw = 0.0f;
    // Without a heading no drive is requested in this run, but the focus may still be shot.
    if (mpPathfinder->UpdateAndGetAngle(yaw, kTankPassSquared, nullptr))
    {
        if (mpBlock->mbMoveFast)
            tank.AIDesireDriveFast(1.0f, yaw);
        else
            tank.AIDesireDrive(1.0f, yaw);
    }
    if (focus && focusType == 0)
        attackTank(tank, focus);
    return false;
}

// ---- B_TankFlee ----

B_TankFlee::B_TankFlee() : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpPathfinder(new CPathfinder()) {}

B_TankFlee::~B_TankFlee()
{
    delete mpPathfinder;
}

uint32_t B_TankFlee::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAI* actor = ActorOf(entry);
    CGameOidAITank* tank = tankOf(entry);
    if (!tank)
        return 0;
    Qorv::Vector3 scary;
    const bool hasScary = actor && actor->GetScaryObjectPosition(scary);
    // The position is passed on only when the actor reported one, so RunFor never sees an unfilled
    // vector.
    RunFor(*tank, hasScary ? &scary : nullptr, actor ? actor->GetMostInterestingObject() : nullptr);
    return 0;
}

void B_TankFlee::Start(Qorv::ProcessParameters& entry)
{
    if (CGameOidAITank* tank = tankOf(entry))
        StartFor(*tank);
}

// Sets the position and mesh but no route, since the way out depends on where the scary object is
// in each run.
void B_TankFlee::StartFor(CGameOidAITank& tank)
{
    mpPathfinder->SetClientPos(tank.GetPosition());
    mpPathfinder->SetNavigationMesh(tank.GetWanderNavigationMesh());
}

void B_TankFlee::RunFor(CGameOidAITank& tank, const Qorv::Vector3* scary, CGameOid* focus)
{
    float yaw = 0.0f;
    // A null scary object skips the path finder altogether. The yaw is used only when the path
    // finder succeeds; a failure idles the tank.
    if (scary && mpPathfinder->UpdateAndGetAngleDynamicAvoid(yaw, *scary))
        tank.AIDesireDrive(1.0f, yaw);
    else
        tank.AIDesireIdle();
    // The focus may be a different object from the one fled from.
    if (focus)
        attackTank(tank, focus);
}
