// The "qex" functions for cameras and the camera option, two-player messages
// and the lobby, inventory queries and guide hints, the rumble option and
// popup hints; and the camera functions added to the "game" table.
#include "game/script/LuaLibQexRows.h"

#include <lua.hpp>

#include "engine/shell/Variable.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CCameraLocatable.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/object/CGameObject.h"
#include "framework/script/GameLua.h"
#include "framework/script/Lua.h"
#include "game/main/CQexGameOptions.h"
#include "game/state/NetQex.h"
#include "game/menus/CGuideParams.h"
#include "game/menus/lobby/CShellLobby.h"
#include "game/hud/PopupHintSystem.h"
#include "game/state/CInventoryManager.h"
#include "game/player/CCameraAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"

namespace LuaLibQexRows {

namespace {

// Camera 0, the one cutscenes and mission cameras use, as a locatable camera;
// a script error without one.
CCameraLocatable* requiredLocatableCameraZero(lua_State* state, const char* name)
{
    // A missing camera 0 and a camera 0 of another class both end up as null here, so the one test
    // below covers both cases.
    CCamera* camera = CameraManager::GetCamera(0);
    auto* locatable = camera ? static_cast<CCameraLocatable*>(camera->GetAs(&CCameraLocatable::s_ClassInfo)) : nullptr;
    // luaL_error does not return to its caller, so on failure the script call ends here. The
    // callers test the pointer all the same.
    if (!locatable)
        luaL_error(state, "%s: camera 0 is no locatable camera", name);
    return locatable;
}

// The lobby functions below fetch the lobby through this on each call instead of keeping a
// pointer, so a call made while no lobby exists becomes a script error naming the function.
CShellLobby* requiredLobby(lua_State* state, const char* name)
{
    CShellLobby* lobby = CShellLobby::GetInstance();
    if (!lobby)
        luaL_error(state, "%s: there is no lobby", name);
    return lobby;
}

// A handle as the second argument is an object; anything else a text.
bool secondIsText(lua_State* state)
{
    // The count is tested first because lua_type gives LUA_TNONE for an absent argument, which is
    // not light userdata either: without the test a call with one argument would count as having a
    // text.
    return lua_gettop(state) >= 2 && lua_type(state, 2) != LUA_TLIGHTUSERDATA;
}

// Meant for when secondIsText is false: the second argument is then either light userdata, turned
// back into its object, or absent, which gives null.
CGameObject* secondObject(lua_State* state)
{
    return lua_gettop(state) >= 2 ? GameLua::ObjectFromHandleValue(lua_touserdata(state, 2)) : nullptr;
}

} // namespace

// Acts on the camera type that local player 0 is using at the moment. If that camera is missing or
// is no avatar camera, the call does nothing, while a missing player is a script error.
int qexSnapCameraBehindPlayer(lua_State* state)
{
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    if (!player)
        return luaL_error(state, "snap_camera_behind_player: there is no local player 0");
    CCamera* camera = player->GetCamera(player->GetCurrentCameraType());
    if (auto* avatar = camera ? static_cast<CCameraAvatar*>(camera->GetAs(&CCameraAvatar::s_ClassInfo)) : nullptr)
        avatar->SnapBehindAvatar();
    return 0;
}

// The boss camera is switched on through the mech itself, so the level must have one; without it
// the script gets an error and not a silent no-op.
int qexEnableGorboBossMissionCam(lua_State* state)
{
    CGameOidGorbo* gorbo = CSharedAvatarManager::Instance()->GetGorbo();
    if (!gorbo)
        return luaL_error(state, "enable_gorbo_boss_mission_cam: the level has no mech");
    gorbo->EnableBossCam();
    return 0;
}

int qexEnableUfoIslandBossCam(lua_State* state)
{
    CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo();
    if (!ufo)
        return luaL_error(state, "enable_ufo_island_boss_cam: the level has no saucer");
    ufo->EnableIslandBossCam();
    return 0;
}

// The near distance is in the data of the CCamera base, so any kind of camera 0 will do here,
// unlike the roll functions below, which need a locatable one.
int qexSetIgcCameraNearClip(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT};
    void* args[1];
    getRequiredArguments(state, "set_igc_camera_near_clip", 1, 1, tags, args);
    CCamera* camera = CameraManager::GetCamera(0);
    if (!camera)
        return luaL_error(state, "set_igc_camera_near_clip: there is no camera 0");
    camera->mData.mfNear = LuaArgFloat(args[0]);
    return 0;
}

