/*
 * Provides the script functions of the "qex" table and a few camera functions that are added to
 * the "game" table. A typical function unpacks its arguments by type tags into an array of
 * pointers, narrows the object it was given, and hands the work to a manager or an actor, mostly
 * doing nothing when that object is absent. Functions that create cars, timers, distance listeners
 * or zap effects give the script a handle to keep. The remaining rows point to functions in
 * LuaLibQexRows. Init loads both tables into a script state, and a static initialiser at the end
 * installs Init with the script module.
 */
#include "game/script/LuaLibQex.h"
#include "game/bosses/LuaLibMech.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/script/LuaLibQexRows.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/io/SaveDataManager.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CLuaZapFlash.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/Game.h"
#include "framework/media/CCutscene.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/CSimpleTimer.h"
#include "framework/script/GameLua.h"
#include "framework/script/Lua.h"
#include "framework/script/LuaArguments.h"
#include "framework/sound/CMoodControlledMusic.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/visual/CMesh.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/state/CGameModeMain.h"
#include "game/main/CQexSaveData.h"
#include "game/state/NetQex.h"
#include "game/state/QexIni.h"
#include "game/missions/CHealthListener.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionManager.h"
#include "game/state/CMissionReport.h"
#include "game/missions/CObjectiveManager.h"
#include "game/missions/CParamBlockInitUnlockState.h"
#include "game/missions/CQexLuaScriptModule.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/CPlayerRespawnManager.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CGameOidGateArm.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CGameOidSatelliteAntenna.h"
#include "game/ai/CLocatorProp.h"
#include "game/ai/CLocatorPropManager.h"
#include "game/bosses/cars/CCarArchetype.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CLuaZapperEffect.h"
#include "game/weapons/CWeapon.h"
#include "game/weapons/CWeaponZapper.h"
#include "game/world/CDistanceListener.h"
#include "game/world/CHoloPlosk.h"
#include "game/world/CTriggerObject.h"
#include "platform/Log.h"

namespace {

// A new flash on the mesh; its handle, or nil without a mesh.
int createZapFlash(lua_State* state)
{
    CMesh* mesh = getOnlyObjectArgument<CMesh>(state, "create_zap_flash");
    if (!mesh)
    {
        lua_pushnil(state);
        return 1;
    }
    auto* flash = new CLuaZapFlash(mesh);
    if (!flash)
    {
        lua_pushnil(state);
        return 1;
    }
    // Enabled before the handle goes out, so the script needs no second call to start the flash.
    // It lasts beyond this call; destroy_zap_flash is the script's way to end it.
    flash->Enable();
    GameLua::PushObHandle(flash);
    return 1;
}

// Marks the flash for death instead of deleting it on the spot. An argument that yields no flash
// is ignored.
int destroyZapFlash(lua_State* state)
{
    if (auto* flash = getOnlyObjectArgument<CLuaZapFlash>(state, "destroy_zap_flash"))
        CGameObject::MarkObjectForDeath(flash);
    return 0;
}

// Heat and script are alternative sources for the mood. This function and setMoodByScript write
// the same setting, so the later call wins.
int setMoodByHeat(lua_State*)
{
    GameSpecific::SetMoodControlSource(GameSpecific::kMoodControlHeat);
    return 0;
}

int setMoodByScript(lua_State*)
{
    GameSpecific::SetMoodControlSource(GameSpecific::kMoodControlScript);
    return 0;
}

int increaseMoodLevel(lua_State*)
{
    GameSpecific::IncreaseMoodLevel();
    return 0;
}

int decreaseMoodLevel(lua_State*)
{
    GameSpecific::DecreaseMoodLevel();
    return 0;
}

// The number is passed on as given; this function applies no range of its own.
int setMoodLevel(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, "set_mood_level", 1, 1, tags, args);
    GameSpecific::SetMoodLevel(LuaArgInt(args[0]));
    return 0;
}

int getMoodLevel(lua_State* state)
{
    lua_pushnumber(state, GameSpecific::GetMoodLevel());
    return 1;
}

// A null stream (or none given) leaves the music without a stream.
int changeMoodControlledMusicAudioStream(lua_State* state)
{
    const void* tags[] = {&CAudioMultipleStream::s_ClassInfo};
    void* args[1];
    getArguments(state, "change_mood_controlled_music_audio_stream", 0, 1, tags, args);
    // A null stream is handed on deliberately, since it is the way to take the stream away. Just a
    // missing music instance makes the call do nothing.
    if (CMoodControlledMusic::spInstance)
        CMoodControlledMusic::spInstance->ChangeAudioStream(static_cast<CAudioMultipleStream*>(args[0]));
    return 0;
}

// Without a main game mode this and its counterpart do nothing, whereas the listener functions
// below raise a script error in the same situation.
int enableHypnotizeSound(lua_State*)
{
    if (CGameModeMain::spMain)
        CGameModeMain::spMain->SetHypnotizeSoundEnabled(true);
    return 0;
}

int disableHypnotizeSound(lua_State*)
{
    if (CGameModeMain::spMain)
        CGameModeMain::spMain->SetHypnotizeSoundEnabled(false);
    return 0;
}

// Shared body of the three listener functions; name is the script's name for the caller and
// appears in the error text. luaL_error does not return to its caller, so the return in front of
// it just closes the path for the compiler.
int setListenerMode(lua_State* state, int mode, const char* name)
{
    if (!CGameModeMain::spMain)
        return luaL_error(state, "%s: no main game mode", name);
    CGameModeMain::spMain->SetListenerMode(mode);
    return 0;
}

int setListenerPositionPlayer(lua_State* state)
{
    return setListenerMode(state, CGameModeMain::kListenerPlayer, "set_listener_position_player");
}

int setListenerPositionCamera(lua_State* state)
{
    return setListenerMode(state, CGameModeMain::kListenerCamera, "set_listener_position_camera");
}

int setListenerPositionIgcCamera(lua_State* state)
{
    return setListenerMode(state, CGameModeMain::kListenerIGCCamera, "set_listener_position_igc_camera");
}

// A level without a heat manager has no heat: level 0, and setting does nothing.
int getHeatLevel(lua_State* state)
{
    const CHeatManager* heat = CHeatManager::Instance();
    // A script cannot tell a missing heat manager from a real level 0, as both push 0.
    lua_pushnumber(state, heat ? heat->GetHeatLevel() : 0);
    return 1;
}

// Forced and sounding. A negative level is no level: it sets 0 rather than
// wrapping to the top.
int setHeatLevel(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, "set_heat_level", 1, 1, tags, args);
    const int level = LuaArgInt(args[0]);
    // The sign is tested before the cast, because -1 turned into an unsigned int would be
    // 4294967295.
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->SetHeatLevel(level < 0 ? 0u : static_cast<unsigned int>(level), false, true);
    return 0;
}

int returnToShell(lua_State*)
{
    GameSpecific::ReturnToShell();
    return 0;
}

// The event name, then a text or an object: anything but a handle as the
// second argument is a text; a handle, or no second argument, an object.
int sendNetMessageToHost(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getRequiredArguments(state, "send_net_message_to_host", 1, 1, tags, args);
    const char* name = LuaArgText(args[0]);
    // The type is read from the Lua stack because the tag list covers the name alone. A number
    // counts as text and is converted by lua_tostring; an explicit nil also takes this branch and
    // arrives as a null text.
    if (lua_gettop(state) >= 2 && lua_type(state, 2) != LUA_TLIGHTUSERDATA)
        NetQex::InformHostOfNetMessage(name, lua_tostring(state, 2));
    else
        NetQex::InformHostOfNetMessage(
            name, lua_gettop(state) >= 2 ? GameLua::ObjectFromHandleValue(lua_touserdata(state, 2)) : nullptr);
    return 0;
}

// A toss by nobody; with a reference prop the vector is in its frame and
// rides on its velocity.
int throwProp(lua_State* state)
{
    const void* tags[] = {&CGameOidProp::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          &CGameOidProp::s_ClassInfo};
    void* args[5];
    getRequiredArguments(state, "throw_prop", 4, 5, tags, args);
    // The prop is checked before anything is read from the reference, so a prop that is gone ends
    // the call quietly.
    auto* prop = static_cast<CGameOidProp*>(args[0]);
    if (!prop)
        return 0;
    Qorv::Vector3 v(LuaArgFloat(args[1]), LuaArgFloat(args[2]), LuaArgFloat(args[3]));
    if (auto* reference = static_cast<CGameOidProp*>(args[4]))
    {
        Qorv::Quat rot;
        reference->GetProvidedRot(rot);
        Qorv::Vector3 turned;
        // The vector is turned first and the velocity added after, since the velocity is already
        // in world space. With a reference facing half a turn about y and moving at (2, 0, 0), a
        // toss of (0, 0, 5) becomes (0, 0, -5) and then (2, 0, -5).
        Qorv::QuatTransformVector(turned, v, rot);
        Qorv::Vector3 velocity;
        reference->GetVelocity(velocity);
        v = Qorv::Vector3(turned.x + velocity.x, turned.y + velocity.y, turned.z + velocity.z);
    }
    prop->PKThrow(v, kInflictorNone);
    return 0;
}

