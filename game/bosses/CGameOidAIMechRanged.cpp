// The boss mech's ranged attacks: EMP slam, rock throw and eye beam.
#include "game/bosses/CGameOidAIMech.h"

bool CGameOidAIMech::_onRangedAnimEvent(char*)
{
    return false;
}

void CGameOidAIMech::OnEMPSlamEnter()
{
    mfTargetSpeed = 0.0f;
}

void CGameOidAIMech::OnEMPSlam(float)
{
    _attackStandIn();
}

void CGameOidAIMech::OnEMPSlamLeave()
{
    miEMPPhase = 0;
    _callLuaActionComplete(kMechActionEMPSlam, (muMechFlags & kMechFlagActionSucceeded) != 0);
    _setMechFlag(kMechFlagActionSucceeded, false);
}

void CGameOidAIMech::OnRockThrowEnter()
{
    mfTargetSpeed = 0.0f;
}

void CGameOidAIMech::OnRockThrow(float)
{
    _attackStandIn();
}

void CGameOidAIMech::OnRockThrowLeave()
{
    miRockThrowPhase = 0;
    muAttackTargetHandle = 0;
    _callLuaActionComplete(kMechActionRockThrow, false);
}

void CGameOidAIMech::OnEyeBeamEnter()
{
    mfTargetSpeed = 0.0f;
}

void CGameOidAIMech::OnEyeBeam(float)
{
    ChangeState(kStateIdle);
}

void CGameOidAIMech::OnEyeBeamLeave()
{
    miEyeBeamPhase = 0;
    muAttackTargetHandle = 0;
    _setMechFlag(kMechFlagStopEyeBeam, false);
    _callLuaActionComplete(kMechActionEyeBeam, false);
}
