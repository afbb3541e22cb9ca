// The boss mech's close attacks: stomp, kick and the ram.
#include "game/bosses/CGameOidAIMech.h"

void CGameOidAIMech::RamEnterCallback(Qorv::Event&, CGameOidAIMech*)
{
    // The ram's contacts come with the ram.
}

bool CGameOidAIMech::_onMeleeAnimEvent(char*)
{
    return false;
}

void CGameOidAIMech::OnStompEnter()
{
    mfTargetSpeed = 0.0f;
}

void CGameOidAIMech::OnStomp(float)
{
    _attackStandIn();
    _setPendingSuccess(kMechActionMeleeStomp, 1.0f);
}

void CGameOidAIMech::OnStompLeave()
{
    miStompPhase = 0;
    _callLuaActionComplete(kMechActionMeleeStomp, false);
}

void CGameOidAIMech::OnKickEnter()
{
    mfTargetSpeed = 0.0f;
}

void CGameOidAIMech::OnKick(float)
{
    _attackStandIn();
}

void CGameOidAIMech::OnKickLeave()
{
    _callLuaActionComplete(kMechActionMeleeKick, false);
}

void CGameOidAIMech::OnRamChargeEnter()
{
    mfTargetSpeed = 0.0f;
}

void CGameOidAIMech::OnRamCharge(float)
{
    ChangeState(kStateRam);
}

void CGameOidAIMech::OnRamEnter()
{
    _setMechFlag(kMechFlagActionCounts, true);
}

void CGameOidAIMech::OnRam(float)
{
    ChangeState(kStateIdle);
}

void CGameOidAIMech::OnRamLeave()
{
    _callLuaActionComplete(kMechActionRamAttack, (muMechFlags & kMechFlagActionSucceeded) != 0);
    _setMechFlag(kMechFlagActionSucceeded, false);
}

void CGameOidAIMech::OnRamStopEnter()
{
    mfTargetSpeed = 0.0f;
}

void CGameOidAIMech::OnRamStop(float)
{
    ChangeState(kStateIdle);
}

void CGameOidAIMech::OnRamSmashEnter()
{
    mfTargetSpeed = 0.0f;
}

void CGameOidAIMech::OnRamSmash(float)
{
    ChangeState(kStateIdle);
}
