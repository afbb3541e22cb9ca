// Compiles and runs arbitrary text as a level script in the level's own
// script state (the framework's and the game's libraries included), then
// calls its set-up function. The game's instruction budget, made small, stops
// any script after a fixed number of instructions, so a loop cannot hang the
// fuzzer. Scripts find two
// named objects ("Helper", of a class no script function asks for, and
// "Spot", a locator) and the global "stale", a handle of a destroyed object.
// What the game's script functions change beyond the script state is put
// back after each input, and the objects they made are destroyed.
#include "framework/script/Lua.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/media/VideoManager.h"
#include "engine/core/io/SaveDataManager.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CSimpleTimer.h"
#include "framework/script/GameLua.h"
#include "framework/script/game/LuaLibGame.h"
#include "fuzz/Harnesses.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/heat/CSpawner.h"
#include "game/menus/StartupSequence.h"
#include "game/state/CGameModeMain.h"
#include "game/state/QexIni.h"
#include "game/state/CMissionManager.h"
#include "game/missions/CParamBlockInitUnlockState.h"
#include "game/world/CScriptHelper.h"
#include "game/missions/mp/MPReferee.h"
#include "game/script/LuaLibQex.h"
#include "game/state/ProtoControls.h"
#include "game/state/CSharedAvatarManager.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace QorvFuzz {

