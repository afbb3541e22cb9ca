#pragma once
// The AI human: a prop tagged 'AIHU' with the AI actor's part, made by an AI
// archetype (CAIArchetype) from its prop block and figure. For now it only
// stands where it is placed, as any idle prop does, and answers what the
// alien's powers ask of it: its brain (hypnosis, extraction, the brain battle
// it may win) and the body snatch, which takes its figure over while it lies
// disabled and gives it back with the alien's damage or death. Also the zombie
// set-up that the world parameter block hands over at link, kept for all humans.
#include "engine/core/system/CallTrace.h"
#include "game/ai/CGameOidAI.h"

class CAnimObject;
class CAnimObjectArchetype;
class CGameOidAvatar;
class CGameOidZeth;
class CMeshArchetype;
class CParamBlockAI_Base;
class CParamBlockBehavior;
class CParamBlockHumanSounds;
class CParamBlockProp;
class CParamBlockStunAndDamage;
class CProjectileDeepProbe;
namespace Qorv {
struct Vector3;
}

class CGameOidAIHuman : public CGameOidAI
{
public:
    static constexpr float kBrainHealth = 100.0f;
    static constexpr float kBodySnatchDecayRate = 1.0f; // health per second, before the alien's ratio
    static constexpr float kIdleAmbientDelay = 5.0f;    // seconds

    CGameOidAIHuman();
    QORV_RUNTIME_CLASS(CGameOidAIHuman)

    // Stands where it is.
    void AIDesireIdle() { SetTargetSpeed(0.0f); }

    // ---- moving for the travel, follow, guard and timed-move behaviours ----
    // Runs off for 0.6 s along the way from the point to the human, turned by
    // up to a radian either way (a timed move as its custom behaviour).
    void MoveAwayFrom(const Qorv::Vector3& point);
    // Least requests until the human's states come: they keep the wanted
    // yaw, speed and moving sub-state and say so in the call trace.
    void AIDesireIdle(float yaw)
    {
        SetTargetYaw(yaw);
        SetTargetSpeed(0.0f);
        Qorv::CallTrace::Record("CGameOidAIHuman::AIDesireIdle");
    }
    void AIDesireIdleAltAnim(float yaw)
    {
        SetTargetYaw(yaw);
        SetTargetSpeed(0.0f);
        Qorv::CallTrace::Record("CGameOidAIHuman::AIDesireIdleAltAnim");
    }
    void AIDesireMove(int subState, float yaw)
    {
        SetTargetYaw(yaw);
        SetMovingSubState(subState);
        Qorv::CallTrace::Record("CGameOidAIHuman::AIDesireMove", subState);
    }
    void AIDesireSpecialAnim(float seconds, bool timed)
    {
        SetTargetSpeed(0.0f);
        Qorv::CallTrace::Record("CGameOidAIHuman::AIDesireSpecialAnim", static_cast<int>(seconds * 1000.0f), timed);
    }

    // The size of the alien's collision sphere while it wears this human, as
    // a factor; humans are the alien's size until they differ.
    float GetSphereScaleForBodySnatching() const { return 1.0f; }
    // The head's bone id ("Head Bone Node Id"); none (-1) until humans read their archetype.
    int GetHeadBoneTag() const { return miHeadBoneTag; }
    // Picks the female voice and footsteps; male until the human's data says.
    bool IsFemale() const { return mbFemale; }
    bool IsDisintegrating() const { return mbDisintegrating; }
    // Seconds until the next ambient idle.
    float CalcIdleAmbientAnimDelay() const { return kIdleAmbientDelay; }

    // ---- brain and mind ----
    bool HasBrainBeenExtracted() const { return mbBrainExtracted; }
    float GetBrainHealth() const { return mfBrainHealth; }
    float GetMaxBrainHealth() const { return mfMaxBrainHealth; }
    // Alive, allowed, not shrunk.
    bool IsHypnotizable() const;
    bool IsHypnotized() const { return miHypnosisLevel >= 0; }
    int GetHypnosisLevel() const { return miHypnosisLevel; } // -1 not hypnotised
    // Hypnotised at the alien's power level (logged).
    void Hypnotize(int level);
    // Dead, its brain still in, not immune and not shrunk.
    bool IsBrainExtractable() const;
    // Only a dead human's brain comes out, once; the alien passes no avatar.
    void ExtractBrain(CGameOidAvatar* avatar);
    // The human threw the alien out of its mind (traced).
    void WonBrainBattle() { Qorv::CallTrace::Record("CGameOidAIHuman::WonBrainBattle"); }

