/*
 * Runs the missions of a level: it picks one, starts it, ends it and sets the world to match the
 * progress made. A start request stores the mission's index, fades out and reloads the level's
 * instances; the index survives that reload, and PreInitPlacedObjects then starts the mission.
 * Requests to complete or fail only set flags, which SystemTickUpdate acts on. While a mission
 * runs, its spawns, timers, listeners, conversations and watched events are kept in fixed lists,
 * which ExitCurrentMission empties. Ending a mission then returns to the open world with its own
 * scripts and triggers.
 */
#include "game/state/CMissionManager.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/core/system/Agent.h"
#include "engine/core/system/CallTrace.h"
#include "framework/camera/CCameraLocatable.h"
#include "framework/camera/CameraManager.h"
#include "framework/event/EventRegistry.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/CSaveData.h"
#include "framework/main/Game.h"
#include "framework/media/CConversation.h"
#include "framework/media/CCutscene.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CSimpleTimer.h"
#include "framework/script/Lua.h"
#include "framework/shell/ShellControls.h"
#include "framework/sound/CMoodControlledMusic.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisualObject.h"
#include "framework/visual/FullscreenFade.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/heat/CSpawner.h"
#include "game/missions/CQexLuaScriptModule.h"
#include "game/state/QexIni.h"
#include "game/hud/CConfirmBox.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "game/missions/CHealthListener.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/missions/CMission.h"
#include "game/state/CMissionReport.h"
#include "game/missions/CMissionSequence.h"
#include "game/missions/CMissionTrigger.h"
#include "game/missions/CObjectiveManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/CPlayerRespawnManager.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CGameOidProp.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/world/CDistanceListener.h"
#include "platform/Log.h"

namespace {

// Drops a destroyed spawn or timer from its mission list.
class CMissionObjectListener : public CGameObjectListener
{
public:
    void OnGameObjectDestroyed(CGameObject* object) override;
};

// One listener serves every object list, so ForgetObject has to work out from the object's class
// which list to search.
CMissionObjectListener sListener;

// Fills the gap with the last entry, so the order is not kept: removing A from [A, B, C] leaves
// [C, B] and a count of 2. The freed slot is nulled.
template <class T, unsigned int N>
bool _remove(T* (&list)[N], unsigned int& count, T* item)
{
    for (unsigned int i = 0; i < count; ++i)
        if (list[i] == item)
        {
            list[i] = list[--count];
            list[count] = nullptr;
            return true;
        }
    return false;
}

template <class T, unsigned int N>
bool _contains(T* const (&list)[N], unsigned int count, const T* item)
{
    for (unsigned int i = 0; i < count; ++i)
        if (list[i] == item)
            return true;
    return false;
}

// Carries the end of the start fade back to the manager, which then asks for the reload.
class CStartFadeDone : public Qorv::Agent
{
public:
    void Do(void*) override { CMissionManager::MissionStartFadeoutDone(); }
};

const char* _typeName(Mission::EType type)
{
    switch (type)
    {
        case Mission::kTypeStory:
            return "story";
        case Mission::kTypeSide:
            return "side";
        case Mission::kTypeMP:
            return "two-player";
        default:
            return "none";
    }
}

void _callScript(const char* function, const char* argument)
{
    if (Lua::GetLuaState())
        Lua::CallFunction(function, argument);
}

} // namespace

// ---- Level hooks ----

void CMissionManager::Init()
{
    Qorv::CallTrace::Record("CMissionManager::Init");
}

void CMissionManager::PreLoadStream(bool full)
{
    Qorv::CallTrace::Record("CMissionManager::PreLoadStream", full ? 1 : 0);
    // Remembered until PreInitPlacedObjects, which has no parameter of its own to tell a full load
    // from a reload.
    sbFullLoad = full;
    spSequence = nullptr;
}

void CMissionManager::PreInitPlacedObjects()
{
    Qorv::CallTrace::Record("CMissionManager::PreInitPlacedObjects");
    // A level without a mission sequence gets no missions, and no starting avatars from here.
    if (!spSequence)
        return;
    if (sbFullLoad)
    {
        sbFullLoad = false;
        // The order matters: the missions must exist before the rest uses them, the reset wipes
        // the last level's progress, the inventory then sets the new value, and the choice of a
        // starting mission may override it.
        CreateMissions();
        _resetProgress();
        sbStoryLocked = false;
        _setLevelProgressionFromInventory();
        _chooseStartingMission();
    }
    else
    {
        // On a reload the mission objects and the current index are kept, so a mission chosen
        // before the fade is still the current one here. Only the definitions are new.
        _repointMissions();
    }
    const CMission* current = GetCurrentMission();
    CPlayerManager::SetStartingAvatars(current ? current->GetSpec()->meStartingAvatarMode
                                               : spSequence->meOpenWorldStartingAvatarMode);
    // Sets the groups from overall progress first, so that the switching done by the current
    // mission's Start() comes later and wins.
    ManageGroups();
    if (CMission* mission = GetCurrentMission())
    {
        mission->Start();
        if (mission->GetSpec()->mbFailOnDeath)
            sbFailOnDeath = true;
        Qorv::Log::Info("Missions", "%s started (%s %u)", mission->GetSpec()->GetName(), _typeName(mission->GetType()),
                        mission->GetIndex());
    }
}

void CMissionManager::PostInitPlacedObjects()
{
    Qorv::CallTrace::Record("CMissionManager::PostInitPlacedObjects");
    if (spSequence)
        ManageTriggers();
}

