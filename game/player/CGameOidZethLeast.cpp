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

void CGameOidZeth::ManageEntryToOtherAvatarMode()
{}

void CGameOidZeth::_clearZethSelectMode()
{
    mFlagsA.mbWeaponSelectOpen = false;
    mFlagsA.mbPKMenuOpen = false;
}

void CGameOidZeth::SetMotionControlledUfoExit(const Qorv::Vector3&, const Qorv::Vector3&, float, int controllerIndex)
{
    Qorv::CallTrace::Record("CGameOidZeth::SetMotionControlledUfoExit", controllerIndex);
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

void CGameOidZeth::_handleWiiPKMenu()
{
    Qorv::CallTrace::Record("CGameOidZeth::_handleWiiPKMenu");
}