int qexAllowCutsceneCameraRoll(lua_State* state)
{
    if (CCameraLocatable* camera = requiredLocatableCameraZero(state, "allow_cutscene_camera_roll"))
        camera->SetRollAllowed(true);
    return 0;
}

int qexDisallowCutsceneCameraRoll(lua_State* state)
{
    if (CCameraLocatable* camera = requiredLocatableCameraZero(state, "disallow_cutscene_camera_roll"))
    {
        camera->SetRollAllowed(false);
        // Forbidding roll is followed by setting the up vector to +Y, so that a tilt left by the
        // cutscene does not stay in the camera's data.
        camera->mData.mUp = Qorv::Vector3(0.0f, 1.0f, 0.0f);
    }
    return 0;
}

int qexSetCameraControlMode(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, "set_camera_control_mode", 1, 1, tags, args);
    const int mode = LuaArgInt(args[0]);
    // The range test keeps the cast to modes 0, 1 and 2. Another number, such as 3 or -1, leaves
    // the option as it was and raises no error.
    if (mode >= 0 && mode <= 2)
        CQexGameOptions::SetCameraControlMode(static_cast<CCameraAvatar::ECameraControlMode>(mode));
    return 0;
}

// The mode does not come back as a Lua result: the script passes the name of a shell variable, and
// the mode is written there as an integer.
int qexGetCameraControlMode(lua_State* state)
{
    const char* name = getOnlyTextArgument(state, "get_camera_control_mode");
    Qorv::Shell::Variable::SetIntegerValue(name, static_cast<int>(CQexGameOptions::GetCameraControlMode()));
    return 0;
}

// Calls the named script function directly, with one argument, and sends nothing itself. Only the
// function name goes through the tag table; the second argument may be a text or a handle, so it
// is read straight from the stack.
int qexSendNetMessage(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getRequiredArguments(state, "send_net_message", 1, 1, tags, args);
    const char* function = LuaArgText(args[0]);
    // With ("f", "abc") the text branch calls f with "abc"; with ("f", handle) f gets the object,
    // and with "f" alone it gets a null object. A number counts as text, since lua_tostring
    // converts it.
    if (secondIsText(state))
        Lua::CallFunction(function, lua_tostring(state, 2));
    else
        GameLua::CallFunction(function, secondObject(state));
    return 0;
}

// Accepts any arguments, changes nothing and returns no result, like its counterpart below.
int qexMirrorGroup(lua_State*)
{
    return 0;
}

int qexUnmirrorGroup(lua_State*)
{
    return 0;
}

int qexLobbyOnExit(lua_State* state)
{
    if (CShellLobby* lobby = requiredLobby(state, "lobby_on_exit"))
        lobby->OnExitLobby();
    return 0;
}

int qexLobbyOnServerChooseLevel(lua_State* state)
{
    if (CShellLobby* lobby = requiredLobby(state, "lobby_on_server_choose_level"))
        lobby->OnServerChooseLevel();
    return 0;
}

int qexLobbyAvailableGamesPageEnter(lua_State* state)
{
    if (CShellLobby* lobby = requiredLobby(state, "lobby_available_games_page_enter"))
        lobby->AvailableGamesPageEnter();
    return 0;
}

int qexLobbyOnClientChooseJoin(lua_State* state)
{
    if (CShellLobby* lobby = requiredLobby(state, "lobby_on_client_choose_join"))
        lobby->OnClientChooseJoin();
    return 0;
}

// Nil without the upgradeable; out of range reads as locked (the inventory checks).
int qexInventorymanagerGetUnlockstate(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getArguments(state, "inventorymanager_get_unlockstate", 0, 1, tags, args);
    if (!args[0])
    {
        lua_pushnil(state);
        return 1;
    }
    const int upgradeable = LuaArgInt(args[0]);
    // The sign is tested before the cast, since -1 as an unsigned int would reach the inventory as
    // 4294967295. A script can tell the cases apart: nil for no number, false for locked.
    lua_pushboolean(state, upgradeable >= 0 && CInventoryManager::Instance()->IsUpgradeableUnlocked(
                                                   static_cast<unsigned int>(upgradeable), false));
    return 1;
}

// Returns two booleans, unlocked first and selected second. There are two results even without a
// number, so a script can always assign both.
int qexInventorymanagerGetUnlockable(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getArguments(state, "inventorymanager_get_unlockable", 0, 1, tags, args);
    const int unlockable = args[0] ? LuaArgInt(args[0]) : -1;
    // A missing number has become -1 and fails this test like any other out-of-range one. Both
    // queries below are then skipped and the results are false, false.
    const bool valid = unlockable >= 0 && unlockable < static_cast<int>(CInventoryManager::kUnlockables);
    const CInventoryManager* inventory = CInventoryManager::Instance();
    lua_pushboolean(state, valid && inventory->IsUnlockableUnlocked(static_cast<unsigned int>(unlockable), false));
    lua_pushboolean(state, valid && inventory->IsUnlockableSelected(static_cast<unsigned int>(unlockable)));
    return 2;
}

