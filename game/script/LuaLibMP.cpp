// The referee's script table "mp", with the conventions of the "qex" table:
// arguments unpacked by tags, required ones checked, objects by handle or
// name, numbers returned as single floats.
#include "game/missions/mp/MPReferee.h"
#include "game/missions/mp/MPRefereeState.h"

#include <lua.hpp>

#include <cstdio>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/hud/CHudText.h"
#include "framework/hud/CHudTimer.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/script/GameLua.h"
#include "framework/script/LuaArguments.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CGameOidZeth.h"

namespace {

using MPRefereeState::Get;

// The one required INT argument of a setter.
int mpRequiredInt(lua_State* state, const char* name)
{
    // tags and args run in parallel: entry i of args is read according to entry i of tags, and the
    // two counts are the least and the most arguments accepted.
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, name, 1, 1, tags, args);
    return LuaArgInt(args[0]);
}

// The one optional STRING argument; null when left out.
const char* mpOptionalText(lua_State* state, const char* name)
{
    // A minimum of 0 makes the text optional, and callers pass the null on as "no name".
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getArguments(state, name, 0, 1, tags, args);
    return LuaArgText(args[0]);
}

// Requires a group: without one the script gets an error and the respawn points set earlier stay
// as they were.
int mpInitGeneralRespawnPoints(lua_State* state)
{
    auto* group = getOnlyObjectArgument<CObGroup>(state, "init_general_respawn_points");
    if (!group)
        return luaL_error(state, "init_general_respawn_points: no such object group");
    MPRefereeState::SetRespawnPoints(group);
    return 0;
}

int mpSelectNearestGeneralRespawnPoint(lua_State*)
{
    GameLua::PushObHandle(MPRefereeState::SelectNearestRespawnPoint());
    return 1;
}

// The player index names an entry of the player list: one outside it is a
// script error; a player of another machine or a missing object, nothing.
int mpZethTeleportToObject(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, &CLocatable::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, "zeth_teleport_to_object", 1, 2, tags, args);
    const int player = LuaArgInt(args[0]);
    // The index goes straight into smapPlayerList below, so it is checked first. With two players
    // 0 and 1 pass, and 2 raises the error.
    if (player < 0 || player >= MPRefereeState::NumPlayers())
        return luaL_error(state, "zeth_teleport_to_object: player index %d is not 0 to %d", player,
                          MPRefereeState::NumPlayers() - 1);
    auto* target = static_cast<CLocatable*>(args[1]);
    CPlayer* entry = CPlayerManager::smapPlayerList[player];
    // GetAs gives null for an entry that is not a CLocalPlayer, so a remote player ends in the
    // silent return below rather than in an error.
    auto* local = entry ? static_cast<CLocalPlayer*>(entry->GetAs(&CLocalPlayer::s_ClassInfo)) : nullptr;
    CGameOidZeth* zeth = local ? local->GetZeth() : nullptr;
    if (!target || !zeth)
        return 0;
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    target->GetProvidedPos(pos);
    target->GetProvidedRot(rot);
    zeth->ControlTeleport(pos, rot, Qorv::Vector3(0.0f, 0.0f, 0.0f));
    return 0;
}

int mpSetEndOfRoundCallback(lua_State* state)
{
    MPRefereeState::SetCallbackName(Get().macRoundEndCallback, mpOptionalText(state, "set_end_of_round_callback"));
    return 0;
}

// Called without a timer, it clears the pointer and the round has no HUD timer. A given timer is
// disabled at once, whatever state it was in.
int mpSetRoundHudTimer(lua_State* state)
{
    const void* tags[] = {&CHudTimer::s_ClassInfo};
    void* args[1];
    getArguments(state, "set_round_hud_timer", 0, 1, tags, args);
    auto* timer = static_cast<CHudTimer*>(args[0]);
    Get().mRoundTimer.SetPointer(timer);
    if (timer)
        timer->Disable();
    return 0;
}

int mpSetRoundDuration(lua_State* state)
{
    Get().miRoundDuration = mpRequiredInt(state, "set_round_duration");
    return 0;
}

int mpSetRoundWarningTime(lua_State* state)
{
    Get().miRoundWarningTime = mpRequiredInt(state, "set_round_warning_time");
    return 0;
}

// The outcome is normalised here and again in mpSetCoopMode, so a script may set the mode and the
// outcome in either order.
int mpSetRoundTimerElapseOutcome(lua_State* state)
{
    Get().miTimerElapseOutcome = mpRequiredInt(state, "set_round_timer_elapse_outcome");
    MPRefereeState::NormaliseElapseOutcome();
    return 0;
}

int mpForceEndOfRound(lua_State* state)
{
    // Read into a local before anything is stored, so a refused argument leaves no forced end
    // without an outcome. The function only records the request; it does not end the round itself.
    const int outcome = mpRequiredInt(state, "force_end_of_round");
    Get().mbRoundEndForced = true;
    Get().miForcedOutcome = outcome;
    return 0;
}

int mpSetCoopMode(lua_State* state)
{
    const void* tags[] = {LuaArgType_BOOL};
    void* args[1];
    getRequiredArguments(state, "set_coop_mode", 1, 1, tags, args);
    Get().mbCoopMode = LuaArgBool(args[0]);
    MPRefereeState::NormaliseElapseOutcome();
    return 0;
}

