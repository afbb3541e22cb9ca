// Least bodies of the on-foot alien's later behaviours: each keeps its place
// in the tick and does only what the rest of the alien needs now.
#include "game/player/CGameOidZeth.h"

#include "game/missions/CResearchMenu.h"
#include "game/missions/CStarmap.h"
#include "game/player/CLocalPlayer.h"
#include "game/player/CParamBlockZeth.h"
#include "game/player/CZethUFOEntryMenu.h"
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

// Until the weapon selector and the psychokinesis menu come, the select
// update serves the saucer-entry menu and what it opens.
void CGameOidZeth::WeaponSelectUpdate(float)
{
    _serveVehicleSelectMode();
}

void CGameOidZeth::_clearZethSelectMode()
{
    switch (miSelectMode)
    {
        case kSelectStarmap:
            CStarmap::GetInstance()->SetActive(false);
            break;
        case kSelectResearch:
            CResearchMenu::GetInstance()->SetActive(false);
            break;
        case kSelectUfoEntry:
            if (CZethUFOEntryMenu* menu = CZethUFOEntryMenu::GetInstance())
                menu->SetActive(false);
            mFlagsB.mbSaucerMenuOpen = false;
            break;
        default:
            break;
    }
    mFlagsA.mbWeaponSelectOpen = false;
    mFlagsA.mbPKMenuOpen = false;
    if (CLocalPlayer* player = GetLocalPlayer())
        player->EndWeaponSelect();
    miSelectMode = kSelectNone;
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

void CGameOidZeth::_handleWiiPKMenu()
{
    Qorv::CallTrace::Record("CGameOidZeth::_handleWiiPKMenu");
}
