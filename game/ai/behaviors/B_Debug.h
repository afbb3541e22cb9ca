#pragma once
// Debug control: a developer drives an AI human (B_Debug) or an AI vehicle
// (B_CarDebug) by hand from the fourth pad port, to try out its states,
// animations and attacks. Both share the debug pad (console controller 7 in
// control configuration 2, bound once per run on first use) and the
// preamble of every run: view 0 shows camera 2, the debug camera looks at
// the AI from behind and above, and the first local player's avatar is
// parked 20 above the AI. Handing the AI back puts the avatar where it stood
// before it was first parked, rather than dropping it from 20 m out of its
// own camera's sight. Both run in every AI update.
//
// The pad's configuration 2: A, B, X, Y are buttons 0 to 3, R, Z and L
// buttons 8, 9 and 10; the main stick gives axes 14 (x) and 15 (y, up
// positive).
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/ai/behaviors/A_Flee.h"
#include "game/ai/behaviors/A_GenericCombatant.h"
#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/A_Wander.h"
#include "game/ai/behaviors/B_Base.h"

class CCameraDebug;
class CGameOid;
class CGameOidAI;
class CGameOidAIHuman;
class CParamBlockBehavior_Combat;
class CParamBlockBehavior_Wander;
namespace Qorv {
namespace Controls {
class Controller;
struct ButtonTranslation;
}
} // namespace Qorv

// The stick of one run: s = (axis 14, 0, axis 15) / 127, its magnitude m (at
// most 1) and its yaw (pi while m is below 0.2).
struct SDebugStick
{
    Qorv::Vector3 s;
    float m;
    float yaw;
};

class DebugPad
{
public:
    static constexpr int kConsoleController = 7;
    static constexpr unsigned int kConfiguration = 2;
    static constexpr unsigned int kCameraId = 2;
    static constexpr int kAxisX = 14;
    static constexpr int kAxisZ = 15;
    static constexpr float kParkHeight = 20.0f;

    // The preamble of a run for an AI at the point; the debug camera looks at
    // lookHeight above it. Returns this run's stick.
    static SDebugStick Preamble(const Qorv::Vector3& at, float lookHeight);
    static bool Held(int button);
    static bool Pressed(int button);
    // View 0 shows the first local player's camera again, and the parked
    // avatar stands where it stood before the run.
    static void GiveViewBack();
    static bool IsBound() { return sbInited; }
    static Qorv::Controls::Controller& GetController();
    // Unbinds the pad and drops the debug camera (the main game mode's DeInit, and tests).
    static void Reset();

private:
    static void _showDebugCamera(const Qorv::Vector3& at, float lookHeight);
    static void _parkAvatar(const Qorv::Vector3& at);

    static bool sbInited;
    static bool sbParked;                  // the avatar is parked; sParkedFrom is where it stood
    static Qorv::Vector3 sParkedFrom;
    // The table configuration 2 held before the pad took it (the core's pad table).
    static const Qorv::Controls::ButtonTranslation* spReplacedTable;
    static CCameraDebug* spCamera; // owned; registered as camera 2 while no other is
};

class B_Debug : public B_Base
{
public:
    // The debug actions read (DebugControls), and the stick magnitudes that walk and run.
    static constexpr int kActionHandBack = 17;
    static constexpr int kActionHumanActions = 46;
    static constexpr int kActionDistraction = 48;
    static constexpr int kActionCower = 49;
    static constexpr int kActionCowerLookaround = 51;
    static constexpr float kMaxChaseDistance = 200.0f;

    // The main game mode's Init and DeInit: between them the singleton is
    // there to be had (made at its first use, so that a game nobody debugs
    // makes none); Shutdown lets it go.
    static void Init();
    static void Shutdown();
    // The singleton, made on first use after Init; null outside Init and Shutdown.
    static B_Debug* Instance();
    static B_Debug* spInstance;

    B_Debug();
    ~B_Debug() override;
    B_Debug(const B_Debug&) = delete;
    B_Debug& operator=(const B_Debug&) = delete;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters&) override {}
    void Stop(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_Debug"; }
    virtual void DebugRender() {}

    bool InHumanActionsMode() const { return mbHumanActions; }

    // The tuning of the embedded actions, one set for the run.
    static CParamBlockBehavior_Combat& CombatParams();
    static CParamBlockBehavior_Wander& WanderParams();

    // Drives an AI of a class above this room (the bosses register theirs);
    // false when the AI is none of its class. Tried in registration order,
    // after the boss mech and before the plain human.
    using Driver = bool (*)(CGameOidAI& ai, const SDebugStick& stick);
    static constexpr unsigned int kMaxDrivers = 8;
    // False when the table is full.
    static bool RegisterDriver(Driver driver);

private:
    void _runHuman(CGameOidAIHuman& human, const SDebugStick& stick);
    void _runHumanActions(CGameOidAIHuman& human, const SDebugStick& stick);

    A_Flee mFlee;
    A_GenericCombatant mCombat;
    A_MoveSmart mMover;
    A_Wander mWander;
    bool mbHumanActions = false;

    static bool sbAvailable;
    static Driver sapDrivers[kMaxDrivers];
    static unsigned int suDrivers;
};

// "AI: <name> under debug control at X Y Z", or "back from".
void LogDebugControl(CGameOid& ai, bool under);

// Moving by stick: run above 0.5, walk above 0.2, else stand facing the yaw.
void DebugMoveByStick(CGameOidAIHuman& human, const SDebugStick& stick);
// The moving sub-state the stick asks for; -1 to stand.
int DebugStickMovingSubState(const SDebugStick& stick);
