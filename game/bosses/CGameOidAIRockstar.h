#pragma once
// The rock-star boss: a walking boss with a guitar and burning eyes. Eight
// states of its own follow the walking boss's 27: it stares its target down
// with the eye beam (Gaze, the only one of them a request may cut short),
// plays itself back to health (Regen, then Regen2 with the final heal), bashes
// with the guitar (a mega bash breaks it at the blow), plays a solo whose
// build-up ends in a shock wave (GuitarAttack, GuitarAttack2), and takes the
// guitar out before each guitar move (GuitarTakeOut, which then enters the
// queued state) and puts it away after it (GuitarPutAway). Its behaviour,
// B_RockstarAttack, asks only through the AIDesire* requests below.
//
// Damage in Regen ends the regeneration at once (no final heal); in Regen2 it
// does not. A boss handed a block of another kind keeps the walking boss's
// behaviour: no beam, guitar or sounds of its own.
//
// Time stamps are game-timer milliseconds compared by unsigned difference.
#include <cstdint>
#include <memory>

#include "engine/core/math/Vector3.h"
#include "game/bosses/CGameOidHumanoidBoss.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"

class CParamBlockAIRockstar;
class CParamBlockWeapon;
class CSound;
class CVisual;
namespace Qorv {
class AnimTree;
}

class CGameOidAIRockstar : public CGameOidHumanoidBoss
{
public:
    enum ERockstarState : int32_t
    {
        kStateGaze = 27,
        kStateRegen = 28,
        kStateRegen2 = 29,
        kStateBash = 30,
        kStateGuitarAttack = 31,
        kStateGuitarAttack2 = 32,
        kStateGuitarTakeOut = 33,
        kStateGuitarPutAway = 34,
        kRockstarStateCount = 35,
    };
    enum : uint8_t
    {
        kRockFlagGuitarInHand = 0x40,
        kRockFlagMegaBash = 0x80,
    };
    static constexpr float kAnimBlend = 0.2f;

    CGameOidAIRockstar();
    QORV_RUNTIME_CLASS(CGameOidAIRockstar)
    ~CGameOidAIRockstar() override;

    // The humanoid boss's, then the block kept as a rock-star block (null for another kind).
    void SetAIParameterBlock(const CParamBlockAI_Base* block) override;
    const CParamBlockAIRockstar* GetRockstarParams() const { return mpRockstarParams; }

    // Replaces the gaze's beam; false (and no beam) for a block that is no
    // heat-beam block or will not initialise one.
    bool InitHeatBeam(const CParamBlockWeapon* block);
    CWeaponHeatBeamEyes* GetHeatBeam() const { return mpHeatBeam.get(); }

    // ---- requests ----
    // Keeps the gaze's target always; enters Gaze when the state may change.
    void AIDesireGaze(float yaw, float pitch);
    // Regen, or first the take-out with Regen queued when the guitar is not in hand.
    void AIDesireRegen();
    // Only with a guitar: a bash (mega when asked), taking the guitar out first when needed.
    void AIDesireBash(bool mega);
    // Like AIDesireRegen with GuitarAttack.
    void AIDesireGuitarAttack();
    // The human's answer, and also true in Gaze.
    bool CanDesireChangeState() override;

    // ---- queries ----
    // The guitar exists (in hand or not) until a mega bash breaks it.
    bool HasGuitar() const { return mpGuitar != nullptr; }
    bool IsGuitarInHand() const { return (muRockFlags & kRockFlagGuitarInHand) != 0; }
    bool IsMegaBash() const { return (muRockFlags & kRockFlagMegaBash) != 0; }
    CVisual* GetGuitar() const { return mpGuitar; }
    // The position raised by "Eye Height".
    void GetEyePosition(Qorv::Vector3& out) const;
    float GetGazeYaw() const { return mfGazeYaw; }
    float GetGazePitch() const { return mfGazePitch; }
    float GetGazeTargetYaw() const { return mfGazeTargetYaw; }
    float GetGazeTargetPitch() const { return mfGazeTargetPitch; }
    int GetQueuedState() const { return miQueuedState; }
    uint32_t GetRegenTime() const { return muRegenTime; }
    CSound* GetRegenSound() const { return mpRegenSound; }
    CSound* GetGuitarAttackSound() const { return mpGuitarAttackSound; }
    // The name of a state for log lines ("Gaze", ...); null for the walking boss's.
    static const char* GetRockstarStateName(int state);

    // The bash blow at "BASHHIT"; the walking boss's events first.
    void HandleAnimNotificationEvent(char* eventId) override;
    // The figure's pre-compose hook: turns the beam's bone by the gaze.
    static void PreComposeUpdateCB(Qorv::AnimTree* tree, void* rockstar);

    // The interned "BASHHIT", looked up at each initialisation.
    static char* smaeId_BASH;

protected:
    uint32_t _onInit() override;
    // In Regen the guitar is put away first: the regeneration ends unfinished.
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;
    void _onLeaveState() override;
    void _onEnterState() override;
    void _manageState(float dt) override;
    void _takeOutGuitarAndQueueState(int state);
    void _updateHeadAnim(Qorv::AnimTree* tree);

    void OnGazeEnter();
    void OnGaze(float dt);
    void OnGazeLeave();
    void OnRegenEnter();
    void OnRegen(float dt);
    void OnRegenLeave();
    void OnRegen2Enter();
    void OnRegen2(float dt);
    void OnRegen2Leave() {}
    void OnBashEnter();
    void OnBash(float dt);
    void OnBashLeave() {}
    void OnGuitarAttackEnter();
    void OnGuitarAttack(float dt);
    void OnGuitarAttackLeave();
    void OnGuitarAttack2Enter();
    void OnGuitarAttack2(float dt);
    void OnGuitarAttack2Leave() {}
    void OnGuitarTakeOutEnter();
    void OnGuitarTakeOut(float dt);
    void OnGuitarTakeOutLeave();
    void OnGuitarPutAwayEnter();
    void OnGuitarPutAway(float dt);
    void OnGuitarPutAwayLeave();

    // The rock star's eight states, from Gaze (27) on; the walking boss's tables serve the rest.
    static constexpr int kOwnStates = kRockstarStateCount - kHumanStateCount;
    using RockTransition = void (CGameOidAIRockstar::*)();
    using RockTick = void (CGameOidAIRockstar::*)(float);
    static const RockTick sRockstarStateHandlers[kOwnStates];
    static const RockTransition sRockstarEnteringStateHandlers[kOwnStates];
    static const RockTransition sRockstarLeavingStateHandlers[kOwnStates];

private:
    void _destroyParts();
    void _initGuitar();
    // An animation of the rock star's, the melee lunge stopped first.
    void _playAnim(const char* name);
    void _addZone(const Qorv::Vector3& at, const class CParamBlockStunAndDamage* block);

    std::unique_ptr<CWeaponHeatBeamEyes> mpHeatBeam;
    const CParamBlockAIRockstar* mpRockstarParams = nullptr;
    uint32_t muRegenStart = 0;
    uint32_t muRegenTime = 0;
    uint32_t muGuitarAttackStart = 0;
    uint32_t muGuitarAttackTime = 0;
    CVisual* mpGuitar = nullptr;            // owned
    CSound* mpRegenSound = nullptr;         // owned
    CSound* mpGuitarAttackSound = nullptr;  // owned
    float mfGazeTargetYaw = 0.0f;
    float mfGazeTargetPitch = 0.0f;
    float mfGazeYaw = 0.0f;
    float mfGazePitch = 0.0f;
    int32_t miQueuedState = 0;
    uint8_t muRockFlags = 0;
};