void CMissionManager::PostLevelLoad(bool full)
{
    Qorv::CallTrace::Record("CMissionManager::PostLevelLoad", full ? 1 : 0);
    LoadLuaScript();
}

void CMissionManager::FlushLevel(bool full)
{
    Qorv::CallTrace::Record("CMissionManager::FlushLevel", full ? 1 : 0);
    sbFailOnDeath = false;
    // Must run while spSequence is still set: the objective manager is reached through the current
    // mission, and GetMission returns null without a sequence.
    ExitCurrentMission();
    sbFailLockedOut = false;
    sbRestartPending = false;
    sbCompleteRequest = false;
    sbFailRequest = false;
    // Only a full flush drops the missions and the current index. A reload keeps both, which is
    // how a requested mission gets across it.
    if (full)
    {
        _destroyMissions();
        _resetProgress();
    }
    spSequence = nullptr;
}

void CMissionManager::SystemTickUpdate()
{
    Qorv::CallTrace::Record("CMissionManager::SystemTickUpdate");
    // Complete and fail requests wait while a restart is on its way, and FlushLevel then clears
    // them, so the mission cannot end during the fade.
    if (sbRestartPending)
        return;
    // Failure is handled first. If both requests are set, failing clears the current mission, and
    // the completion below is dropped because GetCurrentMission() gives null. A request made
    // during a lock-out stays set.
    if (sbFailRequest && !sbFailLockedOut)
    {
        sbFailRequest = false;
        if (GetCurrentMission())
            _doFailCurrentMission();
    }
    if (sbCompleteRequest)
    {
        sbCompleteRequest = false;
        if (GetCurrentMission())
            _doCompleteCurrentMission();
    }
}

// ---- Progress and set-up ----

void CMissionManager::_resetProgress()
{
    // An index of -1 means that no mission of that kind is current; 0 is the first mission.
    siCurrentStory = siCurrentSide = siCurrentMP = -1;
    siStoryProgress = 0;
    sacMissionState[0] = '\0';
}

void CMissionManager::_destroyMissions()
{
    for (CStoryMission*& mission : sapStory)
    {
        delete mission;
        mission = nullptr;
    }
    for (CSideMission*& mission : sapSide)
    {
        delete mission;
        mission = nullptr;
    }
    for (CMPMission*& mission : sapMP)
    {
        delete mission;
        mission = nullptr;
    }
    // The pending offer points at one of the missions just deleted, so a late answer from the
    // confirm box must not find it.
    spPendingMission = nullptr;
}

// Needs a sequence; the caller has checked for one. Slot i of each array matches entry i of the
// sequence, and GetIndex() returns that same i.
void CMissionManager::CreateMissions()
{
    _destroyMissions();
    for (unsigned int i = 0; i < spSequence->muStoryCount; ++i)
        sapStory[i] = new CStoryMission(spSequence->mapStory[i], i);
    for (unsigned int i = 0; i < spSequence->muSideCount; ++i)
        sapSide[i] = new CSideMission(spSequence->mapSide[i], i);
    for (unsigned int i = 0; i < spSequence->muMPCount; ++i)
        sapMP[i] = new CMPMission(spSequence->mapMP[i], i);
}

// Goes through the mission slots and not the new counts, so that a mission past the end of a
// shorter sequence is reached too.
void CMissionManager::_repointMissions()
{
    // A reload made new definitions; a mission whose definition is gone keeps none rather than a stale one.
    for (unsigned int i = 0; i < 8; ++i)
        if (sapStory[i])
            sapStory[i]->SetSpec(i < spSequence->muStoryCount ? spSequence->mapStory[i] : nullptr);
    for (unsigned int i = 0; i < 50; ++i)
        if (sapSide[i])
            sapSide[i]->SetSpec(i < spSequence->muSideCount ? spSequence->mapSide[i] : nullptr);
    for (unsigned int i = 0; i < 20; ++i)
        if (sapMP[i])
            sapMP[i]->SetSpec(i < spSequence->muMPCount ? spSequence->mapMP[i] : nullptr);
}

// Counts the map's story missions whose sequence number is at most n, the inventory's story item
// count. With n = 4 and a map holding numbers 3, 4 and 5, progress is 2.
void CMissionManager::_setLevelProgressionFromInventory()
{
    const unsigned int n = CInventoryManager::Instance()->GetItemCount(
        CInventoryManager::InventoryItemSpec(CInventoryManager::kMissionSetAll, CInventoryManager::kMissionDataStory));
    siStoryProgress = 0;
    for (unsigned int i = 0; i < spSequence->muStoryCount; ++i)
        if (spSequence->mapStory[i]->miMissionSequence <= static_cast<int64_t>(n))
            ++siStoryProgress;
    // Locked when the map's first mission is more than one step ahead. With n = 4 a first number
    // of 5 is open, but 6 is locked. The 64-bit casts keep a signed number from being compared as
    // unsigned.
    sbStoryLocked = spSequence->muStoryCount == 0 ||
                    static_cast<int64_t>(spSequence->mapStory[0]->miMissionSequence) > static_cast<int64_t>(n) + 1;
}

// A mission named in g_szStartMissionName wins over the sequence's own start-on-entry flag, which
// counts only while no story mission of the map is done. Returns -1 for none.
int CMissionManager::_getStartingStoryMission()
{
    if (_isMultiplayer())
        return -1;
    const int named = FindStoryMissionByName(g_szStartMissionName);
    if (named >= 0)
        return named;
    return siStoryProgress == 0 && spSequence->mbStartStoryMission0OnEntry && _storyCount() > 0 ? 0 : -1;
}

