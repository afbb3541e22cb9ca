#pragma once
// The boss mech's battle. Every run it mirrors what the mech is doing in a
// twelve-state machine: while the mech is free it scores the nine attacks
// (CMechAction) against its target and asks for the best, or keeps the
// mech at its desired distance; a running attack holds the machine in that
// attack's state, where the ram is aborted when it overshoots and the melee
// re-aimed. Three scripted episodes, asked for through the mech's designer
// behaviour once no attack runs, walk the mech to a connected battle area,
// to the current area's landing pad to stomp it, or play a special taunt;
// an episode runs to its end before anything else is looked at.
//
// Battle areas (CMechBattleArea) become current when the mech walks into
// their outer leash zone and none is current; when the player's alien
// respawns at an area's pad the mech is sent there and its custom
// behaviour slot is emptied, the release held back until the event's
// dispatch has returned (ReleaseDeferred).
//
// The mech is kept by handle: a behaviour outliving it finds none.
// Timers are game-timer milliseconds; the machine advances by the last
// frame's simulated time.
#include <cstdint>

#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/B_Base.h"
#include "game/bosses/behaviors/CFiniteStateMachine.h"
#include "game/bosses/behaviors/CMechAction.h"

class CGameOidAI;
class CGameOidHumanoidBoss;
class CMechBattleArea;
class CParamBlockBehavior_MechAttack;
class CPathfinder;
namespace Qorv {
class Event;
}

class B_MechAttack : public B_Base
{
public:
    enum EState : uint32_t
    {
        kStateBattling = 0,
        kStateRamAttack = 1,
        kStateKnockedDown = 2,
        kStateEMPSlam = 3,
        kStateRockThrow = 4,
        kStateRockSummon = 5,
        kStateHeal = 6,
        kStateMelee = 7,
        kStateUnused = 8,
        kStateAreaTransition = 9,
        kStateLandingZoneMDK = 10,
        kStateTaunt = 11,
        kStateCount = 12,
    };
    // The episode flags.
    enum : uint8_t
    {
        kFlagSpecialTauntStarted = 0x10,
        kFlagLandingPadAttackStarted = 0x20,
    };
    // The mech's physical states that the machine follows.
    enum : int
    {
        kPhysicalMelee = 8,
        kPhysicalRam = 12,
        kPhysicalKnockedDown = 13,
        kPhysicalEMPSlam = 14,
        kPhysicalRockThrow = 15,
        kPhysicalRockSummon = 16,
        kPhysicalHeal = 17,
        kPhysicalStomp = 18,
        kPhysicalKick = 19,
        kPhysicalAttackLandingPad = 20,
        kPhysicalTaunt = 21,
    };
    static constexpr uint32_t kBattleDelayMs = 500;
    static constexpr float kArrivalRadiusSquared = 25.0f; // 5 units
    static constexpr unsigned int kDeferredReleases = 16;
    using Machine = CFiniteStateMachine<B_MechAttack, kStateCount>;

    explicit B_MechAttack(const CParamBlockBehavior_MechAttack* block);
    ~B_MechAttack() override;
    B_MechAttack(const B_MechAttack&) = delete;
    B_MechAttack& operator=(const B_MechAttack&) = delete;

    // 0 while the mech has a target, 1 without one; the budget is not used.
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_MechAttack"; }

    // The steps for one actor, as the schedule runs them.
    void Begin(CGameOidAI* actor);
    uint32_t Step(CGameOidAI* actor);

    // Event handlers; data is the behaviour.
    static void OnOuterEnterBattleArea(Qorv::Event& event, void* data);
    static void OnOuterLeaveBattleArea(Qorv::Event& event, void* data);
    static void OnInnerEnterBattleArea(Qorv::Event& event, void* data);
    static void OnInnerLeaveBattleArea(Qorv::Event& event, void* data);
    static void OnZethDeath(Qorv::Event& event, void* data);
    static void OnZethRespawn(Qorv::Event& event, void* data);

    // Lets go of the behaviours whose release a respawn held back; the game
    // mode calls it every tick, after the AI has run, and the level flush.
    static void ReleaseDeferred();
    static unsigned int GetDeferredReleaseCount() { return suDeferredReleases; }

    const CParamBlockBehavior_MechAttack* GetBlock() const { return mpBlock; }
    const Machine& GetMachine() const { return mMachine; }
    Machine& GetMachine() { return mMachine; }
    CMechAction* GetAction(EMechAction action) const { return mapActions[action]; }
    const CPathfinder* GetPathfinder() const { return mpPathfinder; }
    CMechBattleArea* GetCurrentArea() const;
    uint8_t GetEpisodeFlags() const { return muEpisodeFlags; }
    uint32_t GetBattlingEnteredTime() const { return muBattlingEntered; }

private:
    // The machine's handlers.
    void _onBattling(float dt);
    void _onBattlingEnter();
    void _onRamAttack(float dt);
    void _onMelee(float dt);
    void _onAreaTransition(float dt);
    void _onAreaTransitionEnter();
    void _onLandingZoneMDK(float dt);
    void _onLandingZoneMDKEnter();
    void _onTaunt(float dt);
    void _onTauntEnter();

    // One scoring round against the target, else the movement rule for its kind.
    void _battle(const CMechAction::SActionContext& context, CMechFighter::EMechTarget kind);
    void _battleMovement(const CMechAction::SActionContext& context, const SMechMovementParams& window);
    void _updatePathing();
    // The mech the behaviour runs on, and the same as an AI human; null when gone.
    CMechFighter* _fighter() const;
    CGameOidHumanoidBoss* _body() const;
    void _takeMech(CGameOidAI* actor);
    void _setCurrentArea(const CMechBattleArea* area);
    float _yawTo(const CGameOid* target) const;
    // Empties the mech's custom slot, its behaviour released only by ReleaseDeferred.
    static void _emptyCustomSlotDeferred(CGameOidHumanoidBoss* body);

    const CParamBlockBehavior_MechAttack* mpBlock; // not owned
    Machine mMachine{this};
    CMechAction* mapActions[kMechActionCount] = {}; // owned
    A_MoveSmart mMover{1.0f, 1.5f};
    CPathfinder* mpPathfinder; // owned
    uint32_t muMechHandle = 0;
    uint32_t muZethHandle = 0;
    uint32_t muBattlingEntered;
    uint32_t muCurrentAreaHandle = 0;
    uint8_t muEpisodeFlags = 0;

    static B_Base* sapDeferredReleases[kDeferredReleases];
    static unsigned int suDeferredReleases;
};
