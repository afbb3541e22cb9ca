// The "qex" functions on the player, the three avatars and the proximity
// leash. Functions that act on the player use the contextual alien while a
// callback runs for one, else every local player's alien or local player 0's.
#include "game/script/LuaLibQexRows.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/script/GameLua.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CPropArchetype.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/world/CZethProximityLeash.h"

namespace LuaLibQexRows {

CGameOidZeth* LocalPlayerZeth(int index)
{
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(index);
    return player ? player->GetZeth() : nullptr;
}

namespace {

CGameOidZeth* contextualZeth()
{
    CGameOid* oid = LuaLibQex::GetContextualZeth();
    return oid ? static_cast<CGameOidZeth*>(oid->GetAs(&CGameOidZeth::s_ClassInfo)) : nullptr;
}

// The position of local player 0's alien, which the summons measure from;
// false (with a script error raised) without one.
bool playerZeroZethPos(lua_State* state, const char* name, Qorv::Vector3& pos)
{
    CGameOidZeth* zeth = LocalPlayerZeth(0);
    if (!zeth)
    {
        luaL_error(state, "%s: local player 0 has no alien", name);
        return false;
    }
    zeth->GetProvidedPos(pos);
    return true;
}

// The level's saucer or mech, which these functions require: a script error without it.
CGameOidUfo* requiredUfo(lua_State* state, const char* name)
{
    CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo();
    if (!ufo)
        luaL_error(state, "%s: the level has no saucer", name);
    return ufo;
}

CGameOidGorbo* requiredGorbo(lua_State* state, const char* name)
{
    CGameOidGorbo* gorbo = CSharedAvatarManager::Instance()->GetGorbo();
    if (!gorbo)
        luaL_error(state, "%s: the level has no mech", name);
    return gorbo;
}

// The leash of the first argument, then the other arguments' tags; null when
// no leash is named.
CZethProximityLeash* leashArguments(lua_State* state, const char* name, int required, int count, const void** tags,
                                    void** args)
{
    tags[0] = &CZethProximityLeash::s_ClassInfo;
    getRequiredArguments(state, name, required, count, tags, args);
    return static_cast<CZethProximityLeash*>(args[0]);
}

// A leash function that takes one required number of seconds; NaN refuses the
// call, as such a time never runs out.
CZethProximityLeash* leashSeconds(lua_State* state, const char* name, float& seconds)
{
    const void* tags[] = {nullptr, LuaArgType_FLOAT};
    void* args[2];
    CZethProximityLeash* leash = leashArguments(state, name, 2, 2, tags, args);
    seconds = LuaArgFloat(args[1]);
    if (std::isnan(seconds))
        luaL_error(state, "%s: the time is not a number", name);
    return leash;
}

// The next player's target past a teleport target: the locatable named after
// the object with the player's number, else the previous spot moved by
// (1, 0, 3) turned by the spot's yaw.
void nextTeleportSpot(const char* baseName, int playerNumber, Qorv::Vector3& pos, Qorv::Quat& rot)
{
    char name[128];
    std::snprintf(name, sizeof name, "%s%d", baseName, playerNumber);
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* named = registry ? registry->GetObjectByName(name) : nullptr;
    auto* spot = named ? static_cast<CPlacedLocatable*>(named->GetAs(&CPlacedLocatable::s_ClassInfo)) : nullptr;
    if (spot)
    {
        spot->GetProvidedPos(pos);
        spot->GetProvidedRot(rot);
        return;
    }
    const float c = rot.w * rot.w - rot.y * rot.y;
    const float s = 2.0f * rot.y * rot.w;
    pos.x += c + 3.0f * s;
    pos.z += 3.0f * c - s;
}

} // namespace

int getTarget(lua_State* state)
{
    lua_pushstring(state, "wii");
    return 1;
}

int zethGetBodysnatchTarget(lua_State* state)
{
    const CGameOidZeth* zeth = contextualZeth();
    CGameOidAIHuman* human = zeth ? zeth->GetBodySnatchTarget() : nullptr;
    if (!human)
    {
        lua_pushnil(state);
        return 1;
    }
    GameLua::PushObHandle(human);
    return 1;
}

// The snatched human's animated-object archetype name: what the cutscene
// shows in its place.
int zethGetBodysnatchTargetAnimObjectName(lua_State* state)
{
    const CGameOidZeth* zeth = contextualZeth();
    if (!zeth)
        zeth = LocalPlayerZeth(0);
    const CGameOidAIHuman* human = zeth ? zeth->GetBodySnatchTarget() : nullptr;
    const CPropArchetype* archetype = human ? human->GetPropArchetype() : nullptr;
    const CVisualArchetype* visual = archetype ? archetype->mpVisualArchetype : nullptr;
    if (!visual)
    {
        lua_pushnil(state);
        return 1;
    }
    lua_pushstring(state, visual->GetName());
    return 1;
}

int zethReleaseBodySnatch(lua_State*)
{
    if (CGameOidZeth* zeth = contextualZeth())
    {
        zeth->ReleaseBodySnatch();
        return 0;
    }
    for (int i = 0; i < CPlayerManager::kMaxLocalPlayers; ++i)
        if (CGameOidZeth* zeth = LocalPlayerZeth(i))
            zeth->ReleaseBodySnatch();
    return 0;
}

// The contextual alien to the object; else each local player's alien, player
// 0 to the object and each later one to its own spot beside it.
int zethTeleportToObject(lua_State* state)
{
    auto* target = getOnlyObjectArgument<CPlacedLocatable>(state, "zeth_teleport_to_object");
    if (!target)
        return luaL_error(state, "zeth_teleport_to_object: no such locatable");
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    target->GetProvidedPos(pos);
    target->GetProvidedRot(rot);
    const Qorv::Vector3 still(0.0f, 0.0f, 0.0f);
    if (CGameOidZeth* zeth = contextualZeth())
    {
        zeth->ControlTeleport(pos, rot, still);
        return 0;
    }
    for (int i = 0; i < CPlayerManager::kMaxLocalPlayers; ++i)
    {
        if (i > 0)
            nextTeleportSpot(target->GetName(), i + 1, pos, rot);
        if (CGameOidZeth* zeth = LocalPlayerZeth(i))
            zeth->ControlTeleport(pos, rot, still);
    }
    return 0;
}

// Player 0 changes avatar, only in a game of at most one player. Kinds
// outside the four are refused: they would index the player's avatar tables.
int setAvatar(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, "set_avatar", 1, 1, tags, args);
    const int kind = LuaArgInt(args[0]);
    if (kind < CPlayer::kAvatarModeZeth || kind > CPlayer::kAvatarModeNone)
        return luaL_error(state, "set_avatar: avatar kind %d is not 0 to 3", kind);
    if (CPlayerManager::smiNumPlayers > 1)
        return 0;
    if (CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0))
        player->SetAvatarMode(static_cast<CPlayer::EAvatarMode>(kind));
    return 0;
}