int setPropInvulnerable(lua_State* state)
{
    const void* tags[] = {&CGameOidProp::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getArguments(state, "set_prop_invulnerable", 0, 2, tags, args);
    // Both arguments must be there: a call without the flag leaves the prop as it was instead of
    // reading the gap as false.
    if (args[0] && args[1])
        static_cast<CGameOidProp*>(args[0])->SetInvulnerable(LuaArgBool(args[1]));
    return 0;
}

// Prop a follows prop b: the offsets of arguments 3-5 and 7-9, argument 6
// above 0 as the flag, and the angles of 10-12 in degrees.
int attachPropToProp(lua_State* state)
{
    // Two object tags are given and the loop fills the other ten, so each of the 12 arguments has
    // its tag. Changing the argument count means changing the array sizes, the loop bound and the
    // call below together.
    const void* tags[12] = {&CGameOidProp::s_ClassInfo, &CGameOidProp::s_ClassInfo};
    for (int i = 2; i < 12; ++i)
        tags[i] = LuaArgType_FLOAT;
    void* args[12];
    getRequiredArguments(state, "attach_prop_to_prop", 1, 12, tags, args);
    auto* prop = static_cast<CGameOidProp*>(args[0]);
    if (!prop)
        return 0;
    // Reads three consecutive arguments as a vector. Indices count from 0 here and from 1 in the
    // script, so vector(2) is arguments 3 to 5, vector(6) is 7 to 9, args[5] is argument 6 and
    // vector(9) is 10 to 12.
    const auto vector = [&args](int first, float scale) {
        return Qorv::Vector3(LuaArgFloat(args[first]) * scale, LuaArgFloat(args[first + 1]) * scale,
                             LuaArgFloat(args[first + 2]) * scale);
    };
    // AttachToProp gets its angles in radians: a script's 90 degrees arrives as about 1.5708. The
    // two offsets use scale 1 and stay unchanged.
    constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
    prop->AttachToProp(static_cast<CGameOidProp*>(args[1]), vector(2, 1.0f), vector(6, 1.0f),
                       LuaArgFloat(args[5]) > 0.0f, vector(9, kRadiansPerDegree));
    return 0;
}

// Accepts any CGameOid, so it serves actors as well as props.
int killGameoid(lua_State* state)
{
    if (auto* oid = getOnlyObjectArgument<CGameOid>(state, "kill_gameoid"))
        oid->Kill();
    return 0;
}

// The locator's prop now, when it is a gate; any other prop is left alone.
CGameOidGateArm* locatorGate(lua_State* state, const char* name)
{
    // Three things can be missing, namely the locator, its spawned prop and the gate type, and
    // each one ends in null, so the callers need a single test.
    auto* locator = getOnlyObjectArgument<CLocatorProp>(state, name);
    CGameOidProp* prop = locator ? locator->GetSpawned() : nullptr;
    return prop ? static_cast<CGameOidGateArm*>(prop->GetAs(&CGameOidGateArm::s_ClassInfo)) : nullptr;
}

// The gate is looked up through the locator on each call, so it follows whatever prop the locator
// has at that moment. A locator that has spawned nothing makes the call do nothing.
int raiseLocatorpropGateArm(lua_State* state)
{
    if (CGameOidGateArm* gate = locatorGate(state, "raise_locatorprop_gate_arm"))
        gate->RaiseGateArm(false);
    return 0;
}

int lowerLocatorpropGateArm(lua_State* state)
{
    if (CGameOidGateArm* gate = locatorGate(state, "lower_locatorprop_gate_arm"))
        gate->LowerGateArm(false);
    return 0;
}

int setSatelliteantennaDeployable(lua_State* state)
{
    const void* tags[] = {&CGameOidSatelliteAntenna::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getRequiredArguments(state, "set_satelliteantenna_deployable", 2, 2, tags, args);
    // Two arguments are required by count, yet the antenna's entry can still be null when the
    // value finds no such object, hence the test.
    if (args[0] && args[1])
        static_cast<CGameOidSatelliteAntenna*>(args[0])->SetDeployable(LuaArgBool(args[1]));
    return 0;
}

// A managed listener on the two actors; its handle, or nil without both actors.
int createDistanceListener(lua_State* state)
{
    const void* tags[] = {&CGameOid::s_ClassInfo, &CGameOid::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_STRING,
                          LuaArgType_STRING};
    void* args[5];
    getRequiredArguments(state, "create_distance_listener", 4, 5, tags, args);
    auto* a = static_cast<CGameOid*>(args[0]);
    auto* b = static_cast<CGameOid*>(args[1]);
    // Two actors are needed because the listener is built on the pair; nil tells the script that
    // it has nothing to hold.
    if (!a || !b)
    {
        lua_pushnil(state);
        return 1;
    }
    // A listener the mission cannot keep would outlive it: refuse it before anything is made.
    const bool inMission = CMissionManager::IsInAMission();
    // Tested before the agents and the listener are made: luaL_error jumps out of the function,
    // and whatever had been allocated by then would be left behind.
    if (inMission && CMissionManager::GetMissionDistanceListenerCount() >= CMissionManager::kMaxDistanceListeners)
    {
        Qorv::Log::Warning("Missions", "create_distance_listener: the mission keeps %u distance listeners already",
                           CMissionManager::kMaxDistanceListeners);
        // Lua's formatter does not know %u, so the limit is cast to int and printed with %d here,
        // while the log line above can use %u.
        return luaL_error(state, "create_distance_listener: the mission keeps %d distance listeners already",
                          static_cast<int>(CMissionManager::kMaxDistanceListeners));
    }
    // An empty name makes no agent.
    auto agent = [](void* name) { return name && *LuaArgText(name) ? LuaArgCompletionAgent(name) : nullptr; };
    // Each agent is null when its name is missing or empty, so a script can ask for the enter
    // callback, the leave callback or both.
    Qorv::Agent* onEnter = agent(args[3]);
    Qorv::Agent* onLeave = agent(args[4]);
    auto* listener = new CDistanceListener(a, b, LuaArgFloat(args[2]), onEnter, onLeave);
    // The agents belong to the listener once it is built. Destroying it frees them, and they are
    // deleted by hand just in the branch where no listener came to be.
    if (!listener || !CGameObject::ManageObject(listener))
    {
        if (listener)
            CGameObject::DestroyObject(listener); // deletes the agents
        else
        {
            delete onEnter;
            delete onLeave;
        }
        lua_pushnil(state);
        return 1;
    }
    // Room in the mission's list was confirmed at the top, so no result is examined here. In the
    // open world the listener is managed but tied to no mission.
    if (inMission)
        CMissionManager::AddMissionDistanceListener(listener);
    GameLua::PushObHandle(listener);
    return 1;
}

// The tag names the base class, so every kind of trigger object derived from it is accepted.
int triggerTriggerObject(lua_State* state)
{
    if (auto* trigger = getOnlyObjectArgument<CTriggerObject_Base>(state, "trigger_triggerobject"))
        trigger->Trigger();
    return 0;
}

int constructOrConfirmSaveState(lua_State*)
{
    // The cast is not checked at run time; it relies on the current save data being a
    // CQexSaveData.
    if (auto* save = static_cast<CQexSaveData*>(CSaveData::GetCurrent()))
        save->ConstructOrConfirmSaveState();
    return 0;
}

// The demo's front end offers Continue only for a slot that holds a game.
int saveSlotInUse(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, "save_slot_in_use", 1, 1, tags, args);
    const int slot = LuaArgInt(args[0]);
    // Slots count from 1 here: 0 and negative numbers answer false without asking, which also
    // keeps a negative one from turning into a huge unsigned slot.
    lua_pushboolean(state, slot > 0 && CQexSaveData::IsSlotInUse(static_cast<unsigned int>(slot)));
    return 1;
}

// The hologram's figure, an animation to play on it and whether it flickers.
int holoploskChangeHologram(lua_State* state)
{
    const void* tags[] = {&CAnimObjectArchetype::s_ClassInfo, LuaArgType_STRING, LuaArgType_BOOL};
    void* args[3];
    getRequiredArguments(state, "holoplosk_change_hologram", 1, 3, tags, args);
    // A missing hologram is an error here, while holoplosk_set_animation and holoplosk_speak
    // ignore it.
    CHoloPlosk* hologram = CHoloPlosk::Instance();
    if (!hologram)
        return luaL_error(state, "holoplosk_change_hologram: no hologram is placed");
    // A name of another class, or a stale handle, has no figure to make.
    if (auto* archetype = static_cast<CAnimObjectArchetype*>(args[0]))
        hologram->ChangeHologram(archetype, LuaArgText(args[1]), LuaArgBool(args[2]));
    return 0;
}

int holoploskSetAnimation(lua_State* state)
{
    // The text is read before the hologram is looked for, so the argument is handled the same way
    // whether or not a hologram is placed.
    const char* animation = getOnlyTextArgument(state, "holoplosk_set_animation");
    if (CHoloPlosk* hologram = CHoloPlosk::Instance())
        hologram->SetHologramAnimation(animation);
    return 0;
}

int holoploskSpeak(lua_State* state)
{
    const void* tags[] = {&CSoundArchetype::s_ClassInfo};
    void* args[1];
    getArguments(state, "holoplosk_speak", 0, 1, tags, args);
    CHoloPlosk* hologram = CHoloPlosk::Instance();
    // Without a sound nothing is said; the call does not stop a line already being spoken.
    if (hologram && args[0])
        hologram->Speak(static_cast<CSoundArchetype*>(args[0]));
    return 0;
}

// The controller a vibration function acts for: the one given, or the one
// the running script acts for when none (or a negative one) is given.
int vibrationPlayer(void* arg)
{
    // The default of -1 lets a missing argument and an explicit negative one take the same path.
    // Player 0 is therefore a real choice and not the default.
    const int player = LuaArgInt(arg, -1);
    return player < 0 ? GameSpecific::GetCurrentLuaControllerId() : player;
}

// Level, time (0: until stopped), player, priority. The priority reaches an
// unsigned field: a negative one counts as 0, NaN refuses the call.
int vibrationStart(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_INT, LuaArgType_FLOAT};
    void* args[4];
    getRequiredArguments(state, "vibration_start", 1, 4, tags, args);
    const float level = LuaArgFloat(args[0]);
    const float time = LuaArgFloat(args[1], 0.0f);
    const float priority = LuaArgFloat(args[3], 0.0f);
    // Caught before the conversion below, because NaN fails every comparison there and would reach
    // a cast whose result is undefined.
    if (std::isnan(level) || std::isnan(time) || std::isnan(priority))
    {
        luaL_error(state, "vibration_start: a number is not a number");
        return 0;
    }
    // The limit written as 4294967295 is 4294967296 as a float, so anything that reaches the cast
    // is at most 4294967040 and fits. Fractions are cut: 3.9 gives 3 and 0.5 gives 0.
    const unsigned rank = priority <= 0.0f ? 0u : (priority >= 4294967295.0f ? 4294967295u : unsigned(priority));
    ProtoControls::Vibrate(vibrationPlayer(args[2]), level, time, rank);
    return 0;
}

