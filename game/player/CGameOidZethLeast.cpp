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

void CGameOidZeth::_manageBodySnatch(float)
{}

void CGameOidZeth::ManageEntryToOtherAvatarMode()
{}

void CGameOidZeth::SetMotionControlledUfoExit(const Qorv::Vector3&, const Qorv::Vector3&, float, int controllerIndex)
{
    Qorv::CallTrace::Record("CGameOidZeth::SetMotionControlledUfoExit", controllerIndex);
}

void CGameOidZeth::ReleaseBodySnatch()
{
    Qorv::CallTrace::Record("CGameOidZeth::ReleaseBodySnatch");
    static bool sbLogged = false;
    zethLeastNotice(sbLogged, "ReleaseBodySnatch: no body is snatched yet");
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

// The brain battle and the contests' rules, least until they come: no battle
// runs, no contest accepts a target, no body is taken.
void CGameOidZeth::HandleBrainBattle(float)
{}

bool CGameOidZeth::_brainBattleWon() const
{
    return false;
}

bool CGameOidZeth::_brainBattleLost() const
{
    return false;
}

bool CGameOidZeth::_isTransmogrifyComplete() const
{
    return false;
}

bool CGameOidZeth::_canHypnotiseTarget(CGameOidProp*) const
{
    return false;
}

bool CGameOidZeth::_canBodySnatchTarget(CGameOidProp*) const
{
    return false;
}

bool CGameOidZeth::_canPKTransmogrifyTarget(CGameOidProp*) const
{
    return false;
}

bool CGameOidZeth::_canPKExtractTarget(CGameOidProp*) const
{
    return false;
}

bool CGameOidZeth::CanBodySnatchTarget() const
{
    return mpPKTarget && _canBodySnatchTarget(mpPKTarget);
}

bool CGameOidZeth::CanHypnotiseTarget() const
{
    return mpPKTarget && _canHypnotiseTarget(mpPKTarget);
}

bool CGameOidZeth::CanPKTransmogrifyTarget() const
{
    return mpPKTarget && _canPKTransmogrifyTarget(mpPKTarget);
}

void CGameOidZeth::_bodySnatchTarget(CGameOidAIHuman*)
{
    Qorv::CallTrace::Record("CGameOidZeth::_bodySnatchTarget");
}
