#pragma once
// The boss mech's nine attacks as the battle behaviour sees them: each
// scores itself for the mech's target and asks the mech for itself. A score
// of 0 means unavailable (cooling down, disabled, wrong kind of target, out
// of its window, or a stunned target it must not be used on); an available
// attack scores 1 when its probability roll comes up and 0.5 otherwise. The
// ram right after a hit by the player mech's heat beam and a heal within
// reach of the summoned rock score above every roll.
//
// Times are game-timer milliseconds compared by unsigned difference; a new
// attack's last start lies half the timer's range in the past.
#include <cstdint>

#include "game/bosses/CMechFighter.h"

class B_MechAttack;
class CGameOid;
class CGameOidHumanoidBoss;
struct SBossActionParams;

class CMechAction
{
public:
    // Built for each choice.
    struct SActionContext
    {
        CMechFighter* mpMech = nullptr;
        CGameOidHumanoidBoss* mpMechBody = nullptr; // the same mech as an AI human
        CGameOid* mpTarget = nullptr;
        float mfDistanceSquared = 0.0f;
        uint32_t muTargetKind = 0; // one of the SBossActionParams target bits
        B_MechAttack* mpBehavior = nullptr;
    };

    explicit CMechAction(const SBossActionParams* params);
    virtual ~CMechAction() = default;
    CMechAction(const CMechAction&) = delete;
    CMechAction& operator=(const CMechAction&) = delete;

    virtual float GetActionHeuristic(const SActionContext& context);
    // Asks the mech for the attack and stamps the start, taken or not.
    virtual void DesireAction(const SActionContext& context) = 0;

    // The cooldown has run out since the last start.
    bool HasCooledDown() const;
    const SBossActionParams* GetParams() const { return mpParams; }
    uint32_t GetLastStart() const { return muLastStart; }
    uint32_t GetCooldown() const { return muCooldown; }

protected:
    void _stampStart();
    static float _yawToTarget(const SActionContext& context);

    const SBossActionParams* mpParams; // not owned
    uint32_t muLastStart;
    uint32_t muCooldown;
};

class CMechActionRamAttack : public CMechAction
{
public:
    using CMechAction::CMechAction;
    // Above every roll within a second of a heat-beam hit.
    float GetActionHeuristic(const SActionContext& context) override;
    void DesireAction(const SActionContext& context) override;
};

class CMechActionRockThrow : public CMechAction
{
public:
    using CMechAction::CMechAction;
    void DesireAction(const SActionContext& context) override;
};

class CMechActionEMPSlam : public CMechAction
{
public:
    using CMechAction::CMechAction;
    void DesireAction(const SActionContext& context) override;
};

class CMechActionMeleeStandard : public CMechAction
{
public:
    using CMechAction::CMechAction;
    void DesireAction(const SActionContext& context) override;
};

class CMechActionMeleeKick : public CMechAction
{
public:
    using CMechAction::CMechAction;
    void DesireAction(const SActionContext& context) override;
};

class CMechActionMeleeStomp : public CMechAction
{
public:
    using CMechAction::CMechAction;
    void DesireAction(const SActionContext& context) override;
};

class CMechActionHeal : public CMechAction
{
public:
    using CMechAction::CMechAction;
    // 2.1 within reach of the rock, whatever the rest says; a stunned target doubles the rest.
    float GetActionHeuristic(const SActionContext& context) override;
    // The heal within reach of the rock, else the rock's summoning.
    void DesireAction(const SActionContext& context) override;
};

class CMechActionTaunt : public CMechAction
{
public:
    using CMechAction::CMechAction;
    void DesireAction(const SActionContext& context) override;
};

class CMechActionEyeBeam : public CMechAction
{
public:
    using CMechAction::CMechAction;
    void DesireAction(const SActionContext& context) override;
};
