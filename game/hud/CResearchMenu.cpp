/*
 * Runs the research menu's open and closed state, holding one pause-toggle lock for as long as the
 * menu is open.
 */
#include "game/hud/CResearchMenu.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/system/CallTrace.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/state/CLocalPlayer.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CResearchMenu, CFlashMenu)

CResearchMenu::CResearchMenu()
{
    spInstance = this;
}

CResearchMenu::~CResearchMenu()
{
    if (IsActive())
        CLocalPlayer::PopLockTogglePause();
    if (spInstance == this)
        spInstance = nullptr;
}

void CResearchMenu::SetActive(bool active)
{
    Qorv::CallTrace::Record("CResearchMenu::SetActive", active ? 1 : 0);
    // Each lock pushed needs exactly one pop, so asking for the state the menu already has does
    // nothing.
    if (active == IsActive())
        return;
    CFlashMenu::SetActive(active);
    Qorv::Log::Info("Research", "%s", active ? "opened" : "closed");
}

void CResearchMenu::_onActivate()
{
    CLocalPlayer::PushLockTogglePause();
    // Cleared on each opening, or IsDone would still report the previous visit.
    mbDone = false;
}

void CResearchMenu::_onDeactivate()
{
    CLocalPlayer::PopLockTogglePause();
}

void CResearchMenu::SetUpgradeGroup(int group)
{
    Qorv::CallTrace::Record("CResearchMenu::SetUpgradeGroup", group);
    miUpgradeGroup = group;
}
