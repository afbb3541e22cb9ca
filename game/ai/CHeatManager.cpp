/*
 * Mostly traces calls: only the seen state, the respawn flag and the heat sum change in this code.
 * SetPlayerSeen also sends an event, while AddHeat and SetPlayerRespawned leave a value for other
 * code to poll and reset.
 */
#include "game/ai/CHeatManager.h"

#include "engine/core/system/CallTrace.h"
#include "framework/event/Event.h"
#include "framework/event/EventRegistry.h"

CHeatManager CHeatManager::sInstance;

void CHeatManager::Update(float)
{
    Qorv::CallTrace::Record("CHeatManager::Update");
}

void CHeatManager::InitializeSpawnPoints()
{
    Qorv::CallTrace::Record("CHeatManager::InitializeSpawnPoints");
}

void CHeatManager::BeginCutscene()
{
    Qorv::CallTrace::Record("CHeatManager::BeginCutscene");
}

void CHeatManager::AdjustThresholdsForAvatar(int mode)
{
    Qorv::CallTrace::Record("CHeatManager::AdjustThresholdsForAvatar", mode);
}

void CHeatManager::EndCutscene()
{
    Qorv::CallTrace::Record("CHeatManager::EndCutscene");
}

void CHeatManager::NoteAvatarSeen()
{
    Qorv::CallTrace::Record("CHeatManager::NoteAvatarSeen");
}

void CHeatManager::SetPlayerSeen(bool seen)
{
    // A repeated report ends here, so listeners get one event per change, not one per call.
    if (seen == mbPlayerSeen)
        return;
    mbPlayerSeen = seen;
    Qorv::Event event;
    Qorv::SendEvent(seen ? kPlayerSeenEventID : kPlayerNotSeenEventID, event, nullptr);
}

void CHeatManager::SetPlayerRespawned()
{
    Qorv::CallTrace::Record("CHeatManager::SetPlayerRespawned");
    mbPlayerRespawned = true;
}

void CHeatManager::AddHeat(float amount)
{
    // Adds to the sum alone; miHeatLevel does not follow it.
    mfAddedHeat += amount;
    Qorv::CallTrace::Record("CHeatManager::AddHeat");
}