int qexInventorymanagerUnlockHint(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getArguments(state, "inventorymanager_unlock_hint", 0, 1, tags, args);
    // The default of -1 stands for a missing number and fails the test below, so a call without
    // one unlocks nothing.
    const int hint = LuaArgInt(args[0], -1);
    if (hint >= 0)
        CInventoryManager::Instance()->SetGuideHintUnlocked(static_cast<unsigned int>(hint), true);
    return 0;
}

int qexInventorymanagerUnlockHintByName(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getArguments(state, "inventorymanager_unlock_hint_by_name", 0, 1, tags, args);
    const CGuideParams* guide = CGuideParams::GetInstance();
    if (!args[0] || !guide)
        return 0;
    const unsigned int hint = guide->GetHintFromNameTag(LuaArgText(args[0]));
    // The index found for the name is used only below kGuideHints; a lookup result outside that
    // range unlocks nothing and raises no error.
    if (hint < CInventoryManager::kGuideHints)
        CInventoryManager::Instance()->SetGuideHintUnlocked(hint, true);
    return 0;
}

int qexVibrationEnable(lua_State* state)
{
    const void* tags[] = {LuaArgType_BOOL};
    void* args[1];
    getRequiredArguments(state, "vibration_enable", 1, 1, tags, args);
    // The option is kept as an integer, 1 for on and 0 for off; vibration_is_enabled reads any
    // nonzero setting as on.
    CQexGameOptions::SetRumbleSetting(LuaArgBool(args[0]) ? 1 : 0);
    return 0;
}

int qexVibrationIsEnabled(lua_State* state)
{
    lua_pushboolean(state, CQexGameOptions::GetRumbleSetting() != 0);
    return 1;
}

int qexTriggerHint(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_BOOL};
    void* args[2];
    getRequiredArguments(state, "trigger_hint", 1, 2, tags, args);
    // Only the hint's name is required; the flag counts as false when the script leaves it out.
    PopupHintSystem::TriggerHint(LuaArgText(args[0]), LuaArgBool(args[1], false));
    return 0;
}

int qexCompleteHint(lua_State* state)
{
    PopupHintSystem::CompleteHint(getOnlyTextArgument(state, "complete_hint"));
    return 0;
}

int qexPopupEnable(lua_State* state)
{
    const void* tags[] = {LuaArgType_BOOL};
    void* args[1];
    getRequiredArguments(state, "popup_enable", 1, 1, tags, args);
    // The hint system's switch works the other way round, so the flag is inverted:
    // popup_enable(true) calls DisableHintSystem(false).
    PopupHintSystem::DisableHintSystem(!LuaArgBool(args[0]));
    return 0;
}

int qexPopupIsEnabled(lua_State* state)
{
    lua_pushboolean(state, PopupHintSystem::IsEnabled());
    return 1;
}

// ---- The "game" table's camera functions ----

// These cameras are the game's own now: the functions only read what they
// are given, so that a script passing the wrong kind still hears of it.
int qexSetCameraMode(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getArguments(state, "set_camera_mode", 0, 1, tags, args);
    return 0;
}

int qexHandoffCameraMode(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_FLOAT, LuaArgType_STRING};
    void* args[3];
    // None of the three is required, so a call without arguments passes too.
    getArguments(state, "handoff_camera_mode", 0, 3, tags, args);
    return 0;
}

int qexSetCameraFov(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[2];
    getArguments(state, "set_camera_fov", 0, 2, tags, args);
    return 0;
}

// Takes anything and does nothing.
int qexCameraDoesNothing(lua_State*)
{
    return 0;
}

// Camera 0's locator as a handle; view 0 then shows camera 0.
int qexGetPhysObjectCameraCamObj(lua_State* state)
{
    // The camera is fetched before the view is touched: without a locatable camera 0 the error
    // ends the call here, and view 0 keeps the camera it had.
    CCameraLocatable* camera = requiredLocatableCameraZero(state, "get_physobjectcamera_camobj");
    GameLua::PushObHandle(camera ? &camera->GetLocator() : nullptr);
    ViewManager::SetViewCamera(0, 0);
    return 1;
}

} // namespace LuaLibQexRows