int CMissionManager::_findNextEnabledStoryMission()
{
    if (_isMultiplayer())
        return -1;
    // Progress is also the index of the next mission: with 2 of 3 done it is 2, the third mission.
    // With all 3 done, index 3 is out of range and -1 is returned.
    int index = siStoryProgress;
    if (siStoryProgress == 0)
    {
        const unsigned int n = CInventoryManager::Instance()->GetItemCount(CInventoryManager::InventoryItemSpec(
            CInventoryManager::kMissionSetAll, CInventoryManager::kMissionDataStory));
        // With nothing done on this map, the first mission is next only if its number is at most n
        // + 1, the same test that clears sbStoryLocked.
        index = _storyCount() > 0 &&
                        static_cast<int64_t>(spSequence->mapStory[0]->miMissionSequence) <= static_cast<int64_t>(n) + 1
                    ? 0
                    : -1;
    }
    return index >= static_cast<int>(_storyCount()) ? -1 : index;
}

void CMissionManager::_chooseStartingMission()
{
    // With more than one player only a two-player mission can be picked, and only by name; without
    // a match the level opens with no current mission.
    if (_isMultiplayer())
    {
        const int mp = FindMPMissionByName(g_szStartMissionName);
        if (mp >= 0)
            siCurrentMP = mp;
        return;
    }
    const int side = FindSideMissionByName(g_szStartMissionName);
    if (side >= 0)
    {
        siCurrentSide = side;
        return;
    }
    int story = _getStartingStoryMission();
    if (story >= 0)
    {
        // Treats the chosen mission as done and starts none: for mission 2 progress becomes 3, and
        // the level opens in the open world with mission 3 next.
        if (g_bReallyStartAfterMission)
        {
            siStoryProgress = story + 1;
            return;
        }
        siCurrentStory = story;
        siStoryProgress = story;
        return;
    }
    // No mission starts here. The result only confirms the progress value, and -1 leaves it as the
    // inventory set it.
    story = _findNextEnabledStoryMission();
    if (story >= 0)
        siStoryProgress = story;
}

// ---- Requests ----

void CMissionManager::SetCurrentMission(Mission::EType type, unsigned int index)
{
    // A named mission state belongs to the mission before, so it goes with every change of
    // mission.
    sacMissionState[0] = '\0';
    const int value = static_cast<int>(index);
    // Sets only the index of the given kind and leaves the other two alone, so a caller must come
    // from the open world or pass kTypeNone, which clears all three.
    switch (type)
    {
        case Mission::kTypeStory:
            siCurrentStory = value;
            break;
        case Mission::kTypeSide:
            siCurrentSide = value;
            break;
        case Mission::kTypeMP:
            siCurrentMP = value;
            break;
        default:
            siCurrentStory = siCurrentSide = siCurrentMP = -1;
            break;
    }
}

// Sets the indexes and the fail-on-death flag directly, with no fade, reload or Start() call.
void CMissionManager::SetCurrentMission(bool inMission, bool failOnDeath)
{
    siCurrentStory = inMission ? 0 : -1;
    siCurrentSide = siCurrentMP = -1;
    sbFailOnDeath = failOnDeath;
}

void CMissionManager::RequestStartMission(Mission::EType type, unsigned int index)
{
    if (IsInAMission())
        return;
    // The index is stored before the fade because the reload at its end looks up the current
    // mission to start.
    SetCurrentMission(type, index);
    _beginStartFade();
}

void CMissionManager::RequestRestartCurrentMission()
{
    // Holds back complete and fail requests until FlushLevel clears the flag. The current index
    // stays as it is, so the reload starts the same mission again.
    sbRestartPending = true;
    if (IsInAMission())
        _beginStartFade();
}

void CMissionManager::RequestCompleteCurrentMission()
{
    // Only a flag: ending a mission reloads the scripts and destroys its objects, so that work is
    // left to the next tick and not done inside the caller.
    sbCompleteRequest = true;
}

void CMissionManager::SetAutosaveOnCompletion(bool on)
{
    Qorv::CallTrace::Record("CMissionManager::SetAutosaveOnCompletion", on ? 1 : 0);
    sbAutosaveOnCompletion = on;
}

// Stores the state name and calls the script function named after it: the name "Escape" calls
// OnMissionState_Escape. A null name is treated as empty, and both buffers cut off text that is
// too long.
void CMissionManager::RequestSetCurrentMissionState(const char* name)
{
    if (!name)
        name = "";
    std::snprintf(sacMissionState, sizeof sacMissionState, "%s", name);
    char function[256];
    std::snprintf(function, sizeof function, "OnMissionState_%s", name);
    if (Lua::GetLuaState())
        Lua::CallFunction(function);
}

void CMissionManager::_beginStartFade()
{
    // A second request during the fade is ignored; otherwise the pause request would be pushed
    // twice and a second fade begun.
    if (sbStartFade)
        return;
    SoundManager::PauseAllSound();
    ProtoControls::PauseVibration(-1);
    ProtoControls::Disable();
    ShellControls::Enable(false);
    CHudManager::Instance().Hide(CHudManager::kLayer1);
    Game::PushSimPauseRequest();
    sbStartFade = true;
    Qorv::FullscreenFade::Fade(Qorv::Color(0, 0, 0, 255), kStartFadeSeconds, new CStartFadeDone());
}

// Called by CStartFadeDone when the screen is black. The reload brings the level back through its
// hooks, where the mission stored before the fade is started.
void CMissionManager::MissionStartFadeoutDone()
{
    Game::RequestReloadInstances(false);
    sbStartFade = false;
}