int vibrationStop(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getArguments(state, "vibration_stop", 0, 1, tags, args);
    // Stops the same controller that vibration_start picks when its player is left out, so a
    // matching pair of calls from one script needs no player index.
    ProtoControls::StopVibration(vibrationPlayer(args[0]));
    return 0;
}

int vibrationPlay(lua_State* state)
{
    const void* tags[] = {&CVibration::s_ClassInfo, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, "vibration_play", 1, 2, tags, args);
    // The vibration is passed by reference, so it must exist; an argument that finds none ends the
    // call without touching the controller.
    if (const auto* vibration = static_cast<const CVibration*>(args[0]))
        ProtoControls::PlayVibration(vibrationPlayer(args[1]), *vibration);
    return 0;
}

int vibrationPlaySequence(lua_State* state)
{
    const void* tags[] = {&CVibrationSequence::s_ClassInfo, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, "vibration_play_sequence", 1, 2, tags, args);
    // Works as vibration_play does, but for a CVibrationSequence; the player is again the optional
    // second argument.
    if (const auto* sequence = static_cast<const CVibrationSequence*>(args[0]))
        ProtoControls::PlayVibrationSequence(vibrationPlayer(args[1]), *sequence);
    return 0;
}

// The avatar a script acts on as a local avatar, or null.
CGameOidLocalAvatar* qexLocalAvatar(CGameOid* oid)
{
    // Accepts null so that callers can pass the result of a lookup straight in.
    return oid ? static_cast<CGameOidLocalAvatar*>(oid->GetAs(&CGameOidLocalAvatar::s_ClassInfo)) : nullptr;
}

// Local player i's current avatar; null without one.
CGameOid* qexLocalPlayerAvatar(int index)
{
    // Both the player and its avatar may be missing, for example an index without a player, and
    // either gives null.
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(index);
    return player ? player->GetLocalAvatar() : nullptr;
}

// The required EMP time. NaN refuses the call: such a time never runs out.
float empSecondsArgument(lua_State* state, const char* name)
{
    const void* tags[] = {LuaArgType_FLOAT};
    void* args[1];
    getRequiredArguments(state, name, 1, 1, tags, args);
    const float seconds = LuaArgFloat(args[0]);
    // luaL_error leaves the calling script function as well, so the three EMP functions can use
    // the returned time without a test of their own.
    if (std::isnan(seconds))
        luaL_error(state, "%s: the time is not a number", name);
    return seconds;
}

// On the contextual alien, else on every local player's alien.
int zethApplyEmpEffect(lua_State* state)
{
    const float seconds = empSecondsArgument(state, "zeth_apply_emp_effect");
    // A contextual object that is not a local avatar counts as none, and the call then goes on to
    // all local players.
    if (CGameOidLocalAvatar* zeth = qexLocalAvatar(LuaLibQex::GetContextualZeth()))
    {
        zeth->SetEMPEffect(seconds);
        return 0;
    }
    // Player places without an alien are skipped, so the loop can run over the maximum instead of
    // the current count.
    for (int i = 0; i < CPlayerManager::kMaxLocalPlayers; ++i)
        if (CGameOidZeth* zeth = LuaLibQexRows::LocalPlayerZeth(i))
            zeth->SetEMPEffect(seconds);
    return 0;
}

// The time is read before the saucer is looked up, so a bad number is reported even when there is
// no saucer to affect.
int ufoApplyEmpEffect(lua_State* state)
{
    const float seconds = empSecondsArgument(state, "ufo_apply_emp_effect");
    if (CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo())
        ufo->SetEMPEffect(seconds);
    return 0;
}

// Same pattern as the saucer's function, applied to the shared mech; without one the call has no
// effect.
int gorboApplyEmpEffect(lua_State* state)
{
    const float seconds = empSecondsArgument(state, "gorbo_apply_emp_effect");
    if (CGameOidGorbo* gorbo = CSharedAvatarManager::Instance()->GetGorbo())
        gorbo->SetEMPEffect(seconds);
    return 0;
}

// Health over maximum health of the contextual alien, else of local player
// 0's current avatar; 0 without one or without a maximum.
int localAvatarGetHealthFraction(lua_State* state)
{
    CGameOid* subject = LuaLibQex::GetContextualZeth();
    if (!subject)
        subject = qexLocalPlayerAvatar(0);
    // The maximum is 0 when there is no subject, so the test on the next line guards both the
    // division and the null pointer. An avatar with 30 of 120 health gives 0.25.
    const float maximum = subject ? subject->GetMaxHealth() : 0.0f;
    lua_pushnumber(state, maximum > 0.0f ? subject->GetHealth() / maximum : 0.0f);
    return 1;
}

// The required permission for the alien to switch to the shared saucer or mech.
bool switchAllowedArgument(lua_State* state, const char* name)
{
    // Shared by the two functions below; name is the script's name for the caller, so that an
    // argument error points to the right function.
    const void* tags[] = {LuaArgType_BOOL};
    void* args[1];
    getRequiredArguments(state, name, 1, 1, tags, args);
    return LuaArgBool(args[0]);
}

// The permission is stored in the shared avatar manager and not on a player, so one call counts
// for everyone who uses that saucer.
int setSwitchToUfoAllowed(lua_State* state)
{
    CSharedAvatarManager::Instance()->SetSwitchToUfoAllowed(switchAllowedArgument(state, "set_switch_to_ufo_allowed"));
    return 0;
}

int setSwitchToBiggorboAllowed(lua_State* state)
{
    CSharedAvatarManager::Instance()->SetSwitchToGorboAllowed(
        switchAllowedArgument(state, "set_switch_to_biggorbo_allowed"));
    return 0;
}

// A design switch by its script name (any case), for the function `function`:
// the value truncated to a whole number, a negative one 0 and a huge one the
// largest; NaN refuses the call. Other names change nothing.
struct SNamedSwitch
{
    const char* mpName;
    // Points at the live setting and does not own it; setNamedSwitch writes through it.
    uint32_t* mpSwitch;
};

int setNamedSwitch(lua_State* state, const char* function, const SNamedSwitch* switches, unsigned int count)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_FLOAT};
    void* args[2];
    getRequiredArguments(state, function, 2, 2, tags, args);
    const char* name = LuaArgText(args[0]);
    const float value = LuaArgFloat(args[1]);
    // NaN would fail both comparisons below and reach the cast, so it is refused first.
    if (std::isnan(value))
        return luaL_error(state, "%s: the value is not a number", function);
    // Truncation comes last, so a small positive value still switches off: 0.5 gives 0, 1 gives 1,
    // 2.7 gives 2 and -3 gives 0. The upper limit keeps the cast within the range of uint32_t.
    const uint32_t on = value <= 0.0f ? 0u : (value >= 4294967295.0f ? 4294967295u : static_cast<uint32_t>(value));
    // The search does not stop at a match, and a name that matches nothing simply runs through the
    // list.
    for (unsigned int i = 0; i < count; ++i)
        if (strcasecmp(switches[i].mpName, name) == 0)
            *switches[i].mpSwitch = on;
    return 0;
}

int setWeaponEnabled(lua_State* state)
{
    // Rows pair the name scripts use with the setting it changes. The count passed below must be
    // kept equal to the number of rows.
    const SNamedSwitch switches[] = {{"standard", &g_QexIniData.muOtherEnableDisintegrator},
                                     {"chainlightning", &g_QexIniData.muOtherEnableChainLightning},
                                     {"zapper", &g_QexIniData.muOtherEnableZapper}};
    return setNamedSwitch(state, "set_weapon_enabled", switches, 3);
}

// The alien's psychokinetic powers: slamming, throwing and picking up.
int setPKPowerEnabled(lua_State* state)
{
    // Uses the same mechanism as set_weapon_enabled, so the rules for the value and for unknown
    // names are the same.
    const SNamedSwitch switches[] = {{"pkslam", &g_QexIniData.muOtherEnablePKSlam},
                                     {"pktoss", &g_QexIniData.muOtherEnablePKToss},
                                     {"pkpickup", &g_QexIniData.muOtherEnablePKPickup}};
    return setNamedSwitch(state, "set_pk_power_enabled", switches, 3);
}

// The design switches of the tutorial, the help text and the controls.
int setProtoFeatureEnabled(lua_State* state)
{
    // Built on each call, so the address behind "controls" is asked for afresh every time instead
    // of being kept.
    const SNamedSwitch switches[] = {{"tutorial", &g_QexIniData.muTutorialMode},
                                     {"helptext", &g_QexIniData.muDesignHelpText},
                                     {"controls", ProtoControls::DesignControlsSwitch()}};
    return setNamedSwitch(state, "set_proto_feature_enabled", switches, 3);
}