// No zone, or nil, passes null on, which is how a script takes a zone away again.
int mpSetCoopDefendZone(lua_State* state)
{
    const void* tags[] = {&CTriggerZone::s_ClassInfo};
    void* args[1];
    getArguments(state, "set_coop_defend_zone", 0, 1, tags, args);
    MPRefereeState::SetCoopDefendZone(static_cast<CTriggerZone*>(args[0]));
    return 0;
}

int mpSetCoopDefendZoneCallback(lua_State* state)
{
    MPRefereeState::SetCallbackName(Get().macDefendZoneCallback,
                                    mpOptionalText(state, "set_coop_defend_zone_callback"));
    return 0;
}

// Unknown class names are ignored.
int mpSetPlayerKillAiPoints(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, "set_player_kill_ai_points", 2, 2, tags, args);
    // KillPoints returns a pointer to the stored value for the class name, so the assignment
    // writes straight into the referee's state; null means the name is unknown.
    if (int* points = MPRefereeState::KillPoints(LuaArgText(args[0])))
        *points = LuaArgInt(args[1]);
    return 0;
}

int mpSetPlayerKillPlayerPoints(lua_State* state)
{
    Get().miPlayerKillPoints = mpRequiredInt(state, "set_player_kill_player_points");
    return 0;
}

int mpSetPlayerDiePoints(lua_State* state)
{
    Get().miDeathPoints = mpRequiredInt(state, "set_player_die_points");
    return 0;
}

// Local player i shows its score in the text named the base name and i + 1.
int mpSetPlayerScoreHudText(lua_State* state)
{
    const char* base = mpOptionalText(state, "set_player_score_hud_text");
    // Runs over all kMaxPlayers entries, not just the local players, so that texts from an earlier
    // call are cleared where no player or no base name applies.
    for (int i = 0; i < MPReferee::kMaxPlayers; ++i)
    {
        CHudText* text = nullptr;
        if (base && i < CPlayerManager::smiNumLocalPlayers && CObjectRegistry::spCurrentManager)
        {
            char name[96];
            // Script names count from 1: base "score" makes local player 0 look for "score1" and
            // player 1 for "score2".
            std::snprintf(name, sizeof name, "%s%d", base, i + 1);
            CNamedObject* object = CObjectRegistry::spCurrentManager->GetObjectByName(name);
            text = object ? static_cast<CHudText*>(object->GetAs(&CHudText::s_ClassInfo)) : nullptr;
        }
        Get().maScoreTexts[i].SetPointer(text);
    }
    return 0;
}

// Takes no arguments: the round uses what the setters stored before, so scripts should call those
// first.
int mpStartRound(lua_State*)
{
    MPRefereeState::StartRound();
    return 0;
}

int mpSetMsnDifficulty(lua_State* state)
{
    Get().miDifficulty = mpRequiredInt(state, "set_msn_difficulty");
    return 0;
}

int mpGetMsnDifficulty(lua_State* state)
{
    // Passed as a single float, which holds whole numbers exactly up to 16777216; a larger
    // difficulty could come back rounded.
    lua_pushnumber(state, static_cast<float>(Get().miDifficulty));
    return 1;
}

int mpSetMsnTimeindex(lua_State* state)
{
    Get().miTimeIndex = mpRequiredInt(state, "set_msn_timeindex");
    return 0;
}

int mpGetMsnTimeindex(lua_State* state)
{
    lua_pushnumber(state, static_cast<float>(Get().miTimeIndex));
    return 1;
}

// The script names on the left are what missions call, so renaming one breaks scripts, while the
// C++ names are free to change. The row of nulls marks the end, so new rows go before it.
const luaL_Reg kMPFunctions[] = {
    {"init_general_respawn_points", mpInitGeneralRespawnPoints},
    {"select_nearest_general_respawn_point", mpSelectNearestGeneralRespawnPoint},
    {"zeth_teleport_to_object", mpZethTeleportToObject},
    {"set_end_of_round_callback", mpSetEndOfRoundCallback},
    {"set_round_hud_timer", mpSetRoundHudTimer},
    {"set_round_duration", mpSetRoundDuration},
    {"set_round_warning_time", mpSetRoundWarningTime},
    {"set_round_timer_elapse_outcome", mpSetRoundTimerElapseOutcome},
    {"force_end_of_round", mpForceEndOfRound},
    {"set_coop_mode", mpSetCoopMode},
    {"set_coop_defend_zone", mpSetCoopDefendZone},
    {"set_coop_defend_zone_callback", mpSetCoopDefendZoneCallback},
    {"set_player_kill_ai_points", mpSetPlayerKillAiPoints},
    {"set_player_kill_player_points", mpSetPlayerKillPlayerPoints},
    {"set_player_die_points", mpSetPlayerDiePoints},
    {"set_player_score_hud_text", mpSetPlayerScoreHudText},
    {"start_round", mpStartRound},
    {"set_msn_difficulty", mpSetMsnDifficulty},
    {"get_msn_difficulty", mpGetMsnDifficulty},
    {"set_msn_timeindex", mpSetMsnTimeindex},
    {"get_msn_timeindex", mpGetMsnTimeindex},
    {nullptr, nullptr},
};

// Installed at start-up: the referee registers the table when a game starts.
[[maybe_unused]] const bool sbFunctionsInstalled = (MPReferee::SetFunctions(kMPFunctions), true);

} // namespace
