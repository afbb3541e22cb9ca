// Least bodies of the on-foot alien's later behaviours: each keeps its place
// in the tick and does only what the rest of the alien needs now.
#include "game/player/CGameOidZeth.h"

#include "game/player/CParamBlockZeth.h"

void CGameOidZeth::_managePK(float)
{}

void CGameOidZeth::_manageBodySnatch(float)
{}

void CGameOidZeth::ManageEntryToOtherAvatarMode()
{}

void CGameOidZeth::_clearZethSelectMode()
{
    mFlagsA.mbWeaponSelectOpen = false;
    mFlagsA.mbPKMenuOpen = false;
}

void CGameOidZeth::_setupPKEffect()
{}

void CGameOidZeth::SetMotionControlledUfoExit(const Qorv::Vector3&, const Qorv::Vector3&, float, int controllerIndex)
{
    Qorv::CallTrace::Record("CGameOidZeth::SetMotionControlledUfoExit", controllerIndex);
}

void CGameOidZeth::ReleaseBodySnatch()
{
    Qorv::CallTrace::Record("CGameOidZeth::ReleaseBodySnatch");
}

void CGameOidZeth::ClearPKMode(bool immediate)
{
    Qorv::CallTrace::Record("CGameOidZeth::ClearPKMode", immediate ? 1 : 0);
    mFlagsB.mbPKMode = false;
    mFlagsB.mbPKCarrying = false;
    mFlagsB.mbBodySnatchTransition = false;
    miPKAbility = kPKAbilityNone;
}