// Local player 0's alien calls the script function when the named weapon's
// empty ratio reaches the ratio (the name cut to what the weapon keeps); NaN
// refuses the call, as such a ratio is never reached. An unknown weapon, or no
// alien, changes nothing.
int setZethWeaponEmptyRatioCallback(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING, LuaArgType_FLOAT};
    void* args[3];
    getRequiredArguments(state, "set_zeth_weapon_empty_ratio_callback", 3, 3, tags, args);
    // The script's order is function name, weapon name, ratio, so args[0] is the callback and
    // args[1] picks the weapon.
    const float ratio = LuaArgFloat(args[2]);
    if (std::isnan(ratio))
        return luaL_error(state, "set_zeth_weapon_empty_ratio_callback: the ratio is not a number");
    const CGameOidZeth* zeth = LuaLibQexRows::LocalPlayerZeth(0);
    // The lookup is by name on player 0's alien, so the callback belongs to that weapon object and
    // other players' weapons are unaffected.
    if (CWeapon* weapon = zeth ? zeth->GetWeaponByName(LuaArgText(args[1])) : nullptr)
        weapon->SetEmptyRatioCallback(LuaArgText(args[0]), ratio);
    return 0;
}

// Every AI actor calls the script function on entering the slots of the kind
// (any case): "default", "combat" (the three combat slots), "flee" or
// "investigate"; other kinds change nothing.
int setBehaviorCallback(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "set_behavior_callback", 2, 2, tags, args);
    const char* kind = LuaArgText(args[0]);
    const char* function = LuaArgText(args[1]);
    // A kind covers a run of slots from meFirst to meLast, both included. "combat" therefore needs
    // its slots to stay consecutive in EAIBehaviors; inserting another value between them would
    // give that one the callback too.
    struct SKind
    {
        const char* mpName;
        CGameOidAI::EAIBehaviors meFirst;
        CGameOidAI::EAIBehaviors meLast;
    };
    static const SKind kKinds[] = {
        {"default", CGameOidAI::kBehaviorDefault, CGameOidAI::kBehaviorDefault},
        {"combat", CGameOidAI::kBehaviorCombat, CGameOidAI::kBehaviorCombatSaucer},
        {"flee", CGameOidAI::kBehaviorFlee, CGameOidAI::kBehaviorFlee},
        {"investigate", CGameOidAI::kBehaviorInvestigate, CGameOidAI::kBehaviorInvestigate},
    };
    // Kinds made of one slot have equal first and last values, so the inner loop runs once for
    // them. An unknown kind matches no entry and the callbacks stay as they were.
    for (const SKind& entry : kKinds)
        if (strcasecmp(entry.mpName, kind) == 0)
            for (int slot = entry.meFirst; slot <= entry.meLast; ++slot)
                CGameOidAI::SetBehaviorChangeScriptCallback(static_cast<CGameOidAI::EAIBehaviors>(slot), function);
    return 0;
}

// Holds every AI actor in its default behaviour, or lets them choose again.
int forceBaseBehavior(lua_State* state)
{
    const void* tags[] = {LuaArgType_BOOL};
    void* args[1];
    getRequiredArguments(state, "force_base_behavior", 1, 1, tags, args);
    // A static call on the class with no actor argument: the setting is global, so a script that
    // turns it on has to turn it off again with false.
    CGameOidAI::ForceDefaultBehavior(LuaArgBool(args[0]));
    return 0;
}

// The AI wanders, and travels when no mesh is named, over the navigation mesh
// (nil: none); a self-driving car takes it as the road graph its driving
// behaviour wanders when that starts.
int setNavigationMesh(lua_State* state)
{
    const void* tags[] = {&CGameOid::s_ClassInfo, &CNavigationMesh::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, "set_navigation_mesh", 1, 2, tags, args);
    auto* oid = static_cast<CGameOid*>(args[0]);
    auto* mesh = static_cast<CNavigationMesh*>(args[1]);
    // The argument may be any CGameOid, and one that is not an AI is passed over. A null mesh goes
    // through on purpose, as it removes the wander mesh.
    if (auto* ai = oid ? static_cast<CGameOidAI*>(oid->GetAs(&CGameOidAI::s_ClassInfo)) : nullptr)
        ai->SetWanderNavigationMesh(mesh);
    return 0;
}

// Sends the AI over its wander mesh to the waypoint, running unless the speed
// is given as anything but exactly "RUN"; hostiles may interrupt it unless
// the last argument says false.
int travelToWaypoint(lua_State* state)
{
    const void* tags[] = {&CGameOidAI::s_ClassInfo, &CWaypoint::s_ClassInfo, LuaArgType_STRING, LuaArgType_BOOL};
    void* args[4];
    getRequiredArguments(state, "travel_to_waypoint", 2, 4, tags, args);
    auto* ai = static_cast<CGameOidAI*>(args[0]);
    if (!ai)
        return 0;
    const char* speed = LuaArgText(args[2]);
    // strcmp respects case, unlike the strcasecmp used for kinds and switches in this table: "RUN"
    // or no speed runs, but "run" does not.
    const bool run = !speed || std::strcmp(speed, "RUN") == 0;
    // The fourth argument defaults to true. The waypoint is handed on even when the argument found
    // none, so that case is left to SetTraveling.
    ai->SetTraveling(static_cast<CWaypoint*>(args[1]), LuaArgBool(args[3], true), run, nullptr);
    return 0;
}

// A required whole number of a respawn function: truncated, saturating; NaN
// refuses the call rather than naming player or avatar 0.
int respawnWholeArgument(lua_State* state, void* arg, const char* name, const char* what)
{
    const float value = LuaArgFloat(arg);
    if (std::isnan(value))
        return luaL_error(state, "%s: the %s is not a number", name, what);
    // As a float this limit is 2147483648, one more than an int can hold, so equality must
    // saturate too. The largest value that reaches the cast is 2147483520; 1.9 becomes 1 and -0.5
    // becomes 0.
    if (value >= 2147483647.0f)
        return 2147483647;
    // The smallest int is written as a subtraction because 2147483648 on its own does not fit an
    // int literal.
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

// A car of the car archetype, named and registered so that scripts and logs
// address it by that name, standing where the placed locatable stands and
// facing its way. It is made disabled: the script enables it when it is to
// drive and shoot. Its handle, or nil when any argument finds nothing or the
// archetype makes no car.
int spawnCar(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING, &CPlacedLocatable::s_ClassInfo};
    void* args[3];
    getRequiredArguments(state, "spawn_car", 3, 3, tags, args);
    // The archetype is found by name and then narrowed, so the name of an existing archetype that
    // is not a car fails in the same way as an unknown name.
    CObjectArchetype* named = args[0] ? CObjectArchetype::GetArchetype(LuaArgText(args[0])) : nullptr;
    auto* archetype = named ? static_cast<CCarArchetype*>(named->GetAs(&CCarArchetype::s_ClassInfo)) : nullptr;
    const char* name = args[1] ? LuaArgText(args[1]) : "";
    auto* spot = static_cast<CPlacedLocatable*>(args[2]);
    // Checked before anything is made, so this failure has nothing to clean up. An empty name is
    // refused because scripts are to find the car by it.
    if (!archetype || !spot || !*name)
    {
        Qorv::Log::Error("Lua", "spawn_car: needs a car archetype, a name and a placed locatable");
        lua_pushnil(state);
        return 1;
    }
    CGameObject* made = archetype->MakeObject();
    auto* car = made ? static_cast<CGameOidAICar*>(made->GetAs(&CGameOidAICar::s_ClassInfo)) : nullptr;
    // The object made may be of another class or may not be accepted for management. In both cases
    // it is still ours, so it is destroyed through made, which is valid even when car is null.
    if (!car || !CGameObject::ManageObject(car))
    {
        if (made)
            CGameObject::DestroyObject(made);
        lua_pushnil(state);
        return 1;
    }
    // The name is set before the car is added to the registry, so the registry receives an object
    // that already carries it.
    car->SetName(name);
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->AddObject(car);
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    spot->GetProvidedPos(pos);
    spot->GetProvidedRot(rot);
    // Just the yaw of the spot's rotation is used; a tilted locatable does not pitch or roll the
    // car.
    car->Drive(pos, Qorv::muGetYawFromQuat(rot));
    GameLua::PushObHandle(car);
    return 1;
}

// The player's respawn point for the avatar kind (0 the alien, 1 the saucer);
// no point, or an object that is not a placed locatable, clears it.
int setPlayerRespawnPoint(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT, LuaArgType_FLOAT, &CPlacedLocatable::s_ClassInfo};
    void* args[3];
    getRequiredArguments(state, "set_player_respawn_point", 2, 3, tags, args);
    // Both numbers are checked in turn before the manager is asked, so an error names the argument
    // that was wrong and leaves the stored points alone.
    const int player = respawnWholeArgument(state, args[0], "set_player_respawn_point", "player index");
    const int kind = respawnWholeArgument(state, args[1], "set_player_respawn_point", "avatar kind");
    // A null point is passed on rather than skipped, since that is what clears the entry.
    if (CPlayerRespawnManager* respawn = CPlayerRespawnManager::Instance())
        respawn->SetRespawnPoint(player, static_cast<CPlayer::EAvatarMode>(kind),
                                 static_cast<CPlacedLocatable*>(args[2]));
    return 0;
}

// The avatar kind players respawn as, -1 for the one that died; only with at
// most one player.
int setPlayerRespawnMode(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT};
    void* args[1];
    getRequiredArguments(state, "set_player_respawn_mode", 1, 1, tags, args);
    // Converted ahead of the player count test, so a NaN is reported even in a game where the call
    // would have no effect.
    int kind = respawnWholeArgument(state, args[0], "set_player_respawn_mode", "avatar kind");
    if (CPlayerManager::smiNumPlayers > 1)
        return 0;
    // The script's -1 is translated to the enum's own "none" value instead of being cast, so the
    // two need not be equal.
    if (kind == -1)
        kind = CPlayer::kAvatarModeNone;
    if (CPlayerRespawnManager* respawn = CPlayerRespawnManager::Instance())
        respawn->SetRespawnMode(static_cast<CPlayer::EAvatarMode>(kind));
    return 0;
}

