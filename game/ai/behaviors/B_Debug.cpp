/*
 * Lets a developer drive an AI with a pad. Each B_Debug::Execute first calls DebugPad::Preamble,
 * which brings up the debug camera, parks the avatar, binds the pad on first use and reads the
 * stick. The stick then goes to the human actions mode, else to the first registered driver that
 * accepts the AI, else to plain human control. Pad binding, camera and parking place are static,
 * so they outlast a single run; Stop gives view and avatar back. Instance yields an object only
 * after Init, and Shutdown releases it before resetting the pad.
 */
#include "game/ai/behaviors/B_Debug.h"

#include <cassert>
#include <cmath>

#include "engine/ai/ProcessParameters.h"
#include "engine/core/system/CallTrace.h"
#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controller.h"
#include "engine/input/Controls.h"
#include "engine/input/DebugControls.h"
#include "framework/camera/CCameraDebug.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Combat.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Wander.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

namespace {

constexpr float kDebugPi = 3.14159265358979f;
constexpr float kDebugStickDead = 0.2f;
constexpr float kDebugStickRun = 0.5f;

using Qorv::Controls::ButtonTranslation;
using Qorv::Controls::kButtonAxis;
using Qorv::Controls::kButtonDigital;
using Qorv::Controls::kButtonEnd;
using Qorv::Controls::kButtonNegated;

// Pad inputs: 4 Z, 5 R, 6 L, 7 A, 8 B, 9 X, 10 Y, 12 and 13 the main stick
// (whose y reads up negative: turned so that up is positive).
const ButtonTranslation kDebugPadTable[] = {
    {7, 0, kButtonDigital},   {8, 1, kButtonDigital}, {9, 2, kButtonDigital},  {10, 3, kButtonDigital},
    {5, 8, kButtonDigital},   {4, 9, kButtonDigital}, {6, 10, kButtonDigital}, {12, 14, kButtonAxis},
    {13, 15, kButtonNegated}, {0, 0, kButtonEnd},
};

Qorv::Controls::Controller& debugController()
{
    static Qorv::Controls::Controller sController;
    return sController;
}

bool debugAction(int action)
{
    return DebugControls::CheckAction(static_cast<DebugControls::EAction>(action));
}

CLocalPlayer* firstLocalPlayer()
{
    return CPlayerManager::GetLocalPlayer(0);
}

void logDebugControl(CGameOid& ai, const char* what)
{
    Qorv::Vector3 at;
    ai.GetProvidedPos(at);
    Qorv::Log::Info("AI", "%s %s debug control at %.2f %.2f %.2f", ai.GetName(), what, static_cast<double>(at.x),
                    static_cast<double>(at.y), static_cast<double>(at.z));
}

} // namespace

// ---- the pad ----

bool DebugPad::sbInited = false;
bool DebugPad::sbParked = false;
Qorv::Vector3 DebugPad::sParkedFrom(0.0f, 0.0f, 0.0f);
const Qorv::Controls::ButtonTranslation* DebugPad::spReplacedTable = nullptr;
CCameraDebug* DebugPad::spCamera = nullptr;

Qorv::Controls::Controller& DebugPad::GetController()
{
    return debugController();
}

