// The mission manager's part that rooms below the missions call: its data and
// the fail request (a player's death may fail the mission).
#include "game/state/CMissionManager.h"

#include "engine/core/system/CallTrace.h"
#include "platform/Log.h"

bool CMissionManager::sbAutosaveOnCompletion = true;

void CMissionManager::RequestFailCurrentMission()
{
    Qorv::CallTrace::Record("CMissionManager::RequestFailCurrentMission");
    Qorv::Log::Info("Missions", "the current mission is to fail");
    sbFailRequest = true;
}