// A scripted zap between two points with the tuning of player 0's zapper;
// nil, with a log line, when that alien or its zapper tuning is missing.
int createZapperEffect(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[6];
    getRequiredArguments(state, "create_zapper_effect", 6, 6, tags, args);
    const CGameOidZeth* zeth = LuaLibQexRows::LocalPlayerZeth(0);
    // Each step passes null along: no alien, no zapper weapon, a weapon of another class or no
    // tuning all end in the one test below.
    CWeapon* weapon = zeth ? zeth->GetWeapon(CGameOidZeth::kWeaponZapper) : nullptr;
    auto* zapper = weapon ? static_cast<CWeaponZapper*>(weapon->GetAs(&CWeaponZapper::s_ClassInfo)) : nullptr;
    const CParamBlockWeaponZapper* tuning = zapper ? zapper->GetTuning() : nullptr;
    if (!tuning)
    {
        Qorv::Log::Warning("LuaLibQex", "create_zapper_effect: player 0's alien has no zapper tuning");
        lua_pushnil(state);
        return 1;
    }
    // The first three numbers are the start point and the last three the end point.
    const Qorv::Vector3 from(LuaArgFloat(args[0]), LuaArgFloat(args[1]), LuaArgFloat(args[2]));
    const Qorv::Vector3 to(LuaArgFloat(args[3]), LuaArgFloat(args[4]), LuaArgFloat(args[5]));
    auto* effect = new CLuaZapperEffect(tuning, from, to);
    if (!effect)
    {
        lua_pushnil(state);
        return 1;
    }
    // Started here, so the handle already stands for a running effect; the script ends it with
    // destroy_zapper_effect.
    effect->Enable();
    GameLua::PushObHandle(effect);
    return 1;
}

// Like destroy_zap_flash, it leaves the actual deletion for later and ignores an argument that
// finds no effect.
int destroyZapperEffect(lua_State* state)
{
    if (auto* effect = getOnlyObjectArgument<CLuaZapperEffect>(state, "destroy_zapper_effect"))
        CGameObject::MarkObjectForDeath(effect);
    return 0;
}

// The count of the item named by group, index and data; nil when any of the
// three is missing.
int inventorymanagerGetCurrentItemCount(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_INT, LuaArgType_INT};
    void* args[3];
    getArguments(state, "inventorymanager_get_current_item_count", 0, 3, tags, args);
    // The arguments are optional by count, so leaving one out gives nil and not a script error. A
    // count of 0 is a real answer and differs from nil.
    if (!args[0] || !args[1] || !args[2])
    {
        lua_pushnil(state);
        return 1;
    }
    const CInventoryManager::InventoryItemSpec spec = CInventoryManager::InventoryItemSpec::Create_InventoryItemSpec(
        LuaArgInt(args[0]), LuaArgInt(args[1]), LuaArgInt(args[2]));
    lua_pushnumber(state, CInventoryManager::Instance()->GetItemCount(spec));
    return 1;
}

// ---- Missions ----

int missionDebugSetMissionName(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getRequiredArguments(state, "mission_debug_set_mission_name", 1, 1, tags, args);
    const char* name = args[0] ? LuaArgText(args[0]) : nullptr;
    if (!name)
        return 0;
    const size_t length = std::strlen(name);
    // A name that is too long is refused instead of being cut, because a shortened name could
    // select another mission. The test is >= since the terminator needs a place: a buffer of n
    // characters takes n - 1.
    if (length >= sizeof g_szStartMissionName)
        return luaL_error(state,
                          "mission_debug_set_mission_name: \"%s\" has %d characters; a mission name has at most %d",
                          name, static_cast<int>(length), static_cast<int>(sizeof g_szStartMissionName - 1));
    // The extra byte copies the terminator. missionRestartCurrent reads this buffer when several
    // players are outside a mission.
    std::memcpy(g_szStartMissionName, name, length + 1);
    return 0;
}

// Three cases: inside a mission that mission restarts; outside one with several players, the
// multiplayer mission named in g_szStartMissionName is started, or nothing when no mission has
// that name; otherwise the instances are reloaded. The mission changes are requests.
int missionRestartCurrent(lua_State*)
{
    if (CMissionManager::IsInAMission())
        CMissionManager::RequestRestartCurrentMission();
    else if (CPlayerManager::smiNumPlayers > 1)
    {
        const int index = CMissionManager::FindMPMissionByName(g_szStartMissionName);
        if (index != -1)
            CMissionManager::RequestStartMission(Mission::kTypeMP, static_cast<unsigned int>(index));
    }
    else
        Game::RequestReloadInstances(false);
    return 0;
}

// The open world is defined as the absence of a running mission, so the answer turns false as soon
// as a mission of any type is active.
int missionIsOpenWorld(lua_State* state)
{
    lua_pushboolean(state, CMissionManager::IsInAMission() ? 0 : 1);
    return 1;
}

int missionGetCurrentName(lua_State* state)
{
    lua_pushstring(state, CMissionManager::GetCurrentMissionName());
    return 1;
}

// Files a request rather than completing the mission inside the script call, and does nothing in
// the open world.
int missionCompleteCurrent(lua_State*)
{
    if (CMissionManager::IsInAMission())
        CMissionManager::RequestCompleteCurrentMission();
    return 0;
}

int registerForObjectMissionEvent(lua_State* state)
{
    const void* tags[] = {&CGameObject::s_ClassInfo, LuaArgType_STRING, LuaArgType_STRING, LuaArgType_STRING};
    void* args[4];
    getRequiredArguments(state, "register_for_object_mission_event", 4, 4, tags, args);
    auto* object = static_cast<CGameObject*>(args[0]);
    // Without a mission there is no list that would take the callback away again, so nothing is
    // registered in the open world.
    if (!object || !args[1] || !args[2] || !args[3] || !CMissionManager::IsInAMission())
        return 0;
    const uint64_t id = object->GetEventID(LuaArgText(args[1]), LuaArgText(args[2]));
    // A full list would leave the callback alive past the mission: refuse it.
    if (!CMissionManager::AddMissionEventID(id))
        return luaL_error(state, "register_for_object_mission_event: the mission watches %d events already",
                          static_cast<int>(CMissionManager::kMaxEventIDs));
    // The event goes on the mission's list before the callback is registered, so a full list
    // leaves no callback behind. An id of 0 gets no callback.
    if (id != 0)
        Qorv::RegisterScriptCallback(id, LuaArgText(args[3]));
    return 0;
}

// ---- Objectives, the report and health callbacks ----

int missionReportShowStart(lua_State* state)
{
    const void* tags[] = {&CCutscene::s_ClassInfo};
    void* args[1];
    getArguments(state, "mission_report_show_start", 0, 1, tags, args);
    // The cutscene is optional, and null is passed on when the script names none. Without a report
    // object the call does nothing.
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->TriggerQueuedMissionStart(static_cast<CCutscene*>(args[0]));
    return 0;
}

int setMissionReportStartStateDoneCallback(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getArguments(state, "set_mission_report_start_state_done_callback", 0, 1, tags, args);
    // Leaving the name out passes null, so the function serves for setting the callback as well as
    // for taking it back.
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->SetStartStateDoneCallback(args[0] ? LuaArgText(args[0]) : nullptr);
    return 0;
}

