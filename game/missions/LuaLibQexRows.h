#pragma once
// The native functions of the "qex" table that live outside LuaLibQex.cpp,
// for its registration table, and the small helpers the rows share. Each
// function takes the script state and returns the number of results it pushed.
#include "framework/script/LuaArguments.h"

struct lua_State;

// The objective index; a negative one (or NaN, read as INT_MIN) becomes one no manager has.
inline unsigned int objectiveIndex(void* arg)
{
    const int index = LuaArgInt(arg, -1);
    return index < 0 ? 0xFFFFFFFFu : static_cast<unsigned int>(index);
}

// ---- Missions, objectives and the report ----
int qexHudSetMissionGameoid(lua_State* state);
int qexMissionHealthOn(lua_State* state);
int qexMissionHealthOff(lua_State* state);
int qexMissionIsStory(lua_State* state);
int qexMissionIsSide(lua_State* state);
int qexMissionGetLastCompletedStoryMission(lua_State* state);
int qexMissionFailCurrent(lua_State* state);
int qexMissionLockOutFailure(lua_State* state);
int qexMissionSetState(lua_State* state);
int qexMissionGetState(lua_State* state);
int qexMissionSetFailOnDeath(lua_State* state);
int qexLoadStreamWithMission(lua_State* state);
int qexDebugWiiSetNumberPlayers(lua_State* state);
int qexUnregisterForObjectMissionEvent(lua_State* state);
int qexMissionReportShowStartWthConversation(lua_State* state);
int qexObjectivesHideDisplay(lua_State* state);
int qexObjectiveSetFailed(lua_State* state);
int qexObjectiveIsActive(lua_State* state);
int qexObjectiveIsComplete(lua_State* state);
int qexObjectiveIsFailed(lua_State* state);
int qexSubObjectiveSetFailed(lua_State* state);
int qexSubObjectiveIsActive(lua_State* state);
int qexSubObjectiveIsComplete(lua_State* state);
int qexSubObjectiveIsFailed(lua_State* state);
int qexMissionReportDone(lua_State* state);
int qexMissionReportSetFailureTag(lua_State* state);

// ---- Beacons, minimap blips, conversations and sound ----
int qexRemoveObjectiveBeacon(lua_State* state);
int qexGroupAddObjectiveBeacons(lua_State* state);
int qexGroupRemoveObjectiveBeacons(lua_State* state);
int qexClearObjectiveBeacons(lua_State* state);
int qexSetShowOnlyClosestObjectiveBeacon(lua_State* state);
int qexAddMinimapBlip(lua_State* state);
int qexRemoveMinimapBlip(lua_State* state);
int qexGroupAddMinimapBlips(lua_State* state);
int qexGroupRemoveMinimapBlips(lua_State* state);
int qexSetMinimapBlipAlwaysShow(lua_State* state);
int qexPreloadAndPlayMissionConversation(lua_State* state);
int qexPlayMissionConversation(lua_State* state);
int qexPlayMissionConversationPicked(lua_State* state);
int qexTriggerMissionConversation(lua_State* state);
int qexClearConversationQueue(lua_State* state);
int qexCreateAmbientSoundObject(lua_State* state);
int qexToggleAmbientSound(lua_State* state);