// For player number n (from 1), its local-player number when it plays on
// this machine; with no number, the contextual alien's; else -1.
int getPlayerViewportNumber(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getArguments(state, "get_player_viewport_number", 0, 1, tags, args);
    int viewport = -1;
    if (args[0])
    {
        const int number = LuaArgInt(args[0]);
        CPlayer* player =
            number >= 1 && number <= CPlayerManager::kMaxPlayers && number <= CPlayerManager::smiNumPlayers
                ? CPlayerManager::smapPlayerList[number - 1]
                : nullptr;
        auto* local = player ? static_cast<CLocalPlayer*>(player->GetAs(&CLocalPlayer::s_ClassInfo)) : nullptr;
        if (local)
            viewport = local->GetLocalPlayerIndex() + 1;
    }
    else if (CGameOid* zeth = LuaLibQex::GetContextualZeth())
    {
        for (int i = 0; i < CPlayerManager::kMaxLocalPlayers; ++i)
        {
            const CLocalPlayer* local = CPlayerManager::GetLocalPlayer(i);
            if (local && static_cast<CGameOid*>(local->GetZeth()) == zeth)
                viewport = local->GetLocalPlayerIndex() + 1;
        }
    }
    PushNumber(state, static_cast<float>(viewport));
    return 1;
}

int getZethType(lua_State* state)
{
    PushNumber(state, static_cast<float>(CPlayer::kAvatarModeZeth));
    return 1;
}

int getUfoType(lua_State* state)
{
    PushNumber(state, static_cast<float>(CPlayer::kAvatarModeUfo));
    return 1;
}

int getGorboType(lua_State* state)
{
    PushNumber(state, static_cast<float>(CPlayer::kAvatarModeGorbo));
    return 1;
}