    // ---- body snatch ----
    // Allowed, nobody wears it already, alive, not shrunk and not fading out.
    bool IsBodySnatchable() const;
    // Its reaction to the coming takeover, and its end when the takeover failed (traced).
    void BodySnatchAttempt() { Qorv::CallTrace::Record("CGameOidAIHuman::BodySnatchAttempt"); }
    void BodySnatchGiveUp() { Qorv::CallTrace::Record("CGameOidAIHuman::BodySnatchGiveUp"); }
    float GetBodySnatchHealthDecayRate() const { return mfBodySnatchDecayRate; }
    // The alien takes the figure over: the human keeps it aside (its animated
    // object is null while worn) and is disabled.
    void BodySnatch(CGameOidZeth* avatar);
    // Back at the position and yaw, enabled, with the figure; brought down to
    // health by body-snatch exit damage, or dead by the inflictor when health
    // is 0 or less.
    void BodySnatchRelease(float health, const Qorv::Vector3& pos, float yaw, EInflictorType inflictor);
    CGameOidZeth* GetBodySnatcher() const { return mpSnatcher; }
    // Who the body's death is laid to at the release; -1 none.
    EInflictorType GetPendingKillInflictor() const { return mePendingKillInflictor; }

    // Every human's per-tick work that is not its own update (only traced for now).
    static void GlobalUpdate(float dt);
    static void SetZombieAttackBehavior(CParamBlockBehavior* behavior) { spZombieAttackBehavior = behavior; }
    static void SetZombiePropParams(const CParamBlockProp* params) { spZombiePropParams = params; }
    static void SetZombieAIParams(const CParamBlockAI_Base* maleAI, const CParamBlockAI_Base* femaleAI,
                                  const CParamBlockHumanSounds* maleSounds, const CParamBlockHumanSounds* femaleSounds);
    // A null female takes the male one.
    static void SetZombieAnimObjects(const CAnimObjectArchetype* male, const CAnimObjectArchetype* female);
    static void SetZombieExplodeStunAndDamage(const CParamBlockStunAndDamage* params) { spZombieExplode = params; }
    static void SetBodysnatchAlertMeshArchetype(const CMeshArchetype* mesh) { spBodysnatchAlertMesh = mesh; }

    static CParamBlockBehavior* spZombieAttackBehavior;
    static const CParamBlockProp* spZombiePropParams;
    static const CParamBlockAI_Base* spZombieAIParams[2]; // male, female
    static const CParamBlockHumanSounds* spZombieSounds[2];
    static const CAnimObjectArchetype* spZombieAnimObjects[2];
    static const CParamBlockStunAndDamage* spZombieExplode;
    static const CMeshArchetype* spBodysnatchAlertMesh;

    // What the human's tuning will set; open to the tests until it comes.
    int miHeadBoneTag = -1;
    bool mbFemale = false;
    bool mbDisintegrating = false;
    bool mbBrainExtracted = false;
    float mfBrainHealth = kBrainHealth;
    float mfMaxBrainHealth = kBrainHealth;
    bool mbAllowHypnotize = true;
    bool mbAllowBodysnatch = true;
    bool mbImmuneToBrainDamage = false;
    float mfBodySnatchDecayRate = kBodySnatchDecayRate;

private:
    int miHypnosisLevel = -1;
    CGameOidZeth* mpSnatcher = nullptr;
    CAnimObject* mpKeptAnimOb = nullptr; // its figure while the alien wears it
    EInflictorType mePendingKillInflictor = kInflictorNone;

    // ---- the alien's weapons: deep probe and zombie gun ----
public:
    static constexpr float kBrainDrainRate = 20.0f; // brain per second, before the probe's multiplier

    // Alive, its brain still in, not immune, not shrunk and no probe in it yet.
    bool CanDeepProbe() const;
    // Alive, not a zombie already, not shrunk and not worn by the alien.
    bool CanZombify() const;
    // Becomes a zombie with the zombie gun block's health (logged).
    void TransformToZombie(bool byGun);
    // The probe stuck in it (which points back), or null.
    void SetDeepProbe(CProjectileDeepProbe* probe) { mpDeepProbe = probe; }
    CProjectileDeepProbe* GetDeepProbe() const { return mpDeepProbe; }
    // Drains the brain while a probe is in it; the brain comes out at 0.
    void UpdateBrainDrain(float dt);
    // Seconds the drain still needs at the probe's rate; 0 when it cannot drain.
    float GetRemainingDrainTime() const;

    void PreCollideUpdate(float dt) override;
    // A probe still in the human flies home unseen.
    ~CGameOidAIHuman() override;

protected:
    void _despawn() override;
    const char* _getAIName() const override { return GetName(); }
    // Until the human has states of its own it stands as any idle prop does.
    EMotionScheme _getMotionSchemeForState(int state) const override
    {
        return state < kStateCount ? CGameOidProp::_getMotionSchemeForState(state)
                                   : CGameOidAI::_getMotionSchemeForState(state);
    }

private:
    void _releaseDeepProbe();

    CProjectileDeepProbe* mpDeepProbe = nullptr;
};
