// The boss mech's support actions: rock summon, heal, jump, landing-pad
// attack and taunt.
#include "game/bosses/CGameOidAIMech.h"

void CGameOidAIMech::DestroyLandingPadImmediate(CLandingPad* pad)
{
    if (pad)
        ++muLandingPadsDestroyed;
}

bool CGameOidAIMech::_onSupportAnimEvent(char*)
{
    return false;
}

void CGameOidAIMech::OnHealRockSummonEnter()
{
    mfTargetSpeed = 0.0f;
}

void CGameOidAIMech::OnHealRockSummon(float)
{
    ChangeState(kStateIdle);
}

void CGameOidAIMech::OnHealRockSummonLeave()
{
    miSummonStompsLeft = 0;
}

void CGameOidAIMech::OnHealEnter()
{
    mfTargetSpeed = 0.0f;
}

void CGameOidAIMech::OnHeal(float)
{
    _attackStandIn();
}

void CGameOidAIMech::OnHealLeave()
{
    _callLuaActionComplete(kMechActionHeal, false);
}

void CGameOidAIMech::OnJumpEnter()
{
    mfTargetSpeed = 0.0f;
    miJumpPhase = 0;
}

void CGameOidAIMech::OnJump(float)
{
    ChangeState(kStateIdle);
}

void CGameOidAIMech::OnJumpLeave()
{
    mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
}

void CGameOidAIMech::OnAttackLandingPadEnter()
{
    mfTargetSpeed = 0.0f;
    muLandingPadStomps = 0;
}

void CGameOidAIMech::OnAttackLandingPad(float)
{
    ChangeState(kStateIdle);
}

void CGameOidAIMech::OnMechTauntEnter()
{
    mfTargetSpeed = 0.0f;
}

void CGameOidAIMech::OnMechTaunt(float)
{
    _attackStandIn();
}

void CGameOidAIMech::OnMechTauntLeave()
{
    miTauntPhase = 0;
    mfTauntPreIdle = mfTauntPostIdle = -1.0f;
    _callLuaActionComplete(kMechActionTaunt, false);
}
