// The "qex" functions through which mission scripts query and drive the
// running mission, its objectives and report, mark objects with beacons and
// minimap blips, queue the mission's conversations and make ambient sounds.
#include "game/script/LuaLibQexRows.h"

#include <lua.hpp>

#include <cstdint>
#include <cstring>

#include "framework/event/EventRegistry.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/media/CConversation.h"
#include "framework/media/CConversationPicker.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CObGroup.h"
#include "framework/script/GameLua.h"
#include "framework/sound/CAmbientSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/windows/CTextWindow.h"
#include "game/state/QexIni.h"
#include "game/hud/CQEXHud.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionManager.h"
#include "game/state/CMissionReport.h"
#include "game/missions/CObjectiveManager.h"
#include "game/actors/CGameOid.h"
#include "platform/Log.h"

namespace LuaLibQexRows {

namespace {

// The locatable side of an object argument; null when it has none.
CLocatable* qexLocatable(void* object)
{
    // The cast goes through CGameObject first because the void pointer came from an argument
    // checked against a game object class. GetAs then yields the CLocatable side or null, so a
    // game object that is not locatable ends up the same as a missing one.
    return object ? static_cast<CLocatable*>(static_cast<CGameObject*>(object)->GetAs(&CLocatable::s_ClassInfo))
                  : nullptr;
}

// A valid blip type from its script name; -1 for a missing or unknown name.
int qexBlipType(void* name)
{
    // The result stays a plain int so that -1 can be told apart from a real type. Callers must
    // test for type >= 0 before they cast it to EBlipType.
    return CMapBlip::GetBlipTypeFromName(name ? LuaArgText(name) : nullptr);
}

// A mission keeps the conversations it plays so its end can stop them. One
// it cannot keep would talk on into the open world: that is a script error,
// raised before anything plays.
void qexKeepMissionConversation(lua_State* state, const char* function, CConversation* conversation)
{
    // The order of the tests matters, because the last one does the keeping. A null conversation,
    // or a call in the open world, returns without touching the mission's list; only inside a
    // mission is the conversation added, and only a failed add falls through to the error.
    if (!conversation || !CMissionManager::IsInAMission() || CMissionManager::AddMissionConversation(conversation))
        return;
    // luaL_error does not return, so the caller's preload or trigger call after this helper is
    // never reached. The limit is cast because the variadic %d needs an int.
    luaL_error(state, "%s: the mission keeps %d conversations already", function,
               static_cast<int>(CMissionManager::kMaxConversations));
}

// Shared body of the three objective_is_ functions, which differ only in the script name used for
// errors and in the member function passed as query. The pointer type accepts const members only,
// so a setter cannot be passed by mistake.
int qexPushObjectiveQuery(lua_State* state, const char* function, bool (CObjectiveManager::*query)(unsigned int) const)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, function, 1, 1, tags, args);
    const CObjectiveManager* objectives = CMissionManager::GetObjectives();
    // The conditional covers the whole && expression, so the script gets false both when the query
    // says no and when there is no objective manager. A false result therefore does not prove that
    // a mission is running.
    lua_pushboolean(state, objectives && (objectives->*query)(objectiveIndex(args[0])) ? 1 : 0);
    return 1;
}

// The two-index counterpart of qexPushObjectiveQuery. Both indices pass through objectiveIndex and
// reach the query in the order the script gave them.
int qexPushSubObjectiveQuery(lua_State* state, const char* function,
                             bool (CObjectiveManager::*query)(unsigned int, unsigned int) const)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, function, 2, 2, tags, args);
    const CObjectiveManager* objectives = CMissionManager::GetObjectives();
    // As with single objectives, a missing objective manager answers false and raises no error, so
    // scripts may ask at any time.
    lua_pushboolean(state,
                    objectives && (objectives->*query)(objectiveIndex(args[0]), objectiveIndex(args[1])) ? 1 : 0);
    return 1;
}

