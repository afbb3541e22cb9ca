// Least bodies of the on-foot alien's later behaviours: each keeps its place
// in the tick and does only what the rest of the alien needs now.
#include "game/player/CGameOidZeth.h"

#include "game/player/CParamBlockZeth.h"
#include "platform/Log.h"

namespace {

// A least body says once per run that it was reached.
void zethLeastNotice(bool& logged, const char* what)
{
    if (!logged)
        Qorv::Log::Debug("Zeth", "%s", what);
    logged = true;
}

} // namespace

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
    static bool sbLogged = false;
    zethLeastNotice(sbLogged, "ReleaseBodySnatch: no body is snatched yet");
}

// The psychokinesis menu opens and closes by its flag alone until the menu comes.
void CGameOidZeth::_beginPKMenu()
{
    if (mFlagsA.mbPKMenuOpen)
        return;
    mFlagsA.mbPKMenuOpen = true;
    Qorv::CallTrace::Record("CGameOidZeth::_beginPKMenu");
    static bool sbLogged = false;
    zethLeastNotice(sbLogged, "_beginPKMenu: the psychokinesis menu is not built yet");
}

void CGameOidZeth::_endPKMenu()
{
    Qorv::CallTrace::Record("CGameOidZeth::_endPKMenu");
    mFlagsA.mbPKMenuOpen = false;
    static bool sbLogged = false;
    zethLeastNotice(sbLogged, "_endPKMenu: the psychokinesis menu is not built yet");
}

bool CGameOidZeth::_isInBrainBattle() const
{
    static bool sbLogged = false;
    zethLeastNotice(sbLogged, "_isInBrainBattle: the brain battle is not played yet");
    return false;
}

// The four contests: none runs before the brain battle comes.
bool CGameOidZeth::_handlePKExtract(float)
{
    static bool sbLogged = false;
    zethLeastNotice(sbLogged, "_handlePKExtract: extraction is not built yet");
    return false;
}

bool CGameOidZeth::_handlePKTransmogrify(float)
{
    static bool sbLogged = false;
    zethLeastNotice(sbLogged, "_handlePKTransmogrify: transmogrification is not built yet");
    return false;
}

bool CGameOidZeth::_handlePKHypnotize(float)
{
    static bool sbLogged = false;
    zethLeastNotice(sbLogged, "_handlePKHypnotize: hypnosis is not built yet");
    return false;
}

bool CGameOidZeth::_handlePKBodySnatch(float)
{
    static bool sbLogged = false;
    zethLeastNotice(sbLogged, "_handlePKBodySnatch: the body snatch is not built yet");
    return false;
}
