/*
 * Opens and closes the navigation screen, holds a pause-toggle lock while it is open and carries
 * the chosen map for others to read.
 */
#include "game/hud/CStarmap.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/system/CallTrace.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/state/QexIni.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionManager.h"
#include "game/state/CLocalPlayer.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CStarmap, CFlashMenu)

CStarmap::CStarmap()
{
    spInstance = this;
}

CStarmap::~CStarmap()
{
    // The lock is given back by hand, because the base destructor can no longer reach this class's
    // _onDeactivate.
    if (IsActive())
        CLocalPlayer::PopLockTogglePause();
    if (spInstance == this)
        spInstance = nullptr;
}

void CStarmap::SetActive(bool active)
{
    Qorv::CallTrace::Record("CStarmap::SetActive", active ? 1 : 0);
    if (active == IsActive())
        return;
    CFlashMenu::SetActive(active);
    Qorv::Log::Info("Starmap", "%s", active ? "opened" : "closed");
}

void CStarmap::_onActivate()
{
    CLocalPlayer::PushLockTogglePause();
    mbDone = false;
}

void CStarmap::_onDeactivate()
{
    CLocalPlayer::PopLockTogglePause();
}

bool CStarmap::IsStarmapAllowed()
{
    // All three conditions must hold. During a mission the first one already decides, and the
    // inventory is not asked.
    return !CMissionManager::IsInAMission() && CInventoryManager::Instance()->IsStarmapUnlocked() &&
           !g_QexIniData.mbDisableStarmap;
}
