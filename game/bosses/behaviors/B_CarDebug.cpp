/*
 * Lets the debug pad drive an AI car by turning its input into the car's own AIDesire requests. A
 * static initialiser hooks into the AI manager's start, which builds the one shared behaviour.
 * Each Execute then reads the pad and makes at most one request, and Stop gives the camera view
 * back.
 */
#include "game/bosses/behaviors/B_CarDebug.h"

#include "engine/input/DebugControls.h"
#include "game/ai/AIAiming.h"
#include "game/ai/AIManager.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Debug.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CGameOidAICarArmed.h"
#include "game/bosses/cars/CGameOidAITank.h"

namespace {
constexpr float kCarDebugPi = 3.14159265358979f;
constexpr float kCarDebugStickDead = 0.2f;

// The AI manager's start makes the shared debug behaviour along with its own.
void makeCarDebug()
{
    GameAIProcess::Behavior::CarDebug();
}

[[maybe_unused]] const bool sbAIManagerInitHook = (AIManager::SetInitHook(&makeCarDebug), true);
} // namespace

B_CarDebug& GameAIProcess::Behavior::CarDebug()
{
    static B_CarDebug sCarDebug;
    return sCarDebug;
}

B_CarDebug::B_CarDebug() : B_Base(GameAIProcess::FastAIProcessParameters())
{}

B_CarDebug::~B_CarDebug() = default;

uint32_t B_CarDebug::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAICar* car = ActorAs<CGameOidAICar>(entry);
    if (!car)
        return 0;
    const SDebugStick stick = DebugPad::Preamble(car->GetPosition(), 2.0f);
    if (DebugControls::CheckAction(static_cast<DebugControls::EAction>(B_Debug::kActionHandBack)))
    {
        car->EndDebugControl();
        return 0;
    }
    // Firing wins over the turret, and both win over driving. While either button is held the car
    // gets no drive or idle request, even if it has no weapon or turret.
    if (DebugPad::Held(1))
    {
        if (auto* armed = static_cast<CGameOidAICarArmed*>(car->GetAs(&CGameOidAICarArmed::s_ClassInfo)))
            armed->AIDesireRangeAttack(armed->GetBaseProjectileSpeed());
    }
    else if (DebugPad::Held(2))
    {
        if (auto* tank = static_cast<CGameOidAITank*>(car->GetAs(&CGameOidAITank::s_ClassInfo)))
            tank->AIDesireMoveTurret(AIWrapAngle(kCarDebugPi - stick.s.x), stick.s.z);
    }
    else if (stick.m > kCarDebugStickDead)
    {
        // The stick's deflection only has to pass 0.2: 0.21 and 1.0 both drive with 1.0, and just
        // the heading follows the stick.
        if (DebugPad::Held(0))
            car->AIDesireDriveFast(1.0f, stick.yaw);
        else
            car->AIDesireDrive(1.0f, stick.yaw);
    }
    else
        car->AIDesireIdle();
    return 0;
}

void B_CarDebug::Stop(Qorv::ProcessParameters&)
{
    DebugPad::GiveViewBack();
}