// ---- Offer ----

void CMissionManager::TriggerBodyEntered(const CMissionTrigger* trigger)
{
    Mission::EType type;
    int index;
    if (FindMissionFromTrigger(type, index, trigger))
        _confirmStartMission(type, index);
}

// Only offers the mission. It is remembered in spPendingMission, and nothing starts until
// ConfirmBoxCallback gets a yes.
void CMissionManager::_confirmStartMission(Mission::EType type, int index)
{
    CMission* mission = GetMission(type, static_cast<unsigned int>(index));
    if (!mission)
        return;
    spPendingMission = mission;
    if (CConfirmBox* box = CConfirmBox::GetInstance())
    {
        // The box is made inactive while its page, text and callbacks are set, then activated with
        // all of them in place. The callback needs no argument because the mission is kept in
        // spPendingMission.
        box->SetActive(false);
        box->SetPageKind(CConfirmBox::PAGE_CONFIRM);
        box->SetConfirmMissionNameTag(mission->GetSpec()->macNameTag);
        box->SetConfirmLuaCallback(nullptr);
        box->SetConfirmCallback(&ConfirmBoxCallback, nullptr);
        box->SetController(0);
        box->SetActive(true);
    }
}

void CMissionManager::ConfirmBoxCallback(void*, bool yes)
{
    // The pending mission is taken and cleared first, so one offer can be answered only once,
    // whichever way the answer goes.
    CMission* pending = spPendingMission;
    spPendingMission = nullptr;
    // Tested again here because a mission may have begun while the box was open.
    if (!yes || !pending || IsInAMission())
        return;
    SetCurrentMission(pending->GetType(), pending->GetIndex());
    _beginStartFade();
}

// ---- Ending ----

void CMissionManager::_doFailCurrentMission()
{
    CMission* mission = GetCurrentMission();
    // Covers a story mission failed on map 1 before any story mission of the map is done. The
    // report is told before Fail(), since that call hands it the mission's result.
    if (mission->GetType() == Mission::kTypeStory && siStoryProgress == 0 && CMapID::GetCurrentMapID() == 1)
        if (CMissionReport* report = CMissionReport::GetInstance())
            report->SetRestartMissionOnClose(true);
    mission->Fail();
    Qorv::Log::Info("Missions", "%s failed", mission->GetSpec()->GetName());
    EndCurrentMission("fail");
}

void CMissionManager::_doCompleteCurrentMission()
{
    CMission* mission = GetCurrentMission();
    mission->Complete();
    // Must come before EndCurrentMission, whose group and trigger updates read it. Completing
    // mission 2 makes progress 3: groups 0 to 2 count as completed and the trigger of mission 3
    // comes on.
    if (mission->GetType() == Mission::kTypeStory)
        siStoryProgress = static_cast<int>(mission->GetIndex()) + 1;
    // Saves after Complete() has booked the result in the inventory, so that the save contains it.
    if (sbAutosaveOnCompletion && CSaveData::GetCurrent())
        CSaveData::AutoSave();
    Qorv::Log::Info("Missions", "%s complete", mission->GetSpec()->GetName());
    EndCurrentMission("complete");
}

// The scripts are told while the mission is still current and their state still loaded. The exit
// needs the current mission to find its objectives. Only then is the index cleared, so that the
// groups, triggers and scripts that follow are those of the open world.
void CMissionManager::EndCurrentMission(const char* result)
{
    _callScript("HOST_EndCurrentMission", result);
    _callScript("CLIENT_EndCurrentMission", result);
    ExitCurrentMission();
    SetCurrentMission(Mission::kTypeNone, 0);
    ManageGroups();
    EnterOpenWorld();
}

// Also runs at each level flush, with or without a mission; empty lists make the loops do nothing.
// For each listed object the listener is removed before the object is destroyed, as ForgetObject
// would otherwise move list entries while the loop walks them.
void CMissionManager::ExitCurrentMission()
{
    if (CObjectiveManager* objectives = GetObjectives())
        objectives->Clear();
    if (CQEXHud* hud = CQEXHud::Instance())
        for (int player = 0; player < hud->GetNumLocalPlayers(); ++player)
            if (CMinimap* minimap = hud->GetMinimap(player))
                minimap->Clear();
    // Removes every receiver of these events, not just those the mission added.
    for (unsigned int i = 0; i < suEventIDs; ++i)
        Qorv::UnregisterAllReceiversForEvent(sauEventIDs[i]);
    suEventIDs = 0;
    CHeatManager* heat = CHeatManager::Instance();
    // Spawned props are released and not destroyed: they lose the mission's listener, and their
    // spawn lock is lifted if there is a heat manager.
    for (unsigned int i = 0; i < suSpawns; ++i)
    {
        sapSpawns[i]->RemoveListener(&sListener);
        if (heat)
            heat->SwitchSpawnLock(sapSpawns[i], false);
        sapSpawns[i] = nullptr;
    }
    suSpawns = 0;
    for (unsigned int i = 0; i < suTimers; ++i)
    {
        sapTimers[i]->RemoveListener(&sListener);
        sapTimers[i]->Despawn();
        sapTimers[i] = nullptr;
    }
    suTimers = 0;
    for (unsigned int i = 0; i < suHealthListeners; ++i)
    {
        sapHealthListeners[i]->RemoveListener(&sListener);
        // The ways of ending differ by list: health listeners are marked for death, visual objects
        // destroyed, and timers and distance listeners despawned.
        CGameObject::MarkObjectForDeath(sapHealthListeners[i]);
        sapHealthListeners[i] = nullptr;
    }
    suHealthListeners = 0;
    _exitConversations();
    for (unsigned int i = 0; i < suVisualObjects; ++i)
    {
        sapVisualObjects[i]->RemoveListener(&sListener);
        CGameObject::DestroyObject(sapVisualObjects[i]);
        sapVisualObjects[i] = nullptr;
    }
    suVisualObjects = 0;
    for (unsigned int i = 0; i < suDistanceListeners; ++i)
    {
        sapDistanceListeners[i]->RemoveListener(&sListener);
        sapDistanceListeners[i]->Despawn();
        sapDistanceListeners[i] = nullptr;
    }
    suDistanceListeners = 0;
    _exitPlayerState();
    sbFailOnDeath = false;
}