namespace {

constexpr int kInstructionLimit = 200000;

// The game's instruction budget, made small for the fuzzer and given back.
class CSmallBudget
{
public:
    CSmallBudget() : miBudget(::Lua::GetInstructionBudget()) { ::Lua::SetInstructionBudget(kInstructionLimit); }
    ~CSmallBudget() { ::Lua::SetInstructionBudget(miBudget); }
    CSmallBudget(const CSmallBudget&) = delete;
    CSmallBudget& operator=(const CSmallBudget&) = delete;

private:
    int miBudget;
};

// The game-wide switches and requests that script functions set.
class CScriptWorldState
{
    static constexpr int kSaveFlowPolls = 100000;

public:
    CScriptWorldState()
        : mQexIni(g_QexIniData), mIni(g_IniData), mbReallyStart(g_bReallyStartAfterMission),
          mbSavedStart(g_bSavedStartAfterMission), meMoodSource(GameSpecific::GetMoodControlSource()),
          miMood(GameSpecific::GetMoodLevel()), muAvatarFlags(CSharedAvatarManager::Instance()->GetFlags()),
          mbForceDefault(CGameOidAI::IsDefaultBehaviorForced()), mbDesignControls(ProtoControls::GetDesignControls()),
          mbAutosave(CMissionManager::GetAutosaveOnCompletion()),
          mbInitialUnlocks(InventoryParams::CParamBlockInitUnlockState::AreInitialUnlocksEnabled()),
          mbLevelRequested(Game::GetLevelChangeRequest() != Game::kLevelChangeNone),
          mbFadeBlock(CGameModeMain::IsPropFadeBlockRequested()), mbSpecialAlert(CSpawner::sbSpecialAlert),
          mbSpawnAllInOuter(CSpawner::sbSpawnAllInOuterRadius), mbStartupRunning(StartupSequence::IsRunning())
    {
        std::memcpy(macStartMission, g_szStartMissionName, sizeof macStartMission);
    }
    ~CScriptWorldState()
    {
        // A save flow a script began ("new_game" autosaving first) would
        // finish in a later frame and ask for its level then: finish it
        // here, so the level request below is taken back with the rest.
        for (int i = 0; i < kSaveFlowPolls && Qorv::SaveDataManager::GetState() != Qorv::SaveDataManager::kStateIdle;
             ++i)
            Qorv::SaveDataManager::Update(0.0f), std::this_thread::yield();
        g_QexIniData = mQexIni;
        g_IniData = mIni;
        g_bReallyStartAfterMission = mbReallyStart;
        g_bSavedStartAfterMission = mbSavedStart;
        std::memcpy(g_szStartMissionName, macStartMission, sizeof macStartMission);
        GameSpecific::SetMoodControlSource(meMoodSource);
        GameSpecific::SetMoodLevel(miMood);
        CSharedAvatarManager* avatars = CSharedAvatarManager::Instance();
        avatars->SetSwitchToUfoAllowed((muAvatarFlags & CSharedAvatarManager::kFlagSwitchToUfoAllowed) != 0);
        avatars->SetSwitchToGorboAllowed((muAvatarFlags & CSharedAvatarManager::kFlagSwitchToGorboAllowed) != 0);
        CGameOidAI::ForceDefaultBehavior(mbForceDefault);
        ProtoControls::SetDesignControls(mbDesignControls);
        CMissionManager::SetAutosaveOnCompletion(mbAutosave);
        InventoryParams::CParamBlockInitUnlockState::EnableInitialUnlocks(mbInitialUnlocks);
        if (!mbLevelRequested)
            Game::CancelLevelChangeRequest();
        if (!mbFadeBlock)
            CGameModeMain::CancelPropFadeBlockRequest();
        CSpawner::sbSpecialAlert = mbSpecialAlert;
        CSpawner::sbSpawnAllInOuterRadius = mbSpawnAllInOuter;
        // Boot movies a script queued ("shell_flow_init") would end by
        // returning to the front end in the next game's frame: drop them.
        if (!mbStartupRunning && StartupSequence::IsRunning())
            VideoManager::Flush();
    }
    CScriptWorldState(const CScriptWorldState&) = delete;
    CScriptWorldState& operator=(const CScriptWorldState&) = delete;

private:
    SQexIniData mQexIni;
    SIniData mIni;
    char macStartMission[sizeof g_szStartMissionName];
    bool mbReallyStart;
    bool mbSavedStart;
    GameSpecific::EMoodControlSource meMoodSource;
    int miMood;
    uint8_t muAvatarFlags;
    bool mbForceDefault;
    bool mbDesignControls;
    bool mbAutosave;
    bool mbInitialUnlocks;
    bool mbLevelRequested;
    bool mbFadeBlock;
    bool mbSpecialAlert;
    bool mbSpawnAllInOuter;
    bool mbStartupRunning;
};

std::vector<CGameObject*> managedObjects()
{
    std::vector<CGameObject*> objects;
    if (const CGameObject::ObjectList* list = CGameObject::GetManagedList())
        for (const CGameObject::ObjectList::Node* node = list->GetHead(); node;
             node = CGameObject::ObjectList::GetNext(node))
            objects.push_back(node->data);
    return objects;
}

// A managed object the input made and that was not asked to go yet, or null.
CGameObject* newestManaged(const std::vector<CGameObject*>& before, const std::vector<CGameObject*>& asked)
{
    for (CGameObject* object : managedObjects())
        if (std::find(before.begin(), before.end(), object) == before.end() &&
            std::find(asked.begin(), asked.end(), object) == asked.end())
            return object;
    return nullptr;
}

template <class T>
T* makeNamed(CObjectRegistry& registry, const char* name)
{
    auto* object = new T();
    object->SetName(name);
    registry.AddObject(object);
    return object;
}

// Calls every "qex" and "game" function with the arguments of the text, each
// in its own protected call: "for every row: f(<arguments>)".
std::string everyRowWith(const std::string& arguments)
{
    return "function GBL_SetUpLevel()\n"
           "    for _, library in ipairs({qex, game}) do\n"
           "        for _, f in pairs(library) do\n"
           "            if type(f) == 'function' then pcall(f" +
           (arguments.empty() ? std::string() : ", " + arguments) +
           ") end\n"
           "        end\n"
           "    end\n"
           "end\n";
}

} // namespace