// The group argument, when objectives exist: beacons and group blips belong to a mission.
CObGroup* qexMissionGroup(lua_State* state, const char* function, int count, const void** tags, void** args)
{
    // The arguments are fetched before the mission test, so args is filled even when the function
    // then returns null. The blip functions depend on this, since they read args[1] whatever the
    // result.
    getArguments(state, function, 0, count, tags, args);
    // A non-null result also proves that objectives exist. That is why the beacon functions can
    // call through GetObjectives() without testing it again. The cast requires the first entry of
    // tags to be CObGroup.
    return CMissionManager::GetObjectives() ? static_cast<CObGroup*>(args[0]) : nullptr;
}

} // namespace

// ---- Missions ----

int qexHudSetMissionGameoid(lua_State* state)
{
    const void* tags[] = {&CGameOid::s_ClassInfo};
    void* args[1];
    getArguments(state, "hud_set_mission_gameoid", 0, 1, tags, args);
    CQEXHud* hud = CQEXHud::Instance();
    // A missing game object is ignored and not passed on as null, so calling this without an
    // argument leaves the earlier choice in place.
    if (hud && args[0])
        hud->SetMissionGameOid(static_cast<CGameOid*>(args[0]));
    // The return value tells Lua how many results were pushed. The functions that only act return
    // 0, and those that answer a script must return exactly as many as they push.
    return 0;
}

// The state parameter is unnamed because no argument is read, but Lua's C function signature still
// requires it. Without a HUD the call has no effect.
int qexMissionHealthOn(lua_State*)
{
    if (CQEXHud* hud = CQEXHud::Instance())
        hud->SwitchMissionHealth(true);
    return 0;
}

int qexMissionHealthOff(lua_State*)
{
    if (CQEXHud* hud = CQEXHud::Instance())
        hud->SwitchMissionHealth(false);
    return 0;
}

int qexMissionIsStory(lua_State* state)
{
    lua_pushboolean(state, CMissionManager::IsInAStoryMission() ? 1 : 0);
    return 1;
}

int qexMissionIsSide(lua_State* state)
{
    lua_pushboolean(state, CMissionManager::IsInASideMission() ? 1 : 0);
    return 1;
}

int qexMissionGetLastCompletedStoryMission(lua_State* state)
{
    // This spec selects the story entries across all mission sets, so the result is a count of
    // items held, not a mission name or identifier. With three such items in the inventory the
    // script receives 3.
    const CInventoryManager::InventoryItemSpec story(CInventoryManager::kMissionSetAll,
                                                     CInventoryManager::kMissionDataStory);
    lua_pushnumber(state, static_cast<float>(CInventoryManager::Instance()->GetItemCount(story)));
    return 1;
}

int qexMissionFailCurrent(lua_State*)
{
    // Outside a mission there is nothing to fail, so the call is dropped and does not stay pending
    // for the next mission.
    if (CMissionManager::IsInAMission())
        CMissionManager::RequestFailCurrentMission();
    return 0;
}

int qexMissionLockOutFailure(lua_State*)
{
    // This function only sets the lock. It takes no argument with which a script could lift it
    // again.
    if (CMissionManager::IsInAMission())
        CMissionManager::SetFailLockedOut(true);
    return 0;
}

int qexMissionSetState(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getRequiredArguments(state, "mission_set_state", 1, 1, tags, args);
    // Unlike failing a mission, this makes no test for a running mission here; whenever a name was
    // given, the request goes to the mission manager.
    if (args[0])
        CMissionManager::RequestSetCurrentMissionState(LuaArgText(args[0]));
    return 0;
}

int qexMissionGetState(lua_State* state)
{
    // Lua makes its own copy of the string, so a later change of state does not alter what the
    // script already holds. A null pointer would reach the script as nil.
    lua_pushstring(state, CMissionManager::GetCurrentMissionState());
    return 1;
}

// Left out, the flag is true.
int qexMissionSetFailOnDeath(lua_State* state)
{
    const void* tags[] = {LuaArgType_BOOL};
    void* args[1];
    getArguments(state, "mission_set_fail_on_death", 0, 1, tags, args);
    // The flag belongs to the running mission. One given in the open world is discarded, so a
    // script has to set it after its mission has begun.
    if (CMissionManager::IsInAMission())
        CMissionManager::SetFailOnPlayerDeath(LuaArgBool(args[0], true));
    return 0;
}