void CMissionManager::_exitConversations()
{
    for (unsigned int i = 0; i < suConversations; ++i)
    {
        const SConversationEntry& entry = saConversations[i];
        // The stored event ID is used because the conversation may no longer exist; its pointer
        // serves only as the key of the registration.
        Qorv::UnregisterForEvent(entry.muEndEventID, &EndMissionConvCallback, entry.mpConversation);
        // The pointer is followed only if the handle still leads to the same object.
        if (CGameObject::FromHandle(entry.muHandle) == entry.mpConversation)
            entry.mpConversation->ClearConversationCallbacks();
    }
    suConversations = 0;
    // Comes after the end callbacks are unregistered, so an end event raised by the kill does not
    // reach EndMissionConvCallback.
    ConversationManager::KillConversation();
    ConversationManager::ClearConversationQueue();
}

// Undoes what a mission may have left on the player and camera: ammo callbacks, the two boss
// cameras and the locator flag. It covers local player 0 and camera 0.
void CMissionManager::_exitPlayerState()
{
    if (CPlayerManager::GetLocalPlayer(0))
        if (CGameOidZeth* zeth = CPlayerManager::GetLocalPlayer(0)->GetZeth())
            zeth->ClearWeaponAmmoCallbacks();
    CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    if (CGameOidGorbo* gorbo = shared->GetGorbo())
        gorbo->DisableBossCam();
    if (CGameOidUfo* ufo = shared->GetUfo())
        ufo->DisableIslandBossCam();
    CCamera* camera = CameraManager::GetCamera(0);
    if (auto* locatable =
            camera ? static_cast<CCameraLocatable*>(camera->GetAs(&CCameraLocatable::s_ClassInfo)) : nullptr)
        locatable->ClearLocatorFlag();
}

void CMissionManager::EnterOpenWorld()
{
    // A fresh script state: nothing of the mission's scripts survives.
    if (Lua::GetLuaState())
        CQexLuaScriptModule::LoadCommonScripts();
    // Loads the open-world scripts, because EndCurrentMission has cleared the current mission by
    // now. The common scripts come first as the base for them.
    LoadLuaScript();
    if (CCutscene* cutscene = CCutscene::GetActiveCutscene())
        cutscene->EndCutscene(false);
    ManageTriggers();
    CPlayerRespawnManager* respawn = CPlayerRespawnManager::Instance();
    // The script function below runs between the spawn reset and the forced respawn, so spawn
    // settings it makes are not wiped by the reset.
    if (respawn)
        respawn->ResetPlayerSpawning();
    if (Lua::GetLuaState())
        Lua::CallFunction("GBL_ReturnToOpenWorld");
    if (respawn)
        respawn->ForcePlayerRespawn();
    if (CMoodControlledMusic* music = CMoodControlledMusic::spInstance)
        music->ResetAudioStream();
}

// Runs the mission's scripts or, outside a mission, the open-world ones, client before host. A
// current mission that has lost its definition loads neither pair.
void CMissionManager::LoadLuaScript()
{
    if (!spSequence || !Lua::GetLuaState())
        return;
    const CMission* mission = GetCurrentMission();
    const CMissionSpec* spec = mission ? mission->GetSpec() : nullptr;
    if (spec)
    {
        _loadScript(spec->mpClientScript, "client");
        _loadScript(spec->mpHostScript, "host");
    }
    else if (!IsInAMission())
    {
        _loadScript(spSequence->mpOpenWorldClientScript, "open-world client");
        _loadScript(spSequence->mpOpenWorldHostScript, "open-world host");
    }
    // Called last, so that it takes effect once the scripts are loaded.
    if (g_QexIniData.mbLuaScriptDebug)
        Lua::CallFunction("SetDebug", 1);
}

void CMissionManager::_loadScript(const void* script, const char* role)
{
    if (!script)
        return;
    // The script asset is its terminated source; a script that fails to
    // compile or run is reported by the protected load and the level goes on without it.
    const char* text = static_cast<const char*>(script);
    const int status = Lua::LoadBuffer(text, static_cast<int>(std::strlen(text)));
    if (status != Lua::kStatusOk)
        Qorv::Log::Warning("Missions", "the %s script of %s did not load (status %d)", role,
                           IsInAMission() ? GetCurrentMissionName() : "the open world", status);
}

// ---- Queries ----

unsigned int CMissionManager::_storyCount()
{
    // Giving 0 without a sequence makes every index fail the range checks, and loops over the
    // count do nothing.
    return spSequence ? spSequence->muStoryCount : 0;
}

unsigned int CMissionManager::_sideCount()
{
    return spSequence ? spSequence->muSideCount : 0;
}

unsigned int CMissionManager::_mpCount()
{
    return spSequence ? spSequence->muMPCount : 0;
}

bool CMissionManager::_isMultiplayer()
{
    return CPlayerManager::smiNumPlayers > 1;
}