bool Lua(const uint8_t* data, size_t size)
{
    static const bool sbReady = [] {
        Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
        CGameObject::InitGlobalLists();
        return true;
    }();
    (void)sbReady;
    if (!::Lua::Init(Qorv::Memory::kCategoryScripts))
        return false;
    CObjectRegistry* previousRegistry = CObjectRegistry::spCurrentManager;
    CObjectRegistry registry;
    CObjectRegistry::spCurrentManager = &registry;
    const std::vector<CGameObject*> before = managedObjects();
    bool accepted = false;
    {
        CScriptWorldState world;
        makeNamed<CScriptHelper>(registry, "Helper");
        makeNamed<CLocator>(registry, "Spot");
        auto* gone = new CSimpleTimer();
        LuaLibGame::Init();
        LuaLibQex::Init();
        MPReferee::Init();
        ::Lua::SetReportErrors(false);
        lua_State* state = ::Lua::GetLuaState();
        GameLua::PushObHandle(gone);
        lua_setglobal(state, "stale");
        CGameObject::DestroyObject(gone);
        CSmallBudget budget;
        accepted = ::Lua::LoadBuffer(reinterpret_cast<const char*>(data), static_cast<int>(size)) == ::Lua::kStatusOk;
        if (accepted)
        {
            const int setUp = ::Lua::CallFunction("GBL_SetUpLevel");
            (void)setUp;
        }
        ::Lua::Shutdown();
        ::Lua::SetReportErrors(true);
        MPReferee::ResetForTests();
        // One at a time: destroying an object may take others with it. One
        // only marked dead stays listed until the purge: it is not asked twice.
        std::vector<CGameObject*> asked;
        for (CGameObject* made = newestManaged(before, asked); made; made = newestManaged(before, asked))
        {
            asked.push_back(made);
            CGameObject::DestroyObject(made);
        }
        CGameObject::PurgeDeadObjects();
        // A script may have destroyed either by name.
        for (const char* name : {"Helper", "Spot"})
            CGameObject::DestroyObject(registry.GetObjectByName(name));
    }
    CObjectRegistry::spCurrentManager = previousRegistry;
    return accepted;
}

