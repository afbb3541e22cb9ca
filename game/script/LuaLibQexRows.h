/*
 * Gives the library's source files one shared list of script functions, so that one file can name
 * functions defined in another. Each function has the signature Lua expects of a C function, so
 * its address can be handed to Lua without a wrapper. The inline helpers settle how numbers go out
 * to scripts and how an objective index comes in. The front end family also shares state between
 * calls: qexWiiSetupSlotText lists the save slots, the slot functions act on that list, and
 * qexShellWiiSetupSlot remembers a slot for qexShellWiiLoadSlot to load. ResetShellRows clears the
 * list and the remembered slot.
 */
#pragma once
// The "qex" functions kept outside LuaLibQex.cpp, by family, and the small
// helpers they share. Private to the library's own files. Each function takes
// the script state and returns the number of results it pushed.
#include "framework/script/LuaArguments.h"

#include <lua.hpp>

class CGameOidZeth;

namespace LuaLibQexRows {

// Numbers reach scripts as single floats, whatever the native type.
inline void PushNumber(lua_State* state, float value)
{
    // Rounding happens at the call, when an int or double argument is narrowed to the float
    // parameter. Whole numbers are exact up to 16777216; 16777217 reaches the script as 16777216,
    // so large ids or bit masks should not go through here.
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

// The objective index; a negative one (or NaN, read as INT_MIN) becomes one no manager has.
inline unsigned int objectiveIndex(void* arg)
{
    // The -1 given here falls into the negative branch below, so an argument read as -1 ends up as
    // the index no manager has.
    const int index = LuaArgInt(arg, -1);
    // All negative values fold into one: 3 stays 3, while -1, -2 and INT_MIN each become
    // 0xFFFFFFFF. A plain cast would turn -2 into 0xFFFFFFFE and INT_MIN into 0x80000000, so
    // callers would have more than one invalid index to expect.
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

// ---- Front end, pause menu, dialogs and save slots ----
// Forgets the listed slots and the remembered one (a new script state).
void ResetShellRows();
// Only asks the menu to close, by setting its close request. Without a pause menu instance the
// call does nothing and raises no error.
int qexPauseMenuDone(lua_State* state);
int qexPauseMenuDoNotReturn(lua_State* state);
int qexPauseMenuGotoMissionOrInvasion(lua_State* state);
int qexPauseMenuGotoMissionOrGuide(lua_State* state);
int qexPauseMenuReturnFromHints(lua_State* state);
int qexPauseMenuQuitMission(lua_State* state);
// Takes two required strings and passes them on in order; the menu itself decides which of them
// applies.
int qexPauseMenuMissionSetfocus(lua_State* state);
// Takes a script text to run, not a function. Leaving it out is allowed and makes the call do
// nothing.
int qexPauseMenuDoIfNotFirstMission(lua_State* state);
int qexResearchSetCurrentUpgradegroup(lua_State* state);
int qexResearchScreenDone(lua_State* state);
int qexUfoentrySetSelection(lua_State* state);
// Takes the text tag of the question, then optionally a script text for the box to use as its
// callback, then optionally a flag asking for the pause menu's controller. Returns at once; the
// answer comes in later through qexConfirmDialogOk or qexConfirmDialogCancel.
int qexConfirmDialogOpen(lua_State* state);
int qexConfirmDialogOk(lua_State* state);
int qexConfirmDialogCancel(lua_State* state);
// Takes one text tag. It uses the same box as qexConfirmDialogOpen, so opening a message replaces
// a question that is still up.
int qexConfirmMessageOpen(lua_State* state);
// Takes up to four tags in the order left icon, left text, right icon, right text. A tag left out
// blanks its field, so the call sets the whole bar and does not merge with what was there.
int qexShellSetHintTextTags(lua_State* state);
int qexShellSetLeftHintTextTags(lua_State* state);
int qexShellSetRightHintTextTags(lua_State* state);
// Takes the same four tags, with the slot number as the fifth argument. The bar changes only if
// that slot was listed as holding a save.
int qexShellSetHintTextTagsForSlot(lua_State* state);
// Here the slot number is the third argument, after the icon and text tags of the one side.
int qexShellSetLeftHintTextTagsForSlot(lua_State* state);
int qexShellSetRightHintTextTagsForSlot(lua_State* state);
int qexShellClearHintText(lua_State* state);
int qexShellClearLeftHintText(lua_State* state);
int qexShellClearRightHintText(lua_State* state);
// Takes two focus targets: the first is for when the ini data allows shell debugging, the second
// for when it does not.
int qexShellSetfocusIfDebugAllowed(lua_State* state);
int qexShellBack(lua_State* state);
// Takes a shell variable's name, a script text to run when its value is above zero, and optionally
// another for any other value. It needs a current page set and raises a script error without one.
int qexShellCommandIfPositive(lua_State* state);
// Takes the name of a registered audio stream object and a flag: true disables the stream, false
// enables it again.
int qexShellPauseMusic(lua_State* state);
// Must run before the functions that depend on a slot being in use. Until it has, every slot
// counts as free, so loads and slot hints do nothing and an overwrite is not asked about.
int qexWiiSetupSlotText(lua_State* state);
int qexWiiDeleteAllSaveData(lua_State* state);
// Takes the slot and optionally a page to show. It does not check whether the slot is in use;
// asking first is the job of qexWiiConfirmOnOverwrite.
int qexWiiNewOnSlot(lua_State* state);
int qexWiiConfirmOnOverwrite(lua_State* state);
int qexWiiConfirmOnLoad(lua_State* state);
// First half of loading: remembers the slot and can move to another page. Nothing is loaded until
// qexShellWiiLoadSlot is called.
int qexShellWiiSetupSlot(lua_State* state);
// Takes no argument. It loads the slot remembered by qexShellWiiSetupSlot and forgets it, so each
// load needs its own setup call.
int qexShellWiiLoadSlot(lua_State* state);
int qexShellFlowInit(lua_State* state);

// ---- Camera, network, lobby, inventory, vibration and hints; the "game" cameras ----
int qexSnapCameraBehindPlayer(lua_State* state);
int qexEnableGorboBossMissionCam(lua_State* state);
int qexEnableUfoIslandBossCam(lua_State* state);
int qexSetIgcCameraNearClip(lua_State* state);
int qexAllowCutsceneCameraRoll(lua_State* state);
int qexDisallowCutsceneCameraRoll(lua_State* state);
int qexSetCameraControlMode(lua_State* state);
int qexGetCameraControlMode(lua_State* state);
int qexSendNetMessage(lua_State* state);
int qexMirrorGroup(lua_State* state);
int qexUnmirrorGroup(lua_State* state);
int qexLobbyOnExit(lua_State* state);
int qexLobbyOnServerChooseLevel(lua_State* state);
int qexLobbyAvailableGamesPageEnter(lua_State* state);
int qexLobbyOnClientChooseJoin(lua_State* state);
int qexInventorymanagerGetUnlockstate(lua_State* state);
// Two booleans: the unlockable is unlocked, and switched on; both false out of range.
int qexInventorymanagerGetUnlockable(lua_State* state);
int qexInventorymanagerUnlockHint(lua_State* state);
int qexInventorymanagerUnlockHintByName(lua_State* state);
int qexVibrationEnable(lua_State* state);
int qexVibrationIsEnabled(lua_State* state);
int qexTriggerHint(lua_State* state);
int qexCompleteHint(lua_State* state);
int qexPopupEnable(lua_State* state);
int qexPopupIsEnabled(lua_State* state);
int qexSetCameraMode(lua_State* state);
int qexHandoffCameraMode(lua_State* state);
int qexSetCameraFov(lua_State* state);
int qexCameraDoesNothing(lua_State* state);
int qexGetPhysObjectCameraCamObj(lua_State* state);

// ---- Heat, spawning and spawn locks ----
int qexAddHeat(lua_State* state);
int qexSetHeatLevelQuiet(lua_State* state);
int qexGetHeatValue(lua_State* state);
int qexHeatManagerSetEnemyBipedCap(lua_State* state);
int qexHeatManagerSetEnemyVehicleCap(lua_State* state);
int qexHeatManagerSetTotalBipedCap(lua_State* state);
int qexHeatManagerSetTotalVehicleCap(lua_State* state);
int qexHeatManagerDespawnAll(lua_State* state);
int qexHeatManagerEnableSpawning(lua_State* state);
int qexHeatManagerDisableSpawning(lua_State* state);
int qexHeatManagerEnableSpawnedObjects(lua_State* state);
int qexHeatManagerDisableSpawnedObjects(lua_State* state);
int qexHeatManagerEnableSpawnedHumans(lua_State* state);
int qexHeatManagerDisableSpawnedHumans(lua_State* state);
int qexHeatManagerEnableSpawnedCars(lua_State* state);
int qexHeatManagerDisableSpawnedCars(lua_State* state);
int qexHeatManagerSetMaximumHeatlevel(lua_State* state);
int qexHeatManagerSetMinimumHeatlevel(lua_State* state);
int qexHeatManagerClearHeatlevelMinMax(lua_State* state);
int qexSpawnGroupDespawnAll(lua_State* state);
int qexSpawnAllInOuterRadius(lua_State* state);
int qexTurnOnSpecialAlert(lua_State* state);
int qexTurnOffSpecialAlert(lua_State* state);
int qexSpawnFromSpawnPoint(lua_State* state);
int qexAlwaysRegen(lua_State* state);
int qexAlwaysRegenGroup(lua_State* state);
int qexForceDespawn(lua_State* state);
int qexForceDespawnGroup(lua_State* state);
int qexLockSpawn(lua_State* state);
int qexLockSpawnGroup(lua_State* state);
int qexSpawnAi(lua_State* state);

// ---- AI behaviours, vehicles and bosses ----
int qexUserSetAiParams(lua_State* state);
int qexFearBomb(lua_State* state);
int qexAiFollow(lua_State* state);
int qexSetBaseBehavior(lua_State* state);
int qexSetAttackBehavior(lua_State* state);
int qexSetBaseBehaviorGroup(lua_State* state);
int qexPushBehavior(lua_State* state);
int qexPushBehaviorGroup(lua_State* state);
int qexSetOverrideHypnosisBehavior(lua_State* state);
int qexSetOverrideHostile(lua_State* state);
int qexIsHypnotized(lua_State* state);
int qexTankEnableWeapons(lua_State* state);
int qexMechSetTauntDelays(lua_State* state);
int qexScooterPlayThrowAnim(lua_State* state);
int qexDropoffPassengers(lua_State* state);
int qexSetPassengerOverride(lua_State* state);

} // namespace LuaLibQexRows