// Returns null for an index out of range or while no sequence is loaded, even though the mission
// objects outlive a reload. Callers must expect null between a flush and the next sequence.
CMission* CMissionManager::GetMission(Mission::EType type, unsigned int index)
{
    if (!spSequence)
        return nullptr;
    switch (type)
    {
        case Mission::kTypeStory:
            return index < _storyCount() ? sapStory[index] : nullptr;
        case Mission::kTypeSide:
            return index < _sideCount() ? sapSide[index] : nullptr;
        case Mission::kTypeMP:
            return index < _mpCount() ? sapMP[index] : nullptr;
        default:
            return nullptr;
    }
}

CSideMission* CMissionManager::GetSideMission(unsigned int index)
{
    return spSequence && index < _sideCount() ? sapSide[index] : nullptr;
}

// Looks at story, then side, then two-player, and the first index that is not -1 decides. If that
// index is out of range the result is null; the other kinds are not tried.
CMission* CMissionManager::GetCurrentMission()
{
    if (siCurrentStory >= 0)
        return GetMission(Mission::kTypeStory, static_cast<unsigned int>(siCurrentStory));
    if (siCurrentSide >= 0)
        return GetMission(Mission::kTypeSide, static_cast<unsigned int>(siCurrentSide));
    if (siCurrentMP >= 0)
        return GetMission(Mission::kTypeMP, static_cast<unsigned int>(siCurrentMP));
    return nullptr;
}

int CMissionManager::GetCurrentMissionIndex()
{
    // Uses the same order as GetCurrentMission, but tells neither the kind nor whether the mission
    // exists. It is -1 when none is current.
    return siCurrentStory >= 0 ? siCurrentStory : siCurrentSide >= 0 ? siCurrentSide : siCurrentMP;
}

const char* CMissionManager::GetCurrentMissionName()
{
    const CMission* mission = GetCurrentMission();
    // Gives an empty string and not null, so the result can be printed directly.
    return mission && mission->GetSpec() ? mission->GetSpec()->GetName() : "";
}

