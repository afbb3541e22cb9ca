#include "game/ai/CGameOidAIHuman.h"

#include "engine/core/system/CallTrace.h"

CParamBlockBehavior* CGameOidAIHuman::spZombieAttackBehavior = nullptr;
const CParamBlockProp* CGameOidAIHuman::spZombiePropParams = nullptr;
const CParamBlockAI_Base* CGameOidAIHuman::spZombieAIParams[2] = {};
const CParamBlockHumanSounds* CGameOidAIHuman::spZombieSounds[2] = {};
const CAnimObjectArchetype* CGameOidAIHuman::spZombieAnimObjects[2] = {};
const CParamBlockStunAndDamage* CGameOidAIHuman::spZombieExplode = nullptr;
const CMeshArchetype* CGameOidAIHuman::spBodysnatchAlertMesh = nullptr;

void CGameOidAIHuman::SetZombieAIParams(const CParamBlockAI_Base* maleAI, const CParamBlockAI_Base* femaleAI,
                                        const CParamBlockHumanSounds* maleSounds,
                                        const CParamBlockHumanSounds* femaleSounds)
{
    spZombieAIParams[0] = maleAI;
    spZombieAIParams[1] = femaleAI;
    spZombieSounds[0] = maleSounds;
    spZombieSounds[1] = femaleSounds;
}

void CGameOidAIHuman::SetZombieAnimObjects(const CAnimObjectArchetype* male, const CAnimObjectArchetype* female)
{
    spZombieAnimObjects[0] = male;
    spZombieAnimObjects[1] = female ? female : male;
}

void CGameOidAIHuman::GlobalUpdate(float)
{
    Qorv::CallTrace::Record("CGameOidAIHuman::GlobalUpdate");
}

void CGameOidAIHuman::InstantaneousScaryObject(const Qorv::Vector3&, float fear, bool, void*, float distMult, bool)
{
    Qorv::CallTrace::Record("CGameOidAIHuman::InstantaneousScaryObject", static_cast<int>(fear * 100.0f),
                            static_cast<int>(distMult * 100.0f));
}