// Must run before Held or Pressed is asked in a step, since it binds the pad and updates the
// values they read.
SDebugStick DebugPad::Preamble(const Qorv::Vector3& at, float lookHeight)
{
    _showDebugCamera(at, lookHeight);
    _parkAvatar(at);
    Qorv::Controls::Controller& pad = debugController();
    if (!sbInited)
    {
        // The old table has to be fetched before config_init replaces it, because Reset puts it
        // back.
        const Qorv::Controls::ControlConfiguration* held = Qorv::Controls::_getConfiguration(int(kConfiguration));
        spReplacedTable = held ? held->Table() : nullptr;
        Qorv::Controls::config_init(static_cast<int>(kConfiguration), kDebugPadTable);
        pad.SetConfiguration(kConfiguration);
        pad.SetConsoleController(kConsoleController);
        sbInited = true;
    }
    CCameraDebug::SetLookAtPos(at + Qorv::Vector3(0.0f, lookHeight, 0.0f), at + Qorv::Vector3(0.0f, 6.0f, 10.0f));
    pad.Update();
    SDebugStick stick;
    stick.s = Qorv::Vector3(static_cast<float>(pad.Value(kAxisX)) / 127.0f, 0.0f,
                            static_cast<float>(pad.Value(kAxisZ)) / 127.0f);
    // A stick pushed fully into a corner would give about 1.41 (both axes at 127), hence the cap
    // at 1.
    stick.m = std::fmin(1.0f, std::sqrt(stick.s.x * stick.s.x + stick.s.z * stick.s.z));
    // Yaw is measured from +z towards +x: x = 127 with z = 0 gives pi/2. Below the dead zone the
    // angle would be noise, so a fixed pi is used.
    stick.yaw = stick.m < kDebugStickDead ? kDebugPi : std::atan2(stick.s.x, stick.s.z);
    return stick;
}

void DebugPad::_showDebugCamera(const Qorv::Vector3&, float)
{
    // A camera already registered under this id is used as it is; spCamera is made only when the
    // slot is free, and kept for later runs.
    if (!CameraManager::GetCamera(kCameraId))
    {
        if (!spCamera)
            spCamera = new CCameraDebug();
        if (spCamera && !CameraManager::RegisterCamera(kCameraId, spCamera))
            Qorv::Log::Warning("AI", "no camera slot for the debug camera");
    }
    CView* view = ViewManager::GetView(0);
    CCamera* camera = CameraManager::GetCamera(kCameraId);
    if (view && camera && view->GetCamera() != camera)
        view->SetCamera(kCameraId);
}

void DebugPad::_parkAvatar(const Qorv::Vector3& at)
{
    CLocalPlayer* player = firstLocalPlayer();
    CGameOidLocalAvatar* avatar = player ? player->GetLocalAvatar() : nullptr;
    if (!avatar)
        return;
    // The position is taken only on the first parking. Taken again in a later run, it would be the
    // spot above the AI and the way back would be lost.
    if (!sbParked)
    {
        avatar->GetProvidedPos(sParkedFrom);
        sbParked = true;
    }
    // Repeated in every run, because the AI moves and the avatar would otherwise keep whatever
    // speed it had gathered since the last one.
    const Qorv::Vector3 still(0.0f, 0.0f, 0.0f);
    avatar->ControlTeleport(at + Qorv::Vector3(0.0f, kParkHeight, 0.0f), still);
    avatar->SetMotionVelocity(still);
}

bool DebugPad::Held(int button)
{
    return debugController().Value(button) > 0;
}

// True only on the change from released to held: value 1 after 0 counts, 1 after 1 does not.
bool DebugPad::Pressed(int button)
{
    const Qorv::Controls::Controller::SButton& state = debugController().Button(button);
    return state.miValue > 0 && state.miPrevious <= 0;
}

void DebugPad::GiveViewBack()
{
    CLocalPlayer* player = firstLocalPlayer();
    CGameOidLocalAvatar* avatar = player ? player->GetLocalAvatar() : nullptr;
    if (avatar && sbParked)
    {
        const Qorv::Vector3 still(0.0f, 0.0f, 0.0f);
        avatar->ControlTeleport(sParkedFrom, still);
        avatar->SetMotionVelocity(still);
    }
    // Cleared even when there was no avatar to move, so the next run records a fresh position.
    sbParked = false;
    CView* view = ViewManager::GetView(0);
    if (!player || !view)
        return;
    view->SetCamera(CLocalPlayer::CameraIdOf(player->GetCurrentCameraType(), player->GetLocalPlayerIndex()));
}

