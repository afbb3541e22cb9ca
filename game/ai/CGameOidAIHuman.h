#pragma once
// The AI human. For now only the zombie set-up that the world parameter block
// hands over at link, kept for all humans, and its class identity: AI humans
// answer GetAs for it with their own instance.
#include "framework/object/CRuntimeTypeInfo.h"

class CAnimObjectArchetype;
class CMeshArchetype;
class CParamBlockAI_Base;
class CParamBlockBehavior;
class CParamBlockHumanSounds;
class CParamBlockProp;
class CParamBlockStunAndDamage;
namespace Qorv {
struct Vector3;
}

class CGameOidAIHuman
{
public:
    static inline CRuntimeTypeInfo s_ClassInfo{"CGameOidAIHuman"};

    // The size of the alien's collision sphere while it wears this human, as
    // a factor; humans are the alien's size until they differ.
    float GetSphereScaleForBodySnatching() const { return 1.0f; }
    // The head's bone id ("Head Bone Node Id"); none (-1) until humans read their archetype.
    int GetHeadBoneTag() const { return miHeadBoneTag; }
    int miHeadBoneTag = -1;
    // Picks the female voice and footsteps; male until the human's data says.
    bool IsFemale() const { return mbFemale; }
    bool mbFemale = false;
    // The brain: extracted or not, and its health against its maximum; a
    // human keeps a whole brain until brains come.
    bool HasBrainBeenExtracted() const { return mbBrainExtracted; }
    float GetBrainHealth() const { return mfBrainHealth; }
    float GetMaxBrainHealth() const { return mfMaxBrainHealth; }
    bool mbBrainExtracted = false;
    float mfBrainHealth = 1.0f;
    float mfMaxBrainHealth = 1.0f;

    // Every human's per-tick work that is not its own update (only traced for now).
    static void GlobalUpdate(float dt);
    // Frightens the humans around a point at once (traced with the fear and the
    // distance multiplier, in hundredths, until the humans come).
    static void InstantaneousScaryObject(const Qorv::Vector3& pos, float fear, bool, void*, float distMult, bool);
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
};
