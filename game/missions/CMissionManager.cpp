#include "game/missions/CMissionManager.h"

#include "engine/core/system/CallTrace.h"
#include "platform/Log.h"

#include <cstdio>
#include <strings.h>

namespace {

struct SStoryMission
{
    char macName[64];
    int miSequence;
    bool mbExists;
};

SStoryMission saStory[CMissionManager::kMaxStoryMissions];
unsigned int suStoryCount = 0;

} // namespace

bool CMissionManager::sbAutosaveOnCompletion = true;

void CMissionManager::Init()
{
    Qorv::CallTrace::Record("CMissionManager::Init");
}

void CMissionManager::PreLoadStream(bool full)
{
    Qorv::CallTrace::Record("CMissionManager::PreLoadStream", full ? 1 : 0);
}

void CMissionManager::PreInitPlacedObjects()
{
    Qorv::CallTrace::Record("CMissionManager::PreInitPlacedObjects");
}

void CMissionManager::PostInitPlacedObjects()
{
    Qorv::CallTrace::Record("CMissionManager::PostInitPlacedObjects");
}

void CMissionManager::PostLevelLoad(bool full)
{
    Qorv::CallTrace::Record("CMissionManager::PostLevelLoad", full ? 1 : 0);
}

void CMissionManager::FlushLevel(bool full)
{
    Qorv::CallTrace::Record("CMissionManager::FlushLevel", full ? 1 : 0);
}

bool CMissionManager::AddMissionSpawn(CGameOidProp* prop)
{
    if (!prop)
        return false;
    Qorv::CallTrace::Record("CMissionManager::AddMissionSpawn");
    return true;
}

void CMissionManager::SystemTickUpdate()
{
    Qorv::CallTrace::Record("CMissionManager::SystemTickUpdate");
}

void CMissionManager::SetAutosaveOnCompletion(bool on)
{
    Qorv::CallTrace::Record("CMissionManager::SetAutosaveOnCompletion", on ? 1 : 0);
    sbAutosaveOnCompletion = on;
}

unsigned int CMissionManager::FindStoryMissionByName(const char* name)
{
    if (!name)
        return kNoMission;
    for (unsigned int i = 0; i < suStoryCount; ++i)
        if (strcasecmp(saStory[i].macName, name) == 0)
            return i;
    return kNoMission;
}

bool CMissionManager::StoryMissionExists(unsigned int index)
{
    return index < suStoryCount && saStory[index].mbExists;
}

int CMissionManager::GetStoryMissionSequence(unsigned int index)
{
    return index < suStoryCount ? saStory[index].miSequence : 0;
}

bool CMissionManager::AddStoryMission(const char* name, int sequence, bool objectExists)
{
    if (!name || suStoryCount >= kMaxStoryMissions)
        return false;
    SStoryMission& mission = saStory[suStoryCount++];
    std::snprintf(mission.macName, sizeof mission.macName, "%s", name);
    mission.miSequence = sequence;
    mission.mbExists = objectExists;
    return true;
}

void CMissionManager::ClearStoryMissions()
{
    suStoryCount = 0;
}

void CMissionManager::RequestFailCurrentMission()
{
    Qorv::CallTrace::Record("CMissionManager::RequestFailCurrentMission");
    Qorv::Log::Info("Missions", "the current mission is to fail");
}