int missionSetDescription(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getArguments(state, "mission_set_description", 0, 1, tags, args);
    // The objective manager can be absent, which the objective functions below also test before
    // each call. No text passes null on.
    if (CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->SetMissionDescription(args[0] ? LuaArgText(args[0]) : nullptr);
    return 0;
}

int objectivesShowDisplay(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT};
    void* args[1];
    getArguments(state, "objectives_show_display", 0, 1, tags, args);
    if (CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->DisplayObjectives(LuaArgFloat(args[0], -1.0f));
    return 0;
}

// The script's number goes through objectiveIndex before use, as in the other objective functions,
// so the numbering rule sits in one place.
int objectiveSetActive(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT};
    void* args[1];
    getRequiredArguments(state, "objective_set_active", 1, 1, tags, args);
    if (CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->SetObjectiveActive(LuaLibQexRows::objectiveIndex(args[0]));
    return 0;
}

// The second argument may be left out and then counts as true; passing false takes the completion
// back.
int objectiveSetComplete(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_BOOL};
    void* args[2];
    getRequiredArguments(state, "objective_set_complete", 1, 2, tags, args);
    if (CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->SetObjectiveComplete(LuaLibQexRows::objectiveIndex(args[0]), LuaArgBool(args[1], true));
    return 0;
}

// Both numbers, the objective first and then its sub-objective, go through the same conversion.
int subObjectiveSetActive(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, "sub_objective_set_active", 2, 2, tags, args);
    if (CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->SetSubObjectiveActive(LuaLibQexRows::objectiveIndex(args[0]),
                                          LuaLibQexRows::objectiveIndex(args[1]));
    return 0;
}

// Unlike objective_set_complete, the second argument here is the sub-objective's number and not a
// flag, so there is no way to undo a completion with it.
int subObjectiveSetComplete(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, "sub_objective_set_complete", 2, 2, tags, args);
    if (CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->SetSubObjectiveComplete(LuaLibQexRows::objectiveIndex(args[0]),
                                            LuaLibQexRows::objectiveIndex(args[1]));
    return 0;
}

int addObjectiveBeacon(lua_State* state)
{
    const void* tags[] = {&CGameObject::s_ClassInfo};
    void* args[1];
    getArguments(state, "add_objective_beacon", 0, 1, tags, args);
    auto* object = static_cast<CGameObject*>(args[0]);
    // The tag accepts any game object, and the narrowing happens here. One that is not a
    // CLocatable has no place for a beacon and is ignored.
    auto* locatable = object ? static_cast<CLocatable*>(object->GetAs(&CLocatable::s_ClassInfo)) : nullptr;
    CObjectiveManager* objectives = CMissionManager::GetObjectives();
    if (objectives && locatable)
        objectives->AddBeacon(locatable);
    return 0;
}

int setGameoidHealthCallback(lua_State* state)
{
    const void* tags[] = {&CGameOid::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_STRING, LuaArgType_STRING};
    void* args[4];
    getRequiredArguments(state, "set_gameoid_health_callback", 3, 4, tags, args);
    auto* actor = static_cast<CGameOid*>(args[0]);
    if (!actor)
        return 0;
    // An empty name makes no agent.
    auto agent = [](void* name) { return name && *LuaArgText(name) ? LuaArgCompletionAgent(name) : nullptr; };
    // Argument 3 is the callback for falling below the limit and is required; argument 4, for
    // rising above it, may be left out.
    Qorv::Agent* below = agent(args[2]);
    Qorv::Agent* above = agent(args[3]);
    auto* listener = new CHealthListener(actor, LuaArgFloat(args[1]), below, above);
    // Without a listener nobody has taken over the agents, so they are deleted here. Once it
    // exists it owns them, and deleting them separately would free them twice.
    if (!listener)
    {
        delete below;
        delete above;
        return 0;
    }
    if (!CGameObject::ManageObject(listener))
    {
        CGameObject::DestroyObject(listener); // deletes the agents
        return 0;
    }
    // A full mission list would leave the listener running past the mission: refuse it.
    if (CMissionManager::IsInAMission() && !CMissionManager::AddMissionHealthListener(listener))
    {
        // The listener is already managed at this point, so it is marked for death instead of
        // being destroyed directly as in the branch above. The mark must come before luaL_error,
        // which does not return.
        CGameObject::MarkObjectForDeath(listener);
        return luaL_error(state, "set_gameoid_health_callback: the mission keeps %d health listeners already",
                          static_cast<int>(CMissionManager::kMaxHealthListeners));
    }
    return 0;
}

// A timer that goes with the running mission, or a managed one in the open world.
int newMissionTimer(lua_State* state)
{
    // Read once and used for both the limit and the registration, so the two decisions rest on the
    // same answer.
    const bool inMission = CMissionManager::IsInAMission();
    // Refused before the timer is made, so the error leaves nothing behind. The open world has no
    // such limit here.
    if (inMission && CMissionManager::GetMissionTimerCount() >= CMissionManager::kMaxTimers)
    {
        Qorv::Log::Warning("Missions", "new_mission_timer: the mission keeps %u timers already",
                           CMissionManager::kMaxTimers);
        return luaL_error(state, "new_mission_timer: the mission keeps %d timers already",
                          static_cast<int>(CMissionManager::kMaxTimers));
    }
    auto* timer = new CSimpleTimer();
    if (timer)
    {
        // Managed either way, so a flush frees it; the mission's end kills it sooner.
        timer->Init();
        CGameObject::ManageObject(timer);
        if (inMission)
            CMissionManager::AddMissionTimer(timer);
    }
    // The script always gets a return value here; the handle is how it sets up and starts the
    // timer.
    GameLua::PushObHandle(timer);
    return 1;
}

// One function under two camera names.
constexpr lua_CFunction kGetPhysObjectCameraCamObj = LuaLibQexRows::qexGetPhysObjectCameraCamObj;

// The "qex" table in its published order.
const luaL_Reg kFunctions[] = {
    // Avatars, player, weapons and the leash
    {"get_target", LuaLibQexRows::getTarget},
    {"zeth_apply_emp_effect", zethApplyEmpEffect},
    {"ufo_apply_emp_effect", ufoApplyEmpEffect},
    {"gorbo_apply_emp_effect", gorboApplyEmpEffect},
    {"zeth_get_bodysnatch_target", LuaLibQexRows::zethGetBodysnatchTarget},
    {"zeth_get_bodysnatch_target_anim_object_name", LuaLibQexRows::zethGetBodysnatchTargetAnimObjectName},
    {"zeth_release_body_snatch", LuaLibQexRows::zethReleaseBodySnatch},
    {"zeth_teleport_to_object", LuaLibQexRows::zethTeleportToObject},
    {"local_avatar_get_health_fraction", localAvatarGetHealthFraction},
    {"set_avatar", LuaLibQexRows::setAvatar},
    {"get_player_viewport_number", LuaLibQexRows::getPlayerViewportNumber},
    {"get_zeth_type", LuaLibQexRows::getZethType},
    {"get_gorbo_type", LuaLibQexRows::getGorboType},
    {"get_ufo_type", LuaLibQexRows::getUfoType},
    {"set_proto_feature_enabled", setProtoFeatureEnabled},
    {"set_weapon_enabled", setWeaponEnabled},
    {"set_pk_power_enabled", setPKPowerEnabled},
    {"set_zeth_weapon_empty_ratio_callback", setZethWeaponEmptyRatioCallback},
    {"set_switch_to_zeth_allowed", LuaLibQexRows::setSwitchToZethAllowed},
    {"set_switch_to_ufo_allowed", setSwitchToUfoAllowed},
    {"set_switch_to_biggorbo_allowed", setSwitchToBiggorboAllowed},
    {"set_player_respawn_point", setPlayerRespawnPoint},
    {"set_player_respawn_mode", setPlayerRespawnMode},
    {"proximityleash_enable", LuaLibQexRows::proximityleashEnable},
    {"proximityleash_disable", LuaLibQexRows::proximityleashDisable},
    {"proximityleash_set_target_ai", LuaLibQexRows::proximityleashSetTargetAi},
    {"proximityleash_set_distance_limits", LuaLibQexRows::proximityleashSetDistanceLimits},
    {"proximityleash_set_time_limit", LuaLibQexRows::proximityleashSetTimeLimit},
    {"proximityleash_add_time_to_current_clock", LuaLibQexRows::proximityleashAddTimeToCurrentClock},
    {"move_ufo_to_landing_zone", LuaLibQexRows::moveUfoToLandingZone},
    {"summon_ufo_to_landing_zone", LuaLibQexRows::summonUfoToLandingZone},
    {"summon_gorbo_to_landing_zone", LuaLibQexRows::summonGorboToLandingZone},
    {"can_gorbo_be_summoned", LuaLibQexRows::canGorboBeSummoned},
    {"can_ufo_be_summoned", LuaLibQexRows::canUfoBeSummoned},
    {"create_zapper_effect", createZapperEffect},
    {"destroy_zapper_effect", destroyZapperEffect},
    {"create_zap_flash", createZapFlash},
    {"destroy_zap_flash", destroyZapFlash},
    // Props and placed objects
    {"user_set_prop_params", LuaLibQexRows::userSetPropParams},
    {"get_prop_type", LuaLibQexRows::getPropType},
    {"get_prop_mass", LuaLibQexRows::getPropMass},
    {"get_prop_archetype_name", LuaLibQexRows::getPropArchetypeName},
    {"throw_prop", throwProp},
    {"set_prop_invulnerable", setPropInvulnerable},
    {"set_prop_pk_targetable", LuaLibQexRows::setPropPkTargetable},
    {"set_prop_ufo_carryable", LuaLibQexRows::setPropUfoCarryable},
    {"group_set_prop_invulnerable", LuaLibQexRows::groupSetPropInvulnerable},
    {"kill_gameoid", killGameoid},
    {"kill_gameoid_in_igc", LuaLibQexRows::killGameoidInIgc},
    {"set_gameoid_health_callback", setGameoidHealthCallback},
    {"create_distance_listener", createDistanceListener},
    {"attach_to_gameoid_bone", LuaLibQexRows::attachToGameoidBone},
    {"attach_prop_to_prop", attachPropToProp},
    {"create_visual_mission_object", LuaLibQexRows::createVisualMissionObject},
    {"create_igc_zeth", LuaLibQexRows::createIgcZeth},
    {"set_prop_shader_anim_time_scale", LuaLibQexRows::setPropShaderAnimTimeScale},
    {"set_prop_shader_anim_time_percent", LuaLibQexRows::setPropShaderAnimTimePercent},
    {"set_locatorprop_shader_anim_time_scale", LuaLibQexRows::setLocatorpropShaderAnimTimeScale},
    {"set_locatorprop_shader_anim_time_percent", LuaLibQexRows::setLocatorpropShaderAnimTimePercent},
    {"raise_locatorprop_gate_arm", raiseLocatorpropGateArm},
    {"lower_locatorprop_gate_arm", lowerLocatorpropGateArm},
    {"trigger_triggerobject", triggerTriggerObject},
    {"set_satelliteantenna_deployable", setSatelliteantennaDeployable},
    {"visualobject_clone_zeth_texture_setup", LuaLibQexRows::visualobjectCloneZethTextureSetup},
    {"visualobject_clone_prop_texture_setup", LuaLibQexRows::visualobjectClonePropTextureSetup},
    {"visualobject_turn_zombie", LuaLibQexRows::visualobjectTurnZombie},
    // Heat, spawning and mood
    {"add_heat", LuaLibQexRows::qexAddHeat},
    {"set_heat_level", setHeatLevel},
    {"set_heat_level_quiet", LuaLibQexRows::qexSetHeatLevelQuiet},
    {"get_heat_value", LuaLibQexRows::qexGetHeatValue},
    {"get_heat_level", getHeatLevel},
    {"heat_manager_set_enemy_biped_cap", LuaLibQexRows::qexHeatManagerSetEnemyBipedCap},
    {"heat_manager_set_enemy_vehicle_cap", LuaLibQexRows::qexHeatManagerSetEnemyVehicleCap},
    {"heat_manager_set_total_vehicle_cap", LuaLibQexRows::qexHeatManagerSetTotalVehicleCap},
    {"heat_manager_set_total_biped_cap", LuaLibQexRows::qexHeatManagerSetTotalBipedCap},
    {"heat_manager_despawn_all", LuaLibQexRows::qexHeatManagerDespawnAll},
    {"heat_manager_enable_spawning", LuaLibQexRows::qexHeatManagerEnableSpawning},
    {"heat_manager_disable_spawning", LuaLibQexRows::qexHeatManagerDisableSpawning},
    {"heat_manager_enable_spawned_objects", LuaLibQexRows::qexHeatManagerEnableSpawnedObjects},
    {"heat_manager_enable_spawned_humans", LuaLibQexRows::qexHeatManagerEnableSpawnedHumans},
    {"heat_manager_enable_spawned_cars", LuaLibQexRows::qexHeatManagerEnableSpawnedCars},
    {"heat_manager_disable_spawned_objects", LuaLibQexRows::qexHeatManagerDisableSpawnedObjects},
    {"heat_manager_disable_spawned_humans", LuaLibQexRows::qexHeatManagerDisableSpawnedHumans},
    {"heat_manager_disable_spawned_cars", LuaLibQexRows::qexHeatManagerDisableSpawnedCars},
    {"heat_manager_set_maximum_heatlevel", LuaLibQexRows::qexHeatManagerSetMaximumHeatlevel},
    {"heat_manager_set_minimum_heatlevel", LuaLibQexRows::qexHeatManagerSetMinimumHeatlevel},
    {"heat_manager_clear_heatlevel_min_max", LuaLibQexRows::qexHeatManagerClearHeatlevelMinMax},
    {"spawn_group_despawn_all", LuaLibQexRows::qexSpawnGroupDespawnAll},
    {"spawn_all_in_outer_radius", LuaLibQexRows::qexSpawnAllInOuterRadius},
    {"turn_on_special_alert", LuaLibQexRows::qexTurnOnSpecialAlert},
    {"turn_off_special_alert", LuaLibQexRows::qexTurnOffSpecialAlert},
    {"spawn_from_spawn_point", LuaLibQexRows::qexSpawnFromSpawnPoint},
    {"force_despawn", LuaLibQexRows::qexForceDespawn},
    {"force_despawn_group", LuaLibQexRows::qexForceDespawnGroup},
    {"lock_spawn", LuaLibQexRows::qexLockSpawn},
    {"lock_spawn_group", LuaLibQexRows::qexLockSpawnGroup},
    {"always_regen", LuaLibQexRows::qexAlwaysRegen},
    {"always_regen_group", LuaLibQexRows::qexAlwaysRegenGroup},
    {"spawn_ai", LuaLibQexRows::qexSpawnAi},
    {"set_mood_by_script", setMoodByScript},
    {"set_mood_by_heat", setMoodByHeat},
    {"increase_mood_level", increaseMoodLevel},
    {"decrease_mood_level", decreaseMoodLevel},
    {"set_mood_level", setMoodLevel},
    {"get_mood_level", getMoodLevel},
    // AI behaviours and vehicles
    {"user_set_ai_params", LuaLibQexRows::qexUserSetAiParams},
    {"set_behavior_callback", setBehaviorCallback},
    {"fear_bomb", LuaLibQexRows::qexFearBomb},
    {"set_navigation_mesh", setNavigationMesh},
    {"travel_to_waypoint", travelToWaypoint},
    {"ai_follow", LuaLibQexRows::qexAiFollow},
    {"set_base_behavior", LuaLibQexRows::qexSetBaseBehavior},
    {"set_attack_behavior", LuaLibQexRows::qexSetAttackBehavior},
    {"set_base_behavior_group", LuaLibQexRows::qexSetBaseBehaviorGroup},
    {"push_behavior", LuaLibQexRows::qexPushBehavior},
    {"push_behavior_group", LuaLibQexRows::qexPushBehaviorGroup},
    {"set_override_hypnosis_behavior", LuaLibQexRows::qexSetOverrideHypnosisBehavior},
    {"set_override_hostile", LuaLibQexRows::qexSetOverrideHostile},
    {"force_base_behavior", forceBaseBehavior},
    {"is_hypnotized", LuaLibQexRows::qexIsHypnotized},
    {"tank_enable_weapons", LuaLibQexRows::qexTankEnableWeapons},
    {"mech_set_taunt_delays", LuaLibQexRows::qexMechSetTauntDelays},
    {"scooter_play_throw_anim", LuaLibQexRows::qexScooterPlayThrowAnim},
    {"dropoff_passengers", LuaLibQexRows::qexDropoffPassengers},
    {"set_passenger_override", LuaLibQexRows::qexSetPassengerOverride},
    // Missions, objectives and reports
    {"hud_set_mission_gameoid", LuaLibQexRows::qexHudSetMissionGameoid},
    {"mission_health_on", LuaLibQexRows::qexMissionHealthOn},
    {"mission_health_off", LuaLibQexRows::qexMissionHealthOff},
    {"mission_is_open_world", missionIsOpenWorld},
    {"mission_is_story", LuaLibQexRows::qexMissionIsStory},
    {"mission_is_side", LuaLibQexRows::qexMissionIsSide},
    {"mission_get_current_name", missionGetCurrentName},
    {"mission_get_last_completed_story_mission", LuaLibQexRows::qexMissionGetLastCompletedStoryMission},
    {"mission_complete_current", missionCompleteCurrent},
    {"mission_fail_current", LuaLibQexRows::qexMissionFailCurrent},
    {"mission_restart_current", missionRestartCurrent},
    {"mission_lock_out_failure", LuaLibQexRows::qexMissionLockOutFailure},
    {"mission_set_state", LuaLibQexRows::qexMissionSetState},
    {"mission_get_state", LuaLibQexRows::qexMissionGetState},
    {"mission_debug_set_mission_name", missionDebugSetMissionName},
    {"mission_set_fail_on_death", LuaLibQexRows::qexMissionSetFailOnDeath},
    {"load_stream_with_mission", LuaLibQexRows::qexLoadStreamWithMission},
    {"debug_wii_set_number_players", LuaLibQexRows::qexDebugWiiSetNumberPlayers},
    {"register_for_object_mission_event", registerForObjectMissionEvent},
    {"unregister_for_object_mission_event", LuaLibQexRows::qexUnregisterForObjectMissionEvent},
    {"new_mission_timer", newMissionTimer},
    {"mission_report_show_start", missionReportShowStart},
    {"mission_report_show_start_wth_conversation", LuaLibQexRows::qexMissionReportShowStartWthConversation},
    {"mission_set_description", missionSetDescription},
    {"objectives_show_display", objectivesShowDisplay},
    {"objectives_hide_display", LuaLibQexRows::qexObjectivesHideDisplay},
    {"objective_set_active", objectiveSetActive},
    {"objective_set_complete", objectiveSetComplete},
    {"objective_set_failed", LuaLibQexRows::qexObjectiveSetFailed},
    {"objective_is_active", LuaLibQexRows::qexObjectiveIsActive},
    {"objective_is_complete", LuaLibQexRows::qexObjectiveIsComplete},
    {"objective_is_failed", LuaLibQexRows::qexObjectiveIsFailed},
    {"sub_objective_set_active", subObjectiveSetActive},
    {"sub_objective_set_complete", subObjectiveSetComplete},
    {"sub_objective_set_failed", LuaLibQexRows::qexSubObjectiveSetFailed},
    {"sub_objective_is_active", LuaLibQexRows::qexSubObjectiveIsActive},
    {"sub_objective_is_complete", LuaLibQexRows::qexSubObjectiveIsComplete},
    {"sub_objective_is_failed", LuaLibQexRows::qexSubObjectiveIsFailed},
    {"set_mission_report_start_state_done_callback", setMissionReportStartStateDoneCallback},
    {"mission_report_done", LuaLibQexRows::qexMissionReportDone},
    {"mission_report_set_failure_tag", LuaLibQexRows::qexMissionReportSetFailureTag},
    // Beacons, minimap blips, conversations and sound
    {"add_objective_beacon", addObjectiveBeacon},
    {"remove_objective_beacon", LuaLibQexRows::qexRemoveObjectiveBeacon},
    {"group_add_objective_beacons", LuaLibQexRows::qexGroupAddObjectiveBeacons},
    {"group_remove_objective_beacons", LuaLibQexRows::qexGroupRemoveObjectiveBeacons},
    {"clear_objective_beacons", LuaLibQexRows::qexClearObjectiveBeacons},
    {"set_show_only_closest_objective_beacon", LuaLibQexRows::qexSetShowOnlyClosestObjectiveBeacon},
    {"add_minimap_blip", LuaLibQexRows::qexAddMinimapBlip},
    {"remove_minimap_blip", LuaLibQexRows::qexRemoveMinimapBlip},
    {"group_add_minimap_blips", LuaLibQexRows::qexGroupAddMinimapBlips},
    {"group_remove_minimap_blips", LuaLibQexRows::qexGroupRemoveMinimapBlips},
    {"set_minimap_blip_always_show", LuaLibQexRows::qexSetMinimapBlipAlwaysShow},
    {"set_listener_position_player", setListenerPositionPlayer},
    {"set_listener_position_camera", setListenerPositionCamera},
    {"set_listener_position_igc_camera", setListenerPositionIgcCamera},
    {"preload_and_play_mission_conversation", LuaLibQexRows::qexPreloadAndPlayMissionConversation},
    {"play_mission_conversation", LuaLibQexRows::qexPlayMissionConversation},
    {"play_mission_conversation_picked", LuaLibQexRows::qexPlayMissionConversationPicked},
    {"trigger_mission_conversation", LuaLibQexRows::qexTriggerMissionConversation},
    {"clear_conversation_queue", LuaLibQexRows::qexClearConversationQueue},
    {"create_ambient_sound_object", LuaLibQexRows::qexCreateAmbientSoundObject},
    {"toggle_ambient_sound", LuaLibQexRows::qexToggleAmbientSound},
    {"change_mood_controlled_music_audio_stream", changeMoodControlledMusicAudioStream},
    {"enable_hypnotize_sound", enableHypnotizeSound},
    {"disable_hypnotize_sound", disableHypnotizeSound},
    // Front end, pause menu, dialogs and save slots
    {"return_to_shell", returnToShell},
    {"pause_menu_done", LuaLibQexRows::qexPauseMenuDone},
    {"pause_menu_do_not_return", LuaLibQexRows::qexPauseMenuDoNotReturn},
    {"pause_menu_goto_mission_or_invasion", LuaLibQexRows::qexPauseMenuGotoMissionOrInvasion},
    {"pause_menu_goto_mission_or_guide", LuaLibQexRows::qexPauseMenuGotoMissionOrGuide},
    {"pause_menu_return_from_hints", LuaLibQexRows::qexPauseMenuReturnFromHints},
    {"pause_menu_quit_mission", LuaLibQexRows::qexPauseMenuQuitMission},
    {"pause_menu_mission_setfocus", LuaLibQexRows::qexPauseMenuMissionSetfocus},
    {"pause_menu_do_if_not_first_mission", LuaLibQexRows::qexPauseMenuDoIfNotFirstMission},
    {"research_set_current_upgradegroup", LuaLibQexRows::qexResearchSetCurrentUpgradegroup},
    {"research_screen_done", LuaLibQexRows::qexResearchScreenDone},
    {"ufoentry_set_selection", LuaLibQexRows::qexUfoentrySetSelection},
    {"confirm_dialog_open", LuaLibQexRows::qexConfirmDialogOpen},
    {"confirm_dialog_ok", LuaLibQexRows::qexConfirmDialogOk},
    {"confirm_dialog_cancel", LuaLibQexRows::qexConfirmDialogCancel},
    {"confirm_message_open", LuaLibQexRows::qexConfirmMessageOpen},
    {"shell_set_hint_text_tags", LuaLibQexRows::qexShellSetHintTextTags},
    {"shell_set_left_hint_text_tags", LuaLibQexRows::qexShellSetLeftHintTextTags},
    {"shell_set_right_hint_text_tags", LuaLibQexRows::qexShellSetRightHintTextTags},
    {"shell_set_hint_text_tags_for_slot", LuaLibQexRows::qexShellSetHintTextTagsForSlot},
    {"shell_set_left_hint_text_tags_for_slot", LuaLibQexRows::qexShellSetLeftHintTextTagsForSlot},
    {"shell_set_right_hint_text_tags_for_slot", LuaLibQexRows::qexShellSetRightHintTextTagsForSlot},
    {"shell_clear_hint_text", LuaLibQexRows::qexShellClearHintText},
    {"shell_clear_left_hint_text", LuaLibQexRows::qexShellClearLeftHintText},
    {"shell_clear_right_hint_text", LuaLibQexRows::qexShellClearRightHintText},
    {"shell_setfocus_if_debug_allowed", LuaLibQexRows::qexShellSetfocusIfDebugAllowed},
    {"shell_back", LuaLibQexRows::qexShellBack},
    {"shell_command_if_positive", LuaLibQexRows::qexShellCommandIfPositive},
    {"shell_pause_music", LuaLibQexRows::qexShellPauseMusic},
    {"wii_setup_slot_text", LuaLibQexRows::qexWiiSetupSlotText},
    {"wii_delete_all_save_data", LuaLibQexRows::qexWiiDeleteAllSaveData},
    {"wii_new_on_slot", LuaLibQexRows::qexWiiNewOnSlot},
    {"wii_confirm_on_overwrite", LuaLibQexRows::qexWiiConfirmOnOverwrite},
    {"wii_confirm_on_load", LuaLibQexRows::qexWiiConfirmOnLoad},
    {"shell_wii_setup_slot", LuaLibQexRows::qexShellWiiSetupSlot},
    {"shell_wii_load_slot", LuaLibQexRows::qexShellWiiLoadSlot},
    {"shell_flow_init", LuaLibQexRows::qexShellFlowInit},
    {"construct_or_confirm_save_state", constructOrConfirmSaveState},
    // Camera, network, lobby, inventory, hologram, vibration and hints
    {"snap_camera_behind_player", LuaLibQexRows::qexSnapCameraBehindPlayer},
    {"enable_gorbo_boss_mission_cam", LuaLibQexRows::qexEnableGorboBossMissionCam},
    {"enable_ufo_island_boss_cam", LuaLibQexRows::qexEnableUfoIslandBossCam},
    {"set_igc_camera_near_clip", LuaLibQexRows::qexSetIgcCameraNearClip},
    {"allow_cutscene_camera_roll", LuaLibQexRows::qexAllowCutsceneCameraRoll},
    {"disallow_cutscene_camera_roll", LuaLibQexRows::qexDisallowCutsceneCameraRoll},
    {"send_net_message", LuaLibQexRows::qexSendNetMessage},
    {"send_net_message_to_host", sendNetMessageToHost},
    {"mirror_group", LuaLibQexRows::qexMirrorGroup},
    {"unmirror_group", LuaLibQexRows::qexUnmirrorGroup},
    {"lobby_on_exit", LuaLibQexRows::qexLobbyOnExit},
    {"lobby_on_server_choose_level", LuaLibQexRows::qexLobbyOnServerChooseLevel},
    {"lobby_available_games_page_enter", LuaLibQexRows::qexLobbyAvailableGamesPageEnter},
    {"lobby_on_client_choose_join", LuaLibQexRows::qexLobbyOnClientChooseJoin},
    {"inventorymanager_get_current_item_count", inventorymanagerGetCurrentItemCount},
    {"inventorymanager_get_unlockstate", LuaLibQexRows::qexInventorymanagerGetUnlockstate},
    {"inventorymanager_get_unlockable", LuaLibQexRows::qexInventorymanagerGetUnlockable},
    {"inventorymanager_unlock_hint", LuaLibQexRows::qexInventorymanagerUnlockHint},
    {"inventorymanager_unlock_hint_by_name", LuaLibQexRows::qexInventorymanagerUnlockHintByName},
    {"holoplosk_change_hologram", holoploskChangeHologram},
    {"holoplosk_set_animation", holoploskSetAnimation},
    {"holoplosk_speak", holoploskSpeak},
    {"vibration_start", vibrationStart},
    {"vibration_stop", vibrationStop},
    {"vibration_play", vibrationPlay},
    {"vibration_play_sequence", vibrationPlaySequence},
    {"vibration_enable", LuaLibQexRows::qexVibrationEnable},
    {"vibration_is_enabled", LuaLibQexRows::qexVibrationIsEnabled},
    {"trigger_hint", LuaLibQexRows::qexTriggerHint},
    {"complete_hint", LuaLibQexRows::qexCompleteHint},
    {"popup_enable", LuaLibQexRows::qexPopupEnable},
    {"popup_is_enabled", LuaLibQexRows::qexPopupIsEnabled},
    {"set_camera_control_mode", LuaLibQexRows::qexSetCameraControlMode},
    {"get_camera_control_mode", LuaLibQexRows::qexGetCameraControlMode},
    // The demo's own rows.
    {"save_slot_in_use", saveSlotInUse},
    {"spawn_car", spawnCar},
    {nullptr, nullptr},
};

// Added to the framework's "game" table.
const luaL_Reg kCameraFunctions[] = {
    {"set_camera_mode", LuaLibQexRows::qexSetCameraMode},
    {"handoff_camera_mode", LuaLibQexRows::qexHandoffCameraMode},
    {"get_physobjectcamera_camobj", kGetPhysObjectCameraCamObj},
    {"get_lookatcamera_camobj", LuaLibQexRows::qexCameraDoesNothing},
    {"get_lookatcamera_targobj", LuaLibQexRows::qexCameraDoesNothing},
    {"get_camera_fov", LuaLibQexRows::qexCameraDoesNothing},
    {"set_camera_fov", LuaLibQexRows::qexSetCameraFov},
    {"get_camera_physobject", kGetPhysObjectCameraCamObj},
    {nullptr, nullptr},
};

} // namespace

namespace LuaLibQex {

// Runs for each script state that is opened, not once per game, so everything it does has to bear
// being repeated.
void Init()
{
    // Clears what the shell functions remember before their rows are loaded, so a new state does
    // not begin with values left by an earlier one.
    LuaLibQexRows::ResetShellRows();
    // Both tables are read up to their row of nulls, so a new function has to be added before that
    // row to be seen.
    Lua::LoadLib(kFunctions, "qex");
    Lua::LoadLib(kCameraFunctions, "game");
    // A boss mech made before this state opened keeps its table.
    LuaLibMech::Reregister();
}

// Gives access to the table without a script state. It is static and constant, so callers may keep
// the pointer; its length is found by walking to the null row.
const luaL_Reg* GetFunctions()
{
    return kFunctions;
}

// The same access for the rows that go into "game"; these are kept apart because Init loads them
// under a different table name.
const luaL_Reg* GetCameraFunctions()
{
    return kCameraFunctions;
}

} // namespace LuaLibQex

namespace {

// The shell's, the common scripts' and the main game mode's script states get
// the "qex" table.
[[maybe_unused]] const bool sbLibraryInitInstalled = (CQexLuaScriptModule::SetLibraryInit(&LuaLibQex::Init), true);

} // namespace