void DebugPad::Reset()
{
    // Unregistered before the delete so the manager keeps no dangling pointer; the comparison
    // leaves a camera registered by someone else in place.
    if (spCamera && CameraManager::GetCamera(kCameraId) == spCamera)
        CameraManager::UnregisterCamera(kCameraId);
    delete spCamera;
    spCamera = nullptr;
    // Only a bound pad has a saved table; without this test an unused pad would overwrite the
    // configuration with null.
    if (sbInited)
        Qorv::Controls::config_init(static_cast<int>(kConfiguration), spReplacedTable);
    sbInited = false;
    sbParked = false;
}

// ---- B_Debug ----

B_Debug* B_Debug::spInstance = nullptr;
bool B_Debug::sbAvailable = false;
B_Debug::Driver B_Debug::sapDrivers[kMaxDrivers] = {};
unsigned int B_Debug::suDrivers = 0;

// Created on the first call and never deleted, so the block outlives the actions that hold a
// pointer to it. WanderParams works the same way.
CParamBlockBehavior_Combat& B_Debug::CombatParams()
{
    static CParamBlockBehavior_Combat* spParams = new CParamBlockBehavior_Combat();
    return *spParams;
}

CParamBlockBehavior_Wander& B_Debug::WanderParams()
{
    static CParamBlockBehavior_Wander* spParams = new CParamBlockBehavior_Wander();
    return *spParams;
}

void B_Debug::Init()
{
    Qorv::CallTrace::Record("B_Debug::Init");
    sbAvailable = true;
}

B_Debug* B_Debug::Instance()
{
    if (!spInstance && sbAvailable)
        spInstance = new B_Debug();
    return spInstance;
}

void B_Debug::Shutdown()
{
    Qorv::CallTrace::Record("B_Debug::Shutdown");
    // Closed first, so that Instance cannot make a new object from here on until the next Init.
    sbAvailable = false;
    if (spInstance)
        spInstance->Release(); // the creator's reference; slots may still hold theirs
    spInstance = nullptr;
    DebugPad::Reset();
}

B_Debug::B_Debug()
    : B_Base(GameAIProcess::FastAIProcessParameters()), mCombat(&CombatParams()), mWander(&WanderParams())
{
    CombatParams().mfMaxChaseDistance = kMaxChaseDistance;
}

// An instance still held by a slot can die after Shutdown, when Init and Instance have already
// made another; the comparison keeps that newer pointer intact.
B_Debug::~B_Debug()
{
    if (spInstance == this)
        spInstance = nullptr;
}

void B_Debug::Stop(Qorv::ProcessParameters&)
{
    DebugPad::GiveViewBack();
}

int DebugStickMovingSubState(const SDebugStick& stick)
{
    if (stick.m > kDebugStickRun)
        return CGameOidAI::kMovingRun;
    if (stick.m > kDebugStickDead)
        return CGameOidAI::kMovingWalk0;
    return -1;
}

void DebugMoveByStick(CGameOidAIHuman& human, const SDebugStick& stick)
{
    const int moving = DebugStickMovingSubState(stick);
    if (moving >= 0)
        human.AIDesireMove(moving, stick.yaw);
    else
        human.AIDesireIdle(stick.yaw);
}

bool B_Debug::RegisterDriver(Driver driver)
{
    // Drivers are registered by code at start-up: a full table is a programming error.
    assert(suDrivers < kMaxDrivers);
    // A null driver is refused as well. Where asserts are compiled out, a ninth driver gets false
    // here instead of being written past the table.
    if (!driver || suDrivers >= kMaxDrivers)
        return false;
    sapDrivers[suDrivers++] = driver;
    return true;
}