// The mission name must fit the start-mission name whole: a longer one is
// refused before anything changes, rather than cut to another mission's name.
int qexLoadStreamWithMission(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING, LuaArgType_BOOL};
    void* args[3];
    getRequiredArguments(state, "load_stream_with_mission", 2, 3, tags, args);
    const char* stream = LuaArgText(args[0]);
    const char* mission = LuaArgText(args[1]);
    if (!stream || !mission)
        return 0;
    const size_t length = std::strlen(mission);
    // sizeof includes the byte for the terminator, hence >= and not >. A name of sizeof - 1
    // characters just fits, while one of sizeof characters is refused.
    if (length >= sizeof g_szStartMissionName)
        return luaL_error(state, "load_stream_with_mission: \"%s\" has %d characters; a mission name has at most %d",
                          mission, static_cast<int>(length), static_cast<int>(sizeof g_szStartMissionName - 1));
    // The extra byte copies the terminator, without which the tail of a longer, earlier name would
    // remain attached. The name and the flag below are both written before the level load is
    // requested, so they are in place by then.
    std::memcpy(g_szStartMissionName, mission, length + 1);
    // When the third argument is left out, the saved flag is used instead of a fixed default.
    g_bReallyStartAfterMission = LuaArgBool(args[2], g_bSavedStartAfterMission);
    Game::RequestLoadLevel(stream, nullptr, false);
    return 0;
}

// One or two local players, as the ini file allows; any other count is refused.
int qexDebugWiiSetNumberPlayers(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, "debug_wii_set_number_players", 1, 1, tags, args);
    const int players = LuaArgInt(args[0]);
    // The range is tested while the value is still signed. Cast first, -1 would become 4294967295
    // in the unsigned field.
    if (players < 1 || players > 2)
        return luaL_error(state, "debug_wii_set_number_players: %d players; 1 or 2 can play", players);
    g_IniData.muNumLocalPlayers = static_cast<uint32_t>(players);
    return 0;
}

// Undoes a registration identified by its object and two strings. All three must match what was
// registered, because the event id is looked up from them again and not passed in by the script.
int qexUnregisterForObjectMissionEvent(lua_State* state)
{
    const void* tags[] = {&CGameObject::s_ClassInfo, LuaArgType_STRING, LuaArgType_STRING};
    void* args[3];
    getRequiredArguments(state, "unregister_for_object_mission_event", 3, 3, tags, args);
    auto* object = static_cast<CGameObject*>(args[0]);
    if (!object || !args[1] || !args[2] || !CMissionManager::IsInAMission())
        return 0;
    const uint64_t id = object->GetEventID(LuaArgText(args[1]), LuaArgText(args[2]));
    // An id of 0 means that no such event was found, so unregistering something twice or something
    // never registered does nothing.
    if (id == 0)
        return 0;
    // The id is held in two places, the callback registry and the mission's own list. Both must
    // drop it; otherwise the mission would still hold the id of a callback that is gone.
    Qorv::UnRegisterScriptCallback(id);
    CMissionManager::RemoveMissionEventID(id);
    return 0;
}

// ---- Objectives and the report ----

int qexMissionReportShowStartWthConversation(lua_State* state)
{
    const void* tags[] = {&CConversation::s_ClassInfo};
    void* args[1];
    getArguments(state, "mission_report_show_start_wth_conversation", 0, 1, tags, args);
    // The conversation is optional: a null one is still passed on, so the queued mission start is
    // triggered either way. Only a missing report stops it.
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->TriggerQueuedMissionStart(static_cast<CConversation*>(args[0]));
    return 0;
}

