/*
 * Opens and closes a screen that counts as left at the first query while open, and decides whether
 * it may open.
 */
#include "game/missions/CStarmap.h"

#include "engine/core/system/CallTrace.h"
#include "game/main/QexIni.h"
#include "game/missions/CMissionManager.h"
#include "platform/Log.h"

CStarmap CStarmap::sInstance;

void CStarmap::SetActive(bool active)
{
    Qorv::CallTrace::Record("CStarmap::SetActive", active ? 1 : 0);
    // A repeated call ends here, so it cannot clear a flag already set.
    if (active == mbActive)
        return;
    mbActive = active;
    if (active)
        muDone = 0;
    Qorv::Log::Info("Starmap", "%s", active ? "opened" : "closed");
}

bool CStarmap::IsDone()
{
    if (mbActive)
        muDone = 1;
    return muDone != 0;
}

bool CStarmap::IsStarmapAllowed()
{
    return !CMissionManager::IsInAMission() && !g_QexIniData.mbDisableStarmap;
}
