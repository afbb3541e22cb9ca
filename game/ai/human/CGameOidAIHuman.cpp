#include "game/ai/human/CGameOidAIHuman.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIHuman)

CParamBlockBehavior* CGameOidAIHuman::spZombieAttackBehavior = nullptr;
const CParamBlockProp* CGameOidAIHuman::spZombiePropParams = nullptr;
const CParamBlockAI_Base* CGameOidAIHuman::spZombieAIParams[2] = {};
const CParamBlockHumanSounds* CGameOidAIHuman::spZombieSounds[2] = {};
const CAnimObjectArchetype* CGameOidAIHuman::spZombieAnimObjects[2] = {};
const CParamBlockStunAndDamage* CGameOidAIHuman::spZombieExplode = nullptr;
const CMeshArchetype* CGameOidAIHuman::spBodysnatchAlertMesh = nullptr;

CGameOidAIHuman::CGameOidAIHuman()
{
    SetGameOidType(kTagAIHuman);
}

void* CGameOidAIHuman::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    return CGameOidAI::GetAs(classInfo);
}

// ---- brain and mind ----

bool CGameOidAIHuman::IsHypnotizable() const
{
    return mbAllowHypnotize && !IsDead() && !IsShrunk();
}

void CGameOidAIHuman::Hypnotize(int level)
{
    miHypnosisLevel = level < 0 ? 0 : level;
    Qorv::Log::Info("AIHuman", "%s hypnotised, level %d", GetName(), miHypnosisLevel);
}

bool CGameOidAIHuman::IsBrainExtractable() const
{
    return !mbImmuneToBrainDamage && IsDead() && !mbBrainExtracted && !IsShrunk();
}

void CGameOidAIHuman::ExtractBrain(CGameOidAvatar*)
{
    if (!IsDead() || mbBrainExtracted)
        return;
    mbBrainExtracted = true;
    Qorv::CallTrace::Record("CGameOidAIHuman::ExtractBrain");
}

// ---- body snatch ----

bool CGameOidAIHuman::IsBodySnatchable() const
{
    return mbAllowBodysnatch && !mpSnatcher && !IsDead() && !IsShrunk() && !IsFadingOut();
}

void CGameOidAIHuman::BodySnatch(CGameOidZeth* avatar)
{
    Qorv::CallTrace::Record("CGameOidAIHuman::BodySnatch");
    // Set aside before the disable, which would hide the figure the alien now wears.
    if (mpMesh)
    {
        mpKeptAnimOb = mpMesh;
        mpMesh = nullptr;
    }
    AutoDisable();
    Disable();
    mpSnatcher = avatar;
}

void CGameOidAIHuman::BodySnatchRelease(float health, const Qorv::Vector3& pos, float yaw, EInflictorType inflictor)
{
    Qorv::CallTrace::Record("CGameOidAIHuman::BodySnatchRelease", static_cast<int>(inflictor));
    mpSnatcher = nullptr;
    if (mpKeptAnimOb)
    {
        mpMesh = mpKeptAnimOb;
        mpKeptAnimOb = nullptr;
    }
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, yaw);
    InitializePosition(pos, rot);
    mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    AutoEnable();
    Enable();
    if (health <= 0.0f)
    {
        // The body died worn: it falls to whoever the alien's death is laid to.
        mePendingKillInflictor = inflictor;
        meLastDamageAction = kDamageActionPlain;
        meLastDamageType = kDamageBodySnatchExit;
        Die(inflictor);
    }
    else if (GetHealth() > health)
    {
        TakeDamage(GetHealth() - health, kDamageActionPlain, kDamageBodySnatchExit, mPosition, inflictor);
    }
}

// ---- all humans ----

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
