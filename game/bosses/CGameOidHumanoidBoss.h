#pragma once
// The bosses that walk on two legs: AI humans that never ragdoll, strike
// through a stun zone placed in front of them at their melee animation's
// "MELEEHIT" event, loop an ambient sound that swaps for a water sound while
// they wade, and know when they stand in a boss free zone. The AI archetype
// makes the subclass its block asks for; a boss given a block of another kind
// (a script may hand one over) keeps the human's behaviour and skips its own
// zone and sounds.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/ai/human/CGameOidAIHuman.h"

class CParamBlockHumanoidBoss;
class CPathfinder;
class CSound;

class CGameOidHumanoidBoss : public CGameOidAIHuman
{
public:
    enum : uint8_t
    {
        kBossFlagInFreeZone = 0x80,
    };

    CGameOidHumanoidBoss();
    QORV_RUNTIME_CLASS(CGameOidHumanoidBoss)
    ~CGameOidHumanoidBoss() override;

    // The human's, then the block kept as a boss block (null for another kind)
    // with its taunt delays.
    void SetAIParameterBlock(const CParamBlockAI_Base* block) override;
    const CParamBlockHumanoidBoss* GetBossParams() const { return mpBossParams; }

    // The free-zone flag, set by a zone's enter and cleared by any zone's leave.
    void EnterBossFreeZone(const Qorv::Vector3& point);
    void LeaveBossFreeZone();
    bool IsInBossFreeZone() const { return (muBossFlags & kBossFlagInFreeZone) != 0; }
    const Qorv::Vector3& GetFreeZonePoint() const { return mFreeZonePoint; }
    uint8_t GetBossFlags() const { return muBossFlags; }

    // The shortest and longest wait between taunts, seconds: from the block,
    // or from a script.
    void SetTauntDelays(float minimum, float maximum);
    float GetMinTauntDelay() const { return mfMinTauntDelay; }
    float GetMaxTauntDelay() const { return mfMaxTauntDelay; }

    CSound* GetAmbientSound() const { return mpAmbientSound; }
    CSound* GetWaterSound() const { return mpWaterSound; }

    // The melee hit on "MELEEHIT"; other events go to the human.
    void HandleAnimNotificationEvent(char* eventId) override;
    void PreCollideUpdate(float dt) override;

    // A walking boss jumps between two consecutive jump waypoints: when the
    // path follower has just reported a special action and its new current
    // waypoint asks for one too, that waypoint is the landing point.
    static bool GetJumpLanding(const CPathfinder& path, bool specialAction, Qorv::Vector3& landing);

    // The interned "MELEEHIT", looked up at each initialisation.
    static char* smaeId_MELEE;

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    void _onLeaveState() override;
    void _onEnterState() override;
    void _manageState(float dt) override;
    bool _canChangeVisualForUnlockable() const override { return false; }
    void _onEnterWater() override;
    void _onLeaveWater() override;
    bool _ragDollIsAllowed() const override { return false; }

    // The boss does not lunge, and its melee sound plays once.
    void OnMeleeEnter();
    // Only times the melee out: the hit comes from the animation event.
    void OnMelee(float dt);

    using BossTransition = void (CGameOidHumanoidBoss::*)();
    using BossTick = void (CGameOidHumanoidBoss::*)(float);
    static const BossTick sHumanoidBossStateHandlers[kHumanStateCount];
    static const BossTransition sHumanoidBossEnteringStateHandlers[kHumanStateCount];
    static const BossTransition sHumanoidBossLeavingStateHandlers[kHumanStateCount];

    const CParamBlockHumanoidBoss* mpBossParams = nullptr;
    Qorv::Vector3 mFreeZonePoint{0.0f, 0.0f, 0.0f};
    float mfMinTauntDelay = 0.0f;
    float mfMaxTauntDelay = 0.0f;
    CSound* mpAmbientSound = nullptr; // owned
    CSound* mpWaterSound = nullptr;   // owned
    uint8_t muBossFlags = 0;

private:
    void _destroySounds();
};