uint32_t B_Debug::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAI* ai = ActorOf(entry);
    if (!ai)
        return 0;
    Qorv::Vector3 at;
    ai->GetProvidedPos(at);
    const SDebugStick stick = DebugPad::Preamble(at, 1.0f);
    auto* human = static_cast<CGameOidAIHuman*>(ai->GetAs(&CGameOidAIHuman::s_ClassInfo));
    // The mode belongs to this behaviour, not to the AI, so it stays on when another human is
    // driven by the same instance. An AI that is no human never toggles it.
    if (human && debugAction(kActionHumanActions))
        mbHumanActions = !mbHumanActions;
    // While the mode is on, neither the registered drivers nor the hand-back action in _runHuman
    // are reached.
    if (human && mbHumanActions)
    {
        _runHumanActions(*human, stick);
        return 0;
    }
    // Registration order decides: the first driver to return true ends the step, and the rest are
    // not asked.
    for (unsigned int i = 0; i < suDrivers; ++i)
        if (sapDrivers[i](*ai, stick))
            return 0;
    if (human)
        _runHuman(*human, stick);
    return 0;
}

void B_Debug::_runHuman(CGameOidAIHuman& human, const SDebugStick& stick)
{
    using P = DebugPad;
    if (debugAction(kActionHandBack))
    {
        // Handed back, yet the rest of this run still reads the pad.
        logDebugControl(human, "back from");
        human.BehaviorDone(this);
    }
    // The chain makes one request per step and its order is the priority: with buttons 8 and 0
    // both held, the human attacks and does not back up. The stick moves it only when nothing else
    // is asked.
    if (debugAction(kActionCower))
        human.AIDesireCower();
    else if (debugAction(kActionDistraction))
        human.AIDesireDistraction(0, 10.0f);
    else if (debugAction(kActionCowerLookaround))
        human.AIDesireCowerLookaround();
    else if (P::Held(10))
        human.AIDesireMove(CGameOidAI::kMovingRunFear, stick.yaw);
    else if (P::Held(8))
        human.AIDesireRangeAttack(stick.yaw, 0.0f, 0.0f);
    else if (P::Held(9))
        human.AIDesireMeleeAttack(stick.yaw);
    else if (P::Held(2))
        human.AIDesireDodge(true, stick.yaw);
    else if (P::Held(1))
        human.AIDesireDodge(false, stick.yaw);
    else if (P::Held(0))
        human.AIDesireMove(CGameOidAI::kMovingBackup, stick.yaw);
    else if (P::Held(3))
        human.AIDesireTaunt(stick.yaw);
    else
        DebugMoveByStick(human, stick);
}

void B_Debug::_runHumanActions(CGameOidAIHuman& human, const SDebugStick& stick)
{
    using P = DebugPad;
    // Resets come before the Execute calls below, so an action starts fresh in the very step its
    // button goes down and then continues while it is held. For the wander this also makes the
    // human's current position its new home.
    if (P::Pressed(2))
        mFlee.Reset();
    if (P::Pressed(0))
        mCombat.Reset();
    if (P::Pressed(9))
        mWander.Reset(&human);
    Qorv::Vector3 at;
    human.GetProvidedPos(at);
    // A point one unit away in the stick's direction: yaw pi/2 gives +x, and a resting stick (pi)
    // gives -z.
    const Qorv::Vector3 ahead = at + Qorv::Vector3(std::sin(stick.yaw), 0.0f, std::cos(stick.yaw));
    // With several buttons held, the first match wins: flee, wander, move, then combat.
    if (P::Held(2))
        mFlee.Execute(&human, ahead);
    else if (P::Held(9))
        mWander.Execute(&human);
    else if (P::Held(3))
        mMover.Execute(&human, CGameOidAI::kMovingRun, ahead);
    else if (P::Held(0))
    {
        CLocalPlayer* player = firstLocalPlayer();
        mCombat.Execute(&human, player ? player->GetLocalAvatar() : nullptr);
    }
    else
        DebugMoveByStick(human, stick);
}

void LogDebugControl(CGameOid& ai, bool under)
{
    logDebugControl(ai, under ? "under" : "back from");
}