int qexObjectivesHideDisplay(lua_State*)
{
    if (CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->HideObjectives();
    return 0;
}

int qexObjectiveSetFailed(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, "objective_set_failed", 1, 1, tags, args);
    // The arguments are checked before this test, so a badly called script gets its error even
    // when no objectives exist; a correct call is then simply ignored.
    if (CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->SetObjectiveFailed(objectiveIndex(args[0]));
    return 0;
}

int qexObjectiveIsActive(lua_State* state)
{
    return qexPushObjectiveQuery(state, "objective_is_active", &CObjectiveManager::IsObjectiveActive);
}

int qexObjectiveIsComplete(lua_State* state)
{
    return qexPushObjectiveQuery(state, "objective_is_complete", &CObjectiveManager::IsObjectiveComplete);
}

int qexObjectiveIsFailed(lua_State* state)
{
    return qexPushObjectiveQuery(state, "objective_is_failed", &CObjectiveManager::IsObjectiveFailed);
}

int qexSubObjectiveSetFailed(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, "sub_objective_set_failed", 2, 2, tags, args);
    if (CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->SetSubObjectiveFailed(objectiveIndex(args[0]), objectiveIndex(args[1]));
    return 0;
}

int qexSubObjectiveIsActive(lua_State* state)
{
    return qexPushSubObjectiveQuery(state, "sub_objective_is_active", &CObjectiveManager::IsSubObjectiveActive);
}

int qexSubObjectiveIsComplete(lua_State* state)
{
    return qexPushSubObjectiveQuery(state, "sub_objective_is_complete", &CObjectiveManager::IsSubObjectiveComplete);
}

int qexSubObjectiveIsFailed(lua_State* state)
{
    return qexPushSubObjectiveQuery(state, "sub_objective_is_failed", &CObjectiveManager::IsSubObjectiveFailed);
}

int qexMissionReportDone(lua_State*)
{
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->SetDone();
    return 0;
}

// A tag left out clears it.
int qexMissionReportSetFailureTag(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getArguments(state, "mission_report_set_failure_tag", 0, 1, tags, args);
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->SetFailureReasonTagName(LuaArgText(args[0]));
    return 0;
}

// ---- Beacons ----

int qexRemoveObjectiveBeacon(lua_State* state)
{
    const void* tags[] = {&CGameObject::s_ClassInfo};
    void* args[1];
    getArguments(state, "remove_objective_beacon", 0, 1, tags, args);
    CLocatable* locatable = qexLocatable(args[0]);
    CObjectiveManager* objectives = CMissionManager::GetObjectives();
    // An object without a locatable side is skipped without an error, as is a call made when there
    // are no objectives.
    if (objectives && locatable)
        objectives->RemoveBeacon(locatable);
    return 0;
}

int qexGroupAddObjectiveBeacons(lua_State* state)
{
    const void* tags[] = {&CObGroup::s_ClassInfo};
    void* args[1];
    // A null group stands for two cases, no group given and no objectives, and both end here
    // without effect.
    if (CObGroup* group = qexMissionGroup(state, "group_add_objective_beacons", 1, tags, args))
        CMissionManager::GetObjectives()->AddBeaconsToGroup(group);
    return 0;
}

int qexGroupRemoveObjectiveBeacons(lua_State* state)
{
    const void* tags[] = {&CObGroup::s_ClassInfo};
    void* args[1];
    if (CObGroup* group = qexMissionGroup(state, "group_remove_objective_beacons", 1, tags, args))
        CMissionManager::GetObjectives()->RemoveBeaconsFromGroup(group);
    return 0;
}

int qexClearObjectiveBeacons(lua_State*)
{
    if (CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->ClearBeacons();
    return 0;
}

int qexSetShowOnlyClosestObjectiveBeacon(lua_State* state)
{
    const void* tags[] = {LuaArgType_BOOL};
    void* args[1];
    getRequiredArguments(state, "set_show_only_closest_objective_beacon", 1, 1, tags, args);
    // The setting is stored in the current objective manager. Given while there is none, it is
    // lost and must be set again once a mission has objectives.
    if (CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->SetShowClosestBeaconOnly(LuaArgBool(args[0]));
    return 0;
}

// ---- Minimap blips ----

int qexAddMinimapBlip(lua_State* state)
{
    const void* tags[] = {&CGameObject::s_ClassInfo, LuaArgType_STRING};
    void* args[2];
    getArguments(state, "add_minimap_blip", 0, 2, tags, args);
    const int type = qexBlipType(args[1]);
    CLocatable* locatable = qexLocatable(args[0]);
    CQEXHud* hud = CQEXHud::Instance();
    // An unknown type name, an object with no location and a missing HUD all lead to no blip and
    // no script error. A misspelt type name in a script therefore shows itself only by the blip
    // not appearing.
    if (type >= 0 && locatable && hud)
        hud->AddBlip(static_cast<CMapBlip::EBlipType>(type), locatable, false);
    return 0;
}

int qexRemoveMinimapBlip(lua_State* state)
{
    const void* tags[] = {&CGameObject::s_ClassInfo, LuaArgType_STRING};
    void* args[2];
    getArguments(state, "remove_minimap_blip", 0, 2, tags, args);
    const int type = qexBlipType(args[1]);
    CLocatable* locatable = qexLocatable(args[0]);
    CQEXHud* hud = CQEXHud::Instance();
    // Removal names the type as well as the object, so a script has to pass both here, just as it
    // did when adding the blip.
    if (type >= 0 && locatable && hud)
        hud->RemoveBlip(static_cast<CMapBlip::EBlipType>(type), locatable);
    return 0;
}

// Unlike a single blip, a group's blips need a mission with objectives.
int qexGroupAddMinimapBlips(lua_State* state)
{
    const void* tags[] = {&CObGroup::s_ClassInfo, LuaArgType_STRING};
    void* args[2];
    // This call has to come before args[1] is read, because it is what fills the array.
    CObGroup* group = qexMissionGroup(state, "group_add_minimap_blips", 2, tags, args);
    const int type = qexBlipType(args[1]);
    CQEXHud* hud = CQEXHud::Instance();
    if (group && type >= 0 && hud)
        hud->AddBlipsInGroup(static_cast<CMapBlip::EBlipType>(type), group);
    return 0;
}

int qexGroupRemoveMinimapBlips(lua_State* state)
{
    const void* tags[] = {&CObGroup::s_ClassInfo, LuaArgType_STRING};
    void* args[2];
    CObGroup* group = qexMissionGroup(state, "group_remove_minimap_blips", 2, tags, args);
    const int type = qexBlipType(args[1]);
    CQEXHud* hud = CQEXHud::Instance();
    if (group && type >= 0 && hud)
        hud->RemoveBlipsInGroup(static_cast<CMapBlip::EBlipType>(type), group);
    return 0;
}

int qexSetMinimapBlipAlwaysShow(lua_State* state)
{
    const void* tags[] = {&CGameObject::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getRequiredArguments(state, "set_minimap_blip_always_show", 2, 2, tags, args);
    CLocatable* locatable = qexLocatable(args[0]);
    CQEXHud* hud = CQEXHud::Instance();
    // The setting is made on the object and not on one blip type, which is why no type name is
    // taken here.
    if (locatable && hud)
        hud->SetAlwaysShow(locatable, LuaArgBool(args[1]));
    return 0;
}

// ---- Conversations ----

int qexPreloadAndPlayMissionConversation(lua_State* state)
{
    auto* conversation = getOnlyObjectArgument<CConversation>(state, "preload_and_play_mission_conversation");
    if (!conversation)
        return 0;
    // Keeping comes before the preload, so that a full list leaves through the script error with
    // nothing loaded.
    qexKeepMissionConversation(state, "preload_and_play_mission_conversation", conversation);
    ConversationManager::PreloadConversation(conversation);
    return 0;
}

int qexPlayMissionConversation(lua_State* state)
{
    auto* conversation = getOnlyObjectArgument<CConversation>(state, "play_mission_conversation");
    if (!conversation)
        return 0;
    qexKeepMissionConversation(state, "play_mission_conversation", conversation);
    // This differs from the preload variant only in this call, which hands the conversation
    // straight to the trigger.
    ConversationManager::TriggerConversation(conversation);
    return 0;
}

// The name of the conversation the picker chose; nil when it had none.
int qexPlayMissionConversationPicked(lua_State* state)
{
    auto* picker = getOnlyObjectArgument<CConversationPicker>(state, "play_mission_conversation_picked");
    // A missing picker returns no value at all, while a picker that chooses nothing returns an
    // explicit nil. An assignment in a script sees nil in both cases.
    if (!picker)
        return 0;
    CConversation* conversation = picker->PickConversation();
    if (!conversation)
    {
        lua_pushnil(state);
        return 1;
    }
    qexKeepMissionConversation(state, "play_mission_conversation_picked", conversation);
    ConversationManager::TriggerConversation(conversation);
    lua_pushstring(state, conversation->GetName());
    return 1;
}

// A conversation that advances with its sound is not the mission's to start.
int qexTriggerMissionConversation(lua_State* state)
{
    // The first five arguments are required: name, text window, advance type, queue type and a
    // number. The last string may be left out.
    const void* tags[] = {LuaArgType_STRING, &CTextWindow::s_ClassInfo, LuaArgType_STRING,
                          LuaArgType_STRING, LuaArgType_FLOAT,          LuaArgType_STRING};
    void* args[6];
    getRequiredArguments(state, "trigger_mission_conversation", 5, 6, tags, args);
    const char* name = LuaArgText(args[0]);
    const char* advance = LuaArgText(args[2]);
    const char* queue = LuaArgText(args[3]);
    // The comparison is exact and case-sensitive, so only "Sound" is turned away. This happens
    // before the conversation is kept, so a refused call uses no place in the mission's list.
    if (!name || !advance || !queue || std::strcmp(advance, "Sound") == 0)
        return 0;
    // The mission keeps the object, but the trigger below works by name, hence the lookup here. If
    // the lookup gives null, nothing is kept and the name is still passed to the trigger.
    qexKeepMissionConversation(state, "trigger_mission_conversation", ConversationManager::GetConversationByName(name));
    ConversationManager::TriggerConversation(
        name, static_cast<CTextWindow*>(args[1]),
        static_cast<EConversationAdvanceType>(ConversationManager::GetAdvanceType(advance)),
        static_cast<EConversationQueueType>(ConversationManager::GetQueueType(queue)), LuaArgFloat(args[4]),
        LuaArgText(args[5]));
    return 0;
}

int qexClearConversationQueue(lua_State*)
{
    // Two stores are emptied, the manager's queue and the mission's queued conversations. Clearing
    // only the first would leave the mission's entries behind.
    ConversationManager::ClearConversationQueue();
    CMissionManager::ClearQueuedMissionConversations();
    return 0;
}

// ---- Ambient sound ----

// A managed sound of the named archetype; a null handle when there is none.
int qexCreateAmbientSoundObject(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[3];
    getRequiredArguments(state, "create_ambient_sound_object", 3, 3, tags, args);
    // A missing name and an unknown one both give a null archetype, in which case no sound is
    // built.
    CSoundArchetype* archetype = args[0] ? CSoundArchetype::GetArchetype(LuaArgText(args[0])) : nullptr;
    CAmbientSound* sound =
        archetype ? new CAmbientSound(archetype, LuaArgFloat(args[1]), LuaArgFloat(args[2])) : nullptr;
    if (sound)
    {
        sound->Init();
        // On success the framework takes over the sound. On failure it still belongs to this
        // function, which must destroy it and clear the pointer, or the script would get a handle
        // to a dead object.
        if (!CGameObject::ManageObject(sound))
        {
            CGameObject::DestroyObject(sound);
            sound = nullptr;
        }
    }
    // A handle is pushed in every case, null included, to match the single result announced by the
    // return value.
    GameLua::PushObHandle(sound);
    return 1;
}

int qexToggleAmbientSound(lua_State* state)
{
    auto* sound = getOnlyObjectArgument<CAmbientSound>(state, "toggle_ambient_sound");
    if (!sound)
        return 0;
    // The sound's present state decides the direction, so two calls in a row leave it as it was. A
    // script that needs a definite state has to know the current one first.
    if (sound->IsEnabled())
        sound->Disable();
    else
        sound->Enable();
    return 0;
}

} // namespace LuaLibQexRows