std::vector<SSeed> LuaSeeds()
{
    return {
        {"setup.lua", TextBytes("-- a level's set-up with its helpers\n"
                                "local counts = {}\n"
                                "function Count(name)\n"
                                "    counts[name] = (counts[name] or 0) + 1\n"
                                "    return counts[name]\n"
                                "end\n"
                                "function GBL_SetUpLevel()\n"
                                "    for i = 1, 10 do Count(\"tick\" .. (i % 3)) end\n"
                                "    local parts = {}\n"
                                "    for word in string.gmatch(\"a b c\", \"%a+\") do table.insert(parts, word) end\n"
                                "    return table.concat(parts, \",\")\n"
                                "end\n")},
        {"loop.lua", TextBytes("function GBL_SetUpLevel()\n"
                               "    local n = 0\n"
                               "    while n < 1000 do n = n + 1 end\n"
                               "end\n")},
        // Every game script function with bad arguments: a script error or nothing.
        {"rows_none.lua", TextBytes(everyRowWith(""))},
        {"rows_nil.lua", TextBytes(everyRowWith("nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil"))},
        {"rows_types.lua", TextBytes(everyRowWith("{}, true, {1, 'x'}, print, {}, false, {}, true, {}, {}, {}, {}"))},
        {"rows_nan.lua", TextBytes(everyRowWith("0/0, 0/0, 0/0, 0/0, 0/0, 0/0, 0/0, 0/0, 0/0, 0/0, 0/0, 0/0"))},
        {"rows_huge.lua",
         TextBytes(everyRowWith("1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30"))},
        {"rows_tiny.lua",
         TextBytes(everyRowWith("-1e30, -1e30, -1e30, -1e30, -1e30, -1e30, -1e30, -1e30, -1e30, -1e30, -1e30, -1e30"))},
        {"rows_names.lua", TextBytes(everyRowWith("'Helper', 'Spot', 'Helper', 'Nobody', 'Helper', 'Spot', 'Helper', "
                                                  "'Spot', 'Helper', 'Spot', 'Helper', 'Spot'"))},
        {"rows_stale.lua",
         TextBytes(everyRowWith("stale, stale, stale, stale, stale, stale, stale, stale, stale, stale, stale, stale"))},
        // The mission, objective, report, beacon, blip, conversation and sound
        // functions of "qex" with nothing, nil, wrong types, NaN, huge numbers,
        // over-long names and a null handle: a script error or nothing. (No
        // valid text: a state or a level load would outlive the run.)
        {"qex-missions.lua",
         TextBytes("local rows = {\"hud_set_mission_gameoid\", \"mission_health_on\", \"mission_health_off\",\n"
                   "    \"mission_is_story\", \"mission_is_side\", \"mission_get_last_completed_story_mission\",\n"
                   "    \"mission_fail_current\", \"mission_lock_out_failure\", \"mission_set_state\",\n"
                   "    \"mission_get_state\", \"mission_set_fail_on_death\", \"load_stream_with_mission\",\n"
                   "    \"debug_wii_set_number_players\", \"unregister_for_object_mission_event\",\n"
                   "    \"mission_report_show_start_wth_conversation\", \"objectives_hide_display\",\n"
                   "    \"objective_set_failed\", \"objective_is_active\", \"objective_is_complete\",\n"
                   "    \"objective_is_failed\", \"sub_objective_set_failed\", \"sub_objective_is_active\",\n"
                   "    \"sub_objective_is_complete\", \"sub_objective_is_failed\", \"mission_report_done\",\n"
                   "    \"mission_report_set_failure_tag\", \"remove_objective_beacon\",\n"
                   "    \"group_add_objective_beacons\", \"group_remove_objective_beacons\",\n"
                   "    \"clear_objective_beacons\", \"set_show_only_closest_objective_beacon\",\n"
                   "    \"add_minimap_blip\", \"remove_minimap_blip\", \"group_add_minimap_blips\",\n"
                   "    \"group_remove_minimap_blips\", \"set_minimap_blip_always_show\",\n"
                   "    \"preload_and_play_mission_conversation\", \"play_mission_conversation\",\n"
                   "    \"play_mission_conversation_picked\", \"trigger_mission_conversation\",\n"
                   "    \"clear_conversation_queue\", \"create_ambient_sound_object\", \"toggle_ambient_sound\"}\n"
                   "function GBL_SetUpLevel()\n"
                   "    local none = qex.create_ambient_sound_object(\"NoArchetype\", 1, 1)\n"
                   "    local long = string.rep(\"M\", 64)\n"
                   "    local nan = 0 / 0\n"
                   "    for _, name in ipairs(rows) do\n"
                   "        local f = qex[name]\n"
                   "        pcall(f)\n"
                   "        pcall(f, nil)\n"
                   "        pcall(f, nil, nil, nil, nil, nil, nil)\n"
                   "        pcall(f, true, false, true, false, true, false)\n"
                   "        pcall(f, {}, {1, 2}, {}, {}, {}, {})\n"
                   "        pcall(f, nan, nan, nan, nan, nan, nan)\n"
                   "        pcall(f, 1e30, -1e30, 1e30, -1e30, 1e30, -1e30)\n"
                   "        pcall(f, none, none, none, none, none, none)\n"
                   "        if name ~= \"mission_set_state\" then\n"
                   "            pcall(f, long, long, long, long, long, long)\n"
                   "        end\n"
                   "    end\n"
                   "end\n")},
        // Every "mp" function with nothing, nil, wrong types, NaN, huge and
        // out-of-range numbers, over-long names and a stale handle, then a
        // round started and ended by script: a script error or nothing.
        {"mp-rows.lua", TextBytes("function GBL_SetUpLevel()\n"
                                  "    local long = string.rep(\"R\", 80)\n"
                                  "    local nan = 0 / 0\n"
                                  "    for _, f in pairs(mp) do\n"
                                  "        pcall(f)\n"
                                  "        pcall(f, nil, nil)\n"
                                  "        pcall(f, {}, true)\n"
                                  "        pcall(f, nan, nan)\n"
                                  "        pcall(f, 1e30, 'Spot')\n"
                                  "        pcall(f, -1e30, 'Spot')\n"
                                  "        pcall(f, long, 3)\n"
                                  "        pcall(f, stale, stale)\n"
                                  "        pcall(f, 'Helper', 'Spot')\n"
                                  "    end\n"
                                  "    mp.set_end_of_round_callback(long)\n"
                                  "    mp.start_round()\n"
                                  "    mp.force_end_of_round(2)\n"
                                  "end\n")}};
}

} // namespace QorvFuzz
