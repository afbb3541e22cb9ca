/*
 * Opens and closes a menu that counts as left at the first query made while it is open.
 */
#include "game/missions/CResearchMenu.h"

#include "engine/core/system/CallTrace.h"
#include "platform/Log.h"

CResearchMenu CResearchMenu::sInstance;

void CResearchMenu::SetActive(bool active)
{
    Qorv::CallTrace::Record("CResearchMenu::SetActive", active ? 1 : 0);
    if (active == mbActive)
        return;
    mbActive = active;
    if (active)
        muDone = 0;
    Qorv::Log::Info("Research", "%s", active ? "opened" : "closed");
}

bool CResearchMenu::IsDone()
{
    // The query itself changes state: once set, the flag outlasts closing, until the next opening
    // or Reset.
    if (mbActive)
        muDone = 1;
    return muDone != 0;
}

void CResearchMenu::SetUpgradeGroup(int group)
{
    Qorv::CallTrace::Record("CResearchMenu::SetUpgradeGroup", group);
    miUpgradeGroup = group;
}
