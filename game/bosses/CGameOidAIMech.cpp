#include "game/bosses/CGameOidAIMech.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/CAIArchetype.h"
#include "game/ai/behaviors/B_Debug.h"
#include "game/bosses/CParamBlockAIMech.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIMech)
QORV_DEFINE_GETAS(CGameOidAIMech, CGameOidHumanoidBoss)

namespace {

CGameOidAI* makeMech()
{
    return new CGameOidAIMech();
}

// The debug pad's rows for the boss mech, tested in the order 0, 2, 3, 1, 10, 8, 9.
bool driveMech(CGameOidAI& ai, const SDebugStick& stick)
{
    auto* mech = static_cast<CGameOidAIMech*>(ai.GetAs(&CGameOidAIMech::s_ClassInfo));
    if (!mech)
        return false;
    using P = DebugPad;
    if (P::Held(0))
        mech->AIDesireMove(CGameOidAI::kMovingBackup, stick.yaw);
    else if (P::Held(2))
        mech->AIDesireTaunt(stick.yaw);
    else if (P::Held(3))
        mech->AIDesireStomp();
    else if (P::Held(1))
        mech->AIDesireRam(stick.yaw);
    else if (P::Held(10))
        mech->AIDesireKick(stick.yaw);
    else if (P::Held(8))
        mech->AIDesireRangeAttack(stick.yaw, 0.0f, 0.0f);
    else if (P::Held(9))
        mech->AIDesireMeleeAttack(stick.yaw);
    else if (DebugStickMovingSubState(stick) >= 0)
        mech->AIDesireMove(DebugStickMovingSubState(stick), stick.yaw);
    else
        mech->AIDesireIdle(stick.yaw);
    return true;
}

// The AI room makes and drives the bosses without knowing them.
[[maybe_unused]] const bool sbMechMaker = CAIArchetype::RegisterMaker(CParamBlockAIMech::s_ClassInfo, &makeMech);
[[maybe_unused]] const bool sbMechDriver = B_Debug::RegisterDriver(&driveMech);

} // namespace

CGameOidAIMech::CGameOidAIMech()
{
    SetGameOidFlags(GetGameOidFlags() | kOidFlagStopsSimulated);
    _addKind(kKindBossMech);
}

CGameOidAIMech::~CGameOidAIMech() = default;

void CGameOidAIMech::SetAIParameterBlock(const CParamBlockAI_Base* block)
{
    CGameOidHumanoidBoss::SetAIParameterBlock(block);
    mpMechParams = block ? static_cast<const CParamBlockAIMech*>(
                               const_cast<CParamBlockAI_Base*>(block)->GetAs(&CParamBlockAIMech::s_ClassInfo))
                         : nullptr;
}

uint32_t CGameOidAIMech::_onInit()
{
    const uint32_t result = CGameOidHumanoidBoss::_onInit();
    if (result != 0)
        return result;
    if (mpMechParams)
        mShield.Init(mpMechParams->mShieldParams);
    return 0;
}

void CGameOidAIMech::PreCollideUpdate(float dt)
{
    CGameOidHumanoidBoss::PreCollideUpdate(dt);
    Qorv::Quat rotation;
    GetProvidedRot(rotation);
    mShield.Update(dt, mPosition, rotation);
    if (mShield.GetStonesShown() != muStonesTold)
    {
        muStonesTold = mShield.GetStonesShown();
        Qorv::Log::Info("MechShield", "%s shows %u stones", GetName(), muStonesTold);
    }
}

void CGameOidAIMech::_takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                                 EInflictorType inflictor)
{
    if (mShield.IsActive())
    {
        mShield.TakeDamage(amount, hitPos);
        return;
    }
    CGameOidHumanoidBoss::_takeDamage(amount, action, type, hitPos, inflictor);
}

void CGameOidAIMech::_request(const char* what, int subState, float yaw)
{
    Qorv::Log::Debug("AI", "%s: asked to %s (%d, %.3f)", GetName(), what, subState, static_cast<double>(yaw));
    mpLastRequest = what;
    miLastRequestSubState = subState;
    mfLastRequestYaw = yaw;
}