namespace {

// Ignores case and returns the first match. An empty name matches nothing, so an unset start name
// leaves the choice to progress.
template <class Spec>
int _findByName(Spec* const* specs, unsigned int count, const char* name)
{
    if (!name || !name[0])
        return -1;
    for (unsigned int i = 0; i < count; ++i)
        if (strcasecmp(specs[i]->GetName(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

int CMissionManager::FindStoryMissionByName(const char* name)
{
    return spSequence ? _findByName(spSequence->mapStory, spSequence->muStoryCount, name) : -1;
}

int CMissionManager::FindSideMissionByName(const char* name)
{
    return spSequence ? _findByName(spSequence->mapSide, spSequence->muSideCount, name) : -1;
}

int CMissionManager::FindMPMissionByName(const char* name)
{
    return spSequence ? _findByName(spSequence->mapMP, spSequence->muMPCount, name) : -1;
}

// Writes both outputs even on failure, as kTypeNone and -1. Story is searched before side and
// two-player, so for a trigger shared by two missions the first found wins.
bool CMissionManager::FindMissionFromTrigger(Mission::EType& type, int& index, const CMissionTrigger* trigger)
{
    type = Mission::kTypeNone;
    index = -1;
    if (!spSequence || !trigger)
        return false;
    for (unsigned int i = 0; i < spSequence->muStoryCount; ++i)
        if (spSequence->mapStory[i]->mpOpenWorldTrigger == trigger)
            return type = Mission::kTypeStory, index = static_cast<int>(i), true;
    for (unsigned int i = 0; i < spSequence->muSideCount; ++i)
        if (spSequence->mapSide[i]->mpOpenWorldTrigger == trigger)
            return type = Mission::kTypeSide, index = static_cast<int>(i), true;
    for (unsigned int i = 0; i < spSequence->muMPCount; ++i)
        if (spSequence->mapMP[i]->mpOpenWorldTrigger == trigger)
            return type = Mission::kTypeMP, index = static_cast<int>(i), true;
    return false;
}

// Numbers 1 to 10 map to themselves, and 11 to 23 go through the table: 11 gives 12, 12 gives 19
// and 21 gives 13. The result 11 never occurs, and 0 means out of range.
unsigned int CMissionManager::SequenceToID(unsigned int sequence)
{
    static const unsigned int kFrom11[] = {12, 19, 20, 21, 22, 23, 24, 14, 15, 16, 13, 17, 18};
    if (sequence >= 1 && sequence <= 10)
        return sequence;
    if (sequence >= 11 && sequence <= 23)
        return kFrom11[sequence - 11];
    return 0;
}

// ---- World from progress ----

void CMissionManager::ManageTriggers()
{
    if (!spSequence)
        return;
    const bool inMission = IsInAMission();
    const bool multiplayer = _isMultiplayer();
    for (unsigned int i = 0; i < spSequence->muStoryCount; ++i)
        if (CMissionTrigger* trigger = spSequence->mapStory[i]->mpOpenWorldTrigger)
        {
            // At most one story trigger is on: the one whose index equals progress. The lock
            // counts only while progress is 0, since a mission done on this map shows that the
            // story has reached it.
            const bool on = !inMission && static_cast<int>(i) == siStoryProgress && !multiplayer &&
                            !(sbStoryLocked && siStoryProgress == 0);
            on ? trigger->AutoEnable() : trigger->AutoDisable();
        }
    for (unsigned int i = 0; i < spSequence->muSideCount; ++i)
        if (CMissionTrigger* trigger = spSequence->mapSide[i]->mpOpenWorldTrigger)
        {
            // Side triggers need one player and a mission that is unlocked and not yet completed.
            // Two-player triggers below need more than one player and stay on after a completion.
            const bool on =
                !inMission && sapSide[i] && !sapSide[i]->IsLocked() && !sapSide[i]->IsCompleted() && !multiplayer;
            on ? trigger->AutoEnable() : trigger->AutoDisable();
        }
    for (unsigned int i = 0; i < spSequence->muMPCount; ++i)
        if (CMissionTrigger* trigger = spSequence->mapMP[i]->mpOpenWorldTrigger)
            (!inMission && multiplayer) ? trigger->AutoEnable() : trigger->AutoDisable();
}

// Rebuilds the group state from progress alone. Order decides for an object in several groups,
// since the last switch wins: side missions go first and story missions after, so the story has
// the final say.
void CMissionManager::ManageGroups()
{
    if (!spSequence)
        return;
    const unsigned int sides = _sideCount();
    for (unsigned int i = 0; i < sides; ++i)
        if (sapSide[i] && sapSide[i]->IsCompleted())
            sapSide[i]->GroupsComplete();
    // Unfinished missions are undone from last to first, so the earliest one is applied last. The
    // test comes before the decrement, which lets an unsigned index reach 0 and stop.
    for (unsigned int i = sides; i-- > 0;)
        if (sapSide[i] && !sapSide[i]->IsCompleted())
            sapSide[i]->GroupsFail();
    const unsigned int stories = _storyCount();
    for (unsigned int i = 0; i < stories && static_cast<int>(i) < siStoryProgress; ++i)
        if (sapStory[i])
            sapStory[i]->GroupsComplete();
    // With 4 missions and progress 2, the loop above completes 0 and 1, and this one undoes 3 and
    // then 2. Mission 2, the next to play, therefore sets the final state.
    for (unsigned int i = stories; i-- > 0 && static_cast<int>(i) >= siStoryProgress;)
        if (sapStory[i])
            sapStory[i]->GroupsFail();
}

// ---- Mission-scoped objects ----

bool CMissionManager::AddMissionEventID(uint64_t id)
{
    // An event already on the list counts as success, so a script may ask twice without using a
    // second slot.
    for (unsigned int i = 0; i < suEventIDs; ++i)
        if (sauEventIDs[i] == id)
            return true;
    if (suEventIDs >= kMaxEventIDs)
    {
        Qorv::Log::Warning("Missions", "the mission already watches %u events; event %llx is refused", kMaxEventIDs,
                           static_cast<unsigned long long>(id));
        return false;
    }
    sauEventIDs[suEventIDs++] = id;
    return true;
}

void CMissionManager::RemoveMissionEventID(uint64_t id)
{
    for (unsigned int i = 0; i < suEventIDs; ++i)
        if (sauEventIDs[i] == id)
        {
            // The event list keeps its order.
            std::memmove(&sauEventIDs[i], &sauEventIDs[i + 1], (suEventIDs - i - 1) * sizeof sauEventIDs[0]);
            --suEventIDs;
            return;
        }
}

bool CMissionManager::AddMissionSpawn(CGameOidProp* prop)
{
    if (!prop)
        return false;
    if (_contains(sapSpawns, suSpawns, prop))
        return true;
    // The listener is added only if there is room, so a refused prop is not left with one. True
    // means that the prop is on the list, whether new or already there.
    if (suSpawns >= kMaxSpawns || !prop->AddListener(&sListener))
    {
        Qorv::Log::Warning("Missions", "the mission already keeps %u spawns; %s is refused", kMaxSpawns,
                           prop->GetDebugName());
        return false;
    }
    sapSpawns[suSpawns++] = prop;
    return true;
}

namespace {

// Spawn points sit below the missions: a spawn held until its death outside
// a mission is kept by nobody.
bool keepSpawnForMission(CGameOidProp* prop)
{
    return !CMissionManager::IsInAMission() || CMissionManager::AddMissionSpawn(prop);
}
// Installs the hook during static initialisation, before any level loads. The variable exists only
// to run that call, hence the unused mark.
[[maybe_unused]] const bool sbMissionSpawnHook = (CSpawner::SetMissionSpawnHook(&keepSpawnForMission), true);

} // namespace

// A timer accepted here belongs to the mission: ExitCurrentMission despawns it. If it is destroyed
// earlier, the listener takes it off the list.
bool CMissionManager::AddMissionTimer(CSimpleTimer* timer)
{
    if (!timer)
        return false;
    if (_contains(sapTimers, suTimers, timer))
        return true;
    if (suTimers >= kMaxTimers || !timer->AddListener(&sListener))
    {
        Qorv::Log::Warning("Missions", "the mission already keeps %u timers; another is refused", kMaxTimers);
        return false;
    }
    sapTimers[suTimers++] = timer;
    return true;
}

bool CMissionManager::AddMissionHealthListener(CHealthListener* listener)
{
    if (!listener)
        return false;
    if (_contains(sapHealthListeners, suHealthListeners, listener))
        return true;
    if (suHealthListeners >= kMaxHealthListeners || !listener->AddListener(&sListener))
    {
        Qorv::Log::Warning("Missions", "the mission already keeps %u health listeners; another is refused",
                           kMaxHealthListeners);
        return false;
    }
    sapHealthListeners[suHealthListeners++] = listener;
    return true;
}

// The definition stores a plain object pointer that was not checked at link, so the class is
// tested here at each call. The result is null outside a mission or for another class.
CObjectiveManager* CMissionManager::GetObjectives()
{
    const CMission* mission = IsInAMission() ? GetCurrentMission() : nullptr;
    const CMissionSpec* spec = mission ? mission->GetSpec() : nullptr;
    CGameObject* object = spec ? spec->mpObjectiveManager : nullptr;
    return object ? static_cast<CObjectiveManager*>(object->GetAs(&CObjectiveManager::s_ClassInfo)) : nullptr;
}

bool CMissionManager::AddMissionVisualObject(CVisualObject* object)
{
    if (!object)
        return false;
    if (_contains(sapVisualObjects, suVisualObjects, object))
        return true;
    if (suVisualObjects >= kMaxVisualObjects || !object->AddListener(&sListener))
    {
        Qorv::Log::Warning("Missions", "the mission already keeps %u visual objects; %s is refused", kMaxVisualObjects,
                           object->GetDebugName());
        return false;
    }
    sapVisualObjects[suVisualObjects++] = object;
    return true;
}

bool CMissionManager::AddMissionDistanceListener(CDistanceListener* listener)
{
    if (!listener)
        return false;
    if (_contains(sapDistanceListeners, suDistanceListeners, listener))
        return true;
    if (suDistanceListeners >= kMaxDistanceListeners || !listener->AddListener(&sListener))
    {
        Qorv::Log::Warning("Missions", "the mission already keeps %u distance listeners; another is refused",
                           kMaxDistanceListeners);
        return false;
    }
    sapDistanceListeners[suDistanceListeners++] = listener;
    return true;
}

// Compares the handle as well as the pointer, because a new object may be created at the address
// of a destroyed conversation.
int CMissionManager::_findConversation(const CConversation* conversation)
{
    for (unsigned int i = 0; i < suConversations; ++i)
        if (saConversations[i].mpConversation == conversation &&
            CGameObject::FromHandle(saConversations[i].muHandle) == conversation)
            return static_cast<int>(i);
    return -1;
}

// Conversations get no destruction listener. Each entry keeps the handle and end event ID instead,
// so it can be checked and unregistered without touching the object.
bool CMissionManager::AddMissionConversation(CConversation* conversation)
{
    if (!conversation)
        return false;
    if (_findConversation(conversation) >= 0)
        return true;
    const uint64_t endEvent = conversation->GetEndEventId();
    if (suConversations >= kMaxConversations ||
        !Qorv::RegisterForEvent(endEvent, &EndMissionConvCallback, conversation))
    {
        Qorv::Log::Warning("Missions", "the mission already keeps %u conversations; %s is refused", kMaxConversations,
                           conversation->GetName());
        return false;
    }
    saConversations[suConversations++] = {conversation, conversation->GetHandle(), endEvent};
    return true;
}

// Takes a finished conversation off the list, so that its slot can be used again. The last entry
// moves into the gap, and the order is not kept.
void CMissionManager::EndMissionConvCallback(Qorv::Event&, void* conversation)
{
    const int index = _findConversation(static_cast<CConversation*>(conversation));
    if (index < 0)
        return;
    Qorv::UnregisterForEvent(saConversations[index].muEndEventID, &EndMissionConvCallback, conversation);
    saConversations[index] = saConversations[--suConversations];
}

// Forgets all watched conversations, then puts the one now playing back. The count is zeroed first
// so that AddMissionConversation does not take it for a known entry and registers its end event
// again.
void CMissionManager::ClearQueuedMissionConversations()
{
    for (unsigned int i = 0; i < suConversations; ++i)
        Qorv::UnregisterForEvent(saConversations[i].muEndEventID, &EndMissionConvCallback,
                                 saConversations[i].mpConversation);
    suConversations = 0;
    if (CConversation* playing = ConversationManager::GetCurrentConversation())
        AddMissionConversation(playing);
}

// Called when a listed object is destroyed. An object that is not on its list changes nothing.
void CMissionManager::ForgetObject(CGameObject* object)
{
    // The first class that matches names the one list the object can be on.
    if (auto* prop = static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)))
    {
        _remove(sapSpawns, suSpawns, prop);
        return;
    }
    if (auto* timer = static_cast<CSimpleTimer*>(object->GetAs(&CSimpleTimer::s_ClassInfo)))
    {
        _remove(sapTimers, suTimers, timer);
        return;
    }
    if (auto* placed = static_cast<CPlacedLocatable*>(object->GetAs(&CPlacedLocatable::s_ClassInfo)))
    {
        // GetAs gives a CPlacedLocatable pointer, so each list entry is converted to that base
        // before the comparison. _remove needs matching pointer types, so its swap with the last
        // entry is written out here.
        for (unsigned int i = 0; i < suVisualObjects; ++i)
            if (static_cast<CPlacedLocatable*>(sapVisualObjects[i]) == placed)
            {
                sapVisualObjects[i] = sapVisualObjects[--suVisualObjects];
                sapVisualObjects[suVisualObjects] = nullptr;
                return;
            }
        return;
    }
    if (auto* listener = static_cast<CDistanceListener*>(object->GetAs(&CDistanceListener::s_ClassInfo)))
        _remove(sapDistanceListeners, suDistanceListeners, listener);
    if (auto* listener = static_cast<CHealthListener*>(object->GetAs(&CHealthListener::s_ClassInfo)))
        _remove(sapHealthListeners, suHealthListeners, listener);
}

// Only passes the object on, which keeps the lists and their counts within the manager.
void CMissionObjectListener::OnGameObjectDestroyed(CGameObject* object)
{
    CMissionManager::ForgetObject(object);
}
