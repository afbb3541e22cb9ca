// Least bodies of the on-foot alien's later behaviours: each keeps its place
// in the tick and does only what the rest of the alien needs now.
#include "game/player/CGameOidZeth.h"

#include "game/player/CParamBlockZeth.h"

void CGameOidZeth::_managePK(float)
{}

// A knocked-down alien lies while its stun time runs down on the ground, then
// gets up, invulnerable, and takes its weapons, jetpack and psychokinesis back.
void CGameOidZeth::_manageStunned(float dt)
{
    if (!mFlagsB.mbKnockedDown)
        return;
    if (!_groundStateIsAirborne())
        mfStunTimeLeft -= dt;
    if (mfStunTimeLeft > 0.0f)
        return;
    if (mFlagsB.mbStunned || mFlagsB.mbFellFromHeight)
    {
        mFlagsB.mbStunned = false;
        mFlagsB.mbBumped = false;
        mFlagsB.mbFellFromHeight = false;
        mFlagsB.mbGettingUp = true;
        mKnockdownInvulnerableTimer.Start();
        mfStunTimeLeft = mpParams ? mpParams->mfStunGetUpTime : 0.0f;
    }
    else if (mFlagsB.mbGettingUp)
    {
        mFlagsB.mbGettingUp = false;
        mFlagsB.mbKnockedDown = false;
        mFlagsB.mbKnockdownForward = false;
        if (!mFlagsB.mbInBodySnatch)
        {
            EnableWeapons(true);
            EnableJetpack(true);
        }
        EnablePK(true);
    }
}

void CGameOidZeth::_onDeath(float)
{}

void CGameOidZeth::_checkForWaterDeath()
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

void CGameOidZeth::Die(EInflictorType inflictor)
{
    CGameOidLocalAvatar::Die(inflictor);
}

void CGameOidZeth::_takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                               EInflictorType inflictor)
{
    CGameOidLocalAvatar::_takeDamage(amount, action, type, hitPos, inflictor);
}

void CGameOidZeth::ResetAvatar()
{
    CGameOidLocalAvatar::ResetAvatar();
    mFlagsA.mbDiedInWater = false;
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
