#pragma once
// The "qex" functions kept outside LuaLibQex.cpp, by family, and the small
// helpers they share. Private to the library's own files.
#include "framework/script/LuaArguments.h"

#include <lua.hpp>

class CGameOidZeth;

namespace LuaLibQexRows {

// Numbers reach scripts as single floats, whatever the native type.
inline void PushNumber(lua_State* state, float value)
{
    lua_pushnumber(state, value);
}

// Local player i's own on-foot alien, or null.
CGameOidZeth* LocalPlayerZeth(int index);

// Avatars, player and leash.
int getTarget(lua_State* state);
int zethGetBodysnatchTarget(lua_State* state);
int zethGetBodysnatchTargetAnimObjectName(lua_State* state);
int zethReleaseBodySnatch(lua_State* state);
int zethTeleportToObject(lua_State* state);
int setAvatar(lua_State* state);
int getPlayerViewportNumber(lua_State* state);
int getZethType(lua_State* state);
int getGorboType(lua_State* state);
int getUfoType(lua_State* state);
int setSwitchToZethAllowed(lua_State* state);
int proximityleashEnable(lua_State* state);
int proximityleashDisable(lua_State* state);
int proximityleashSetTargetAi(lua_State* state);
int proximityleashSetDistanceLimits(lua_State* state);
int proximityleashSetTimeLimit(lua_State* state);
int proximityleashAddTimeToCurrentClock(lua_State* state);
int moveUfoToLandingZone(lua_State* state);
int summonUfoToLandingZone(lua_State* state);
int summonGorboToLandingZone(lua_State* state);
int canGorboBeSummoned(lua_State* state);
int canUfoBeSummoned(lua_State* state);

// Props and placed objects.
int userSetPropParams(lua_State* state);
int getPropType(lua_State* state);
int getPropMass(lua_State* state);
int getPropArchetypeName(lua_State* state);
int setPropPkTargetable(lua_State* state);
int setPropUfoCarryable(lua_State* state);
int groupSetPropInvulnerable(lua_State* state);
int killGameoidInIgc(lua_State* state);
int attachToGameoidBone(lua_State* state);
int createVisualMissionObject(lua_State* state);
int createIgcZeth(lua_State* state);
int setPropShaderAnimTimeScale(lua_State* state);
int setPropShaderAnimTimePercent(lua_State* state);
int setLocatorpropShaderAnimTimeScale(lua_State* state);
int setLocatorpropShaderAnimTimePercent(lua_State* state);
int visualobjectCloneZethTextureSetup(lua_State* state);
int visualobjectClonePropTextureSetup(lua_State* state);
int visualobjectTurnZombie(lua_State* state);

} // namespace LuaLibQexRows