int setSwitchToZethAllowed(lua_State* state)
{
    const void* tags[] = {LuaArgType_BOOL};
    void* args[1];
    getRequiredArguments(state, "set_switch_to_zeth_allowed", 1, 1, tags, args);
    const bool allowed = LuaArgBool(args[0]);
    for (int i = 0; i < CPlayerManager::kMaxLocalPlayers; ++i)
        if (CLocalPlayer* player = CPlayerManager::GetLocalPlayer(i))
            player->SetSwitchToZethAllowed(allowed);
    return 0;
}

int proximityleashEnable(lua_State* state)
{
    if (auto* leash = getOnlyObjectArgument<CZethProximityLeash>(state, "proximityleash_enable"))
        leash->Enable();
    return 0;
}

int proximityleashDisable(lua_State* state)
{
    if (auto* leash = getOnlyObjectArgument<CZethProximityLeash>(state, "proximityleash_disable"))
        leash->Disable();
    return 0;
}

// A null actor (or none given) lets the leash go of its target.
int proximityleashSetTargetAi(lua_State* state)
{
    const void* tags[] = {nullptr, &CGameOidAI::s_ClassInfo};
    void* args[2];
    if (CZethProximityLeash* leash = leashArguments(state, "proximityleash_set_target_ai", 1, 2, tags, args))
        leash->SetTargetGameOidAI(static_cast<CGameOidAI*>(args[1]));
    return 0;
}

int proximityleashSetDistanceLimits(lua_State* state)
{
    const void* tags[] = {nullptr, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[3];
    if (CZethProximityLeash* leash = leashArguments(state, "proximityleash_set_distance_limits", 3, 3, tags, args))
        leash->SetDistanceLimits(LuaArgFloat(args[1]), LuaArgFloat(args[2]));
    return 0;
}

int proximityleashSetTimeLimit(lua_State* state)
{
    float seconds = 0.0f;
    if (CZethProximityLeash* leash = leashSeconds(state, "proximityleash_set_time_limit", seconds))
        leash->SetTimeLimit(seconds);
    return 0;
}

int proximityleashAddTimeToCurrentClock(lua_State* state)
{
    float seconds = 0.0f;
    if (CZethProximityLeash* leash = leashSeconds(state, "proximityleash_add_time_to_current_clock", seconds))
        leash->AddTimeToCurrentClock(seconds);
    return 0;
}

int moveUfoToLandingZone(lua_State* state)
{
    const void* tags[] = {&CPlacedLocatable::s_ClassInfo};
    void* args[1];
    getArguments(state, "move_ufo_to_landing_zone", 0, 1, tags, args);
    CGameOidUfo* ufo = requiredUfo(state, "move_ufo_to_landing_zone");
    if (ufo && args[0])
        ufo->TeleportToLandingZone(*static_cast<CPlacedLocatable*>(args[0]));
    return 0;
}

int summonUfoToLandingZone(lua_State* state)
{
    CGameOidUfo* ufo = requiredUfo(state, "summon_ufo_to_landing_zone");
    Qorv::Vector3 pos;
    if (ufo && playerZeroZethPos(state, "summon_ufo_to_landing_zone", pos))
        ufo->Summon(pos);
    return 0;
}

int summonGorboToLandingZone(lua_State* state)
{
    CGameOidGorbo* gorbo = requiredGorbo(state, "summon_gorbo_to_landing_zone");
    Qorv::Vector3 pos;
    if (gorbo && playerZeroZethPos(state, "summon_gorbo_to_landing_zone", pos))
        gorbo->Summon(pos);
    return 0;
}

int canUfoBeSummoned(lua_State* state)
{
    CGameOidUfo* ufo = requiredUfo(state, "can_ufo_be_summoned");
    Qorv::Vector3 pos;
    const bool can = ufo && playerZeroZethPos(state, "can_ufo_be_summoned", pos) && ufo->CanBeSummoned(pos);
    PushNumber(state, can ? 1.0f : 0.0f);
    return 1;
}

int canGorboBeSummoned(lua_State* state)
{
    CGameOidGorbo* gorbo = requiredGorbo(state, "can_gorbo_be_summoned");
    Qorv::Vector3 pos;
    const bool can = gorbo && playerZeroZethPos(state, "can_gorbo_be_summoned", pos) && gorbo->CanBeSummoned(pos);
    PushNumber(state, can ? 1.0f : 0.0f);
    return 1;
}

} // namespace LuaLibQexRows
