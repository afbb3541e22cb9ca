/*
 * Publishes the game table to scripts: a static list pairs script names with native functions,
 * some defined here and the rest declared by topic. A typical call unpacks its arguments by type
 * tag, skips its work when an object comes back null, acts on an object, a registry or a game
 * request, then pushes its results and returns their number. Objects made for scripts are passed
 * to ManageObject and reach the script as a handle or as a generated name. Init registers the
 * table and loads the control_ constants.
 */
#include "framework/script/LuaLibGame.h"

#include "framework/script/CAgentLuaCall.h"
#include "framework/object/CFloatControl.h"
#include "framework/object/CGroup.h"
#include "framework/object/CLocator.h"
#include "framework/script/CLuaScript.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CSimpleTimer.h"
#include "framework/event/CTriggerDesc.h"
#include "framework/visual/CVisualArchetype.h"
#include "framework/visual/CVisualObject.h"
#include "framework/event/EventRegistry.h"
#include "framework/main/Game.h"
#include "framework/script/GameLua.h"
#include "framework/script/Lua.h"
#include "framework/script/LuaArguments.h"
#include "framework/net/NetGame.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>

// In LuaLibGameMedia.cpp.
namespace LuaLibGameMedia {
// These are plain declarations in the shape lua_CFunction requires, so that gamelib can take their
// addresses. A function renamed or moved to another namespace must be changed here as well, or the
// program no longer links.
int doNothing(lua_State*);
int pauseGame(lua_State*);
int setNetGameStream(lua_State*);
int queueVideo(lua_State*);
int cutscenePlay(lua_State*);
int cutsceneSkipToNextKeyframe(lua_State*);
int cutsceneSkipToEnd(lua_State*);
int playConversation(lua_State*);
int triggerConversation(lua_State*);
int advanceConversation(lua_State*);
int skipConversation(lua_State*);
int clearConversationQueue(lua_State*);
int abortConversation(lua_State*);
int getCurrentConversationLine(lua_State*);
int setConversationLineTimes(lua_State*);
int setConversationLineScript(lua_State*);
int conversationSubtitlesEnable(lua_State*);
int conversationSubtitlesAreEnabled(lua_State*);
int conversationHideText(lua_State*);
int attachConversation(lua_State*);
int setConversationLocation(lua_State*);
int getLastParsedIniFile(lua_State*);
int loadIniFile(lua_State*);
} // namespace LuaLibGameMedia

// In LuaLibGameShell.cpp.
namespace LuaLibGameShell {
int getShellInteger(lua_State*);
int setShellInteger(lua_State*);
int setShellTextFromTag(lua_State*);
int setShellTextDirect(lua_State*);
int newGame(lua_State*);
int deleteGame(lua_State*);
int initialAutosaveFlow(lua_State*);
int wiiNew(lua_State*);
int wiiSave(lua_State*);
int wiiLoad(lua_State*);
int guiTextWindowShow(lua_State*);
int guiTextWindowHide(lua_State*);
int padGetAnalog(lua_State*);
int buttonState(lua_State*);
int shellGotoPage(lua_State*);
int setTogglebuttonText(lua_State*);
int setTogglebuttonTextDirect(lua_State*);
} // namespace LuaLibGameShell

// In LuaLibGameMotion.cpp.
namespace LuaLibGameMotion {
int teleportToObject(lua_State*);
int setObjectRot(lua_State*);
int teleportToPos(lua_State*);
int stopObjectMotion(lua_State*);
int objectSetRotation(lua_State*);
int objectGetRotation(lua_State*);
int objectRotate(lua_State*);
int attachToObject(lua_State*);
int attachToBone(lua_State*);
int attachToObjectOffset(lua_State*);
int splineFollowSetPathTime(lua_State*);
int splineFollowSetReverse(lua_State*);
int splineFollowSetProvidingRotation(lua_State*);
int attachToObjectsAddpos(lua_State*);
int trackClosestPointOnLine(lua_State*);
int moveToPos(lua_State*);
int moveToPosInTime(lua_State*);
int moveToPosDamped(lua_State*);
int moveToPosSpeedControl(lua_State*);
int moveToRotation(lua_State*);
int arcToPos(lua_State*);
int waitInPlace(lua_State*);
int forceFaceToObject(lua_State*);
int controlRotation(lua_State*);
int getObjectPos(lua_State*);
int getObjectRot(lua_State*);
int distBetweenObjects(lua_State*);
int distBetweenObjectsXz(lua_State*);
int triggerZoneCountObjects(lua_State*);
int cutsceneAttachToTransform(lua_State*);
} // namespace LuaLibGameMotion

// In LuaLibGameHud.cpp.
namespace LuaLibGameHud {
int hudTextShowHide(lua_State*);
int setHudText(lua_State*);
int setHudTextNumeric(lua_State*);
int setHudTextPosition(lua_State*);
int hudTextSetColor(lua_State*);
int hudTextTeleportHome(lua_State*);
int hudTextSetFlashParams(lua_State*);
int hudTimedisplaySetLimits(lua_State*);
int hudTimedisplaySetSimpleTimer(lua_State*);
int hudTimerStart(lua_State*);
int hudTimerStop(lua_State*);
int hudTimerReset(lua_State*);
int hudTimerQuery(lua_State*);
int hudTimerSetLimits(lua_State*);
int hudSpriteShowHide(lua_State*);
int hudSpriteSetColor(lua_State*);
int hudSpriteFlash(lua_State*);
int hudSpriteTeleportHome(lua_State*);
int hudMeterStop(lua_State*);
int hudMeterSetProgress(lua_State*);
int hudMeterSetProgressInTime(lua_State*);
int hudMeterGetProgress(lua_State*);
int hudMultiSwitchSetState(lua_State*);
} // namespace LuaLibGameHud

// In LuaLibGameView.cpp.
namespace LuaLibGameView {
int playFireAndForget(lua_State*);
int turnOnDspEffect(lua_State*);
int turnOffDspEffect(lua_State*);
int viewSetCamera(lua_State*);
int viewHandoffCamera(lua_State*);
int viewGetPos(lua_State*);
int cameraGetFov(lua_State*);
int cameraSetFov(lua_State*);
int startCameraShake(lua_State*);
int stopCameraShake(lua_State*);
int fullscreenFade(lua_State*);
int fullscreenFadeTo(lua_State*);
} // namespace LuaLibGameView

// In LuaLibGameAnim.cpp.
namespace LuaLibGameAnim {
int objectSetAlpha(lua_State*);
int reverseShaderAnimTimeScale(lua_State*);
int setShaderAnimTimeScale(lua_State*);
int setShaderAnimTimePercent(lua_State*);
int showMeshesAttachedToBone(lua_State*);
int hideMeshesAttachedToBone(lua_State*);
int animobRequestAnim(lua_State*);
int animobQueueAnim(lua_State*);
int animobRequestSubAnimblend(lua_State*);
int animobSetAnimCompletionMessage(lua_State*);
int animobSetAnimDuration(lua_State*);
int animobSetAnimLooping(lua_State*);
int animobSetAnimpause(lua_State*);
int animobSetAnimTimePercent(lua_State*);
int animobGetCurAnim(lua_State*);
int pickupSetDetectable(lua_State*);
} // namespace LuaLibGameAnim

namespace {

// The cast from void* checks nothing. It is right only when T is the class whose s_ClassInfo was
// the tag for the same argument, so change the tag and the type together.
template <class T>
T* objectArg(void* arg)
{
    return static_cast<T*>(arg);
}

// Nothing makes float controls, so scripts always pass null here; the functions
// still check their arguments like any other.
int floatControlChangeValue(lua_State* state)
{
    // Only the first two arguments are compulsory. The third unpacks as null when left out, and
    // ChangeValue then receives -1.
    const void* tags[] = {&CFloatControl::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[3];
    getRequiredArguments(state, "float_control_change_value", 2, 3, tags, args);
    if (CFloatControl* control = objectArg<CFloatControl>(args[0]))
        control->ChangeValue(LuaArgFloat(args[1]), LuaArgFloat(args[2], -1.0f));
    return 0;
}

int floatControlGetValue(lua_State* state)
{
    // A stale handle or an object of another class unpacks as null without an error, so the script
    // gets 0 and still receives exactly one result.
    auto* control = getOnlyObjectArgument<CFloatControl>(state, "float_control_get_value");
    lua_pushnumber(state, control ? control->GetValue() : 0.0f);
    return 1;
}

int getNumPlayers(lua_State* state)
{
    lua_pushnumber(state, NetGame::GetNumPlayers());
    return 1;
}

int getPlayerId(lua_State* state)
{
    // The id is the constant 0 whatever the script passes; no argument is read.
    lua_pushnumber(state, 0);
    return 1;
}

// Hands an object made for a script to the framework until the level flush.
// One the framework cannot take is destroyed at once rather than leaked.
CGameObject* manageForScript(CGameObject* object)
{
    // A null object falls through both branches and comes back as null, so callers can feed in the
    // result of a failed creation without testing it. After a refusal the pointer is dead, and
    // callers must go on with the returned value rather than the one they passed in.
    if (object && !CGameObject::ManageObject(object))
    {
        CGameObject::DestroyObject(object);
        return nullptr;
    }
    return object;
}

int createObject(lua_State* state)
{
    // An unknown archetype name travels on as null through manageForScript to PushObHandle, so
    // every path pushes through the same call and the count of one result holds.
    CObjectArchetype* archetype = CObjectArchetype::GetArchetype(getOnlyTextArgument(state, "create_object"));
    GameLua::PushObHandle(manageForScript(archetype ? archetype->MakeObject() : nullptr));
    return 1;
}

// Program-wide: locator names stay distinct across levels.
unsigned int suLocatorCount = 0;

// The locator is registered, so scripts address it by the name they get back,
// and managed, so the level flush destroys it.
int newLocator(lua_State* state)
{
    char name[CNamedObject::kNameLength + 1];
    // The counter rises as the name is made, so the first locator is CLocator0 and the next
    // CLocator1. If the framework then refuses the locator its number is skipped, not used again.
    // snprintf cuts the name to what the buffer holds.
    std::snprintf(name, sizeof(name), "CLocator%u", suLocatorCount++);
    auto* locator = new CLocator();
    // Managing comes before naming and registering. A refused locator has already been destroyed
    // here, and since it never entered the registry, no entry is left pointing at it.
    if (!manageForScript(locator))
    {
        lua_pushstring(state, "");
        return 1;
    }
    // The name is set before AddObject, so the registry never receives a locator that still lacks
    // its generated name.
    locator->SetName(name);
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->AddObject(locator);
    lua_pushstring(state, name);
    return 1;
}

int createVisualObject(lua_State* state)
{
    CNamedObject* named = CVisualArchetype::GetArchetype(getOnlyTextArgument(state, "create_visual_object"));
    // The lookup yields only a CNamedObject, so GetAs has to give the CVisualArchetype view before
    // the cast. A null from either step ends in a null passed to PushObHandle instead of a call
    // through a wrong type.
    auto* archetype = named ? static_cast<CVisualArchetype*>(named->GetAs(&CVisualArchetype::s_ClassInfo)) : nullptr;
    GameLua::PushObHandle(manageForScript(archetype ? archetype->MakeVisualObject() : nullptr));
    return 1;
}

int newTimer(lua_State*)
{
    auto* timer = new CSimpleTimer();
    if (timer)
    {
        // Init runs before the timer is managed or its handle given out, so neither the framework
        // nor a script meets a timer that has not been set up.
        timer->Init();
        CGameObject::ManageObject(timer);
    }
    GameLua::PushObHandle(timer);
    return 1;
}

int setTimerScript(lua_State* state)
{
    // The timer and the function name are compulsory. The second string is the optional argument
    // for that function and goes to the agent as null when the script leaves it out.
    const void* tags[] = {&CSimpleTimer::s_ClassInfo, LuaArgType_STRING, LuaArgType_STRING};
    void* args[3];
    getRequiredArguments(state, "set_timer_script", 2, 3, tags, args);
    CSimpleTimer* timer = objectArg<CSimpleTimer>(args[0]);
    // Both tests are needed even after the required-argument check: that check counts the
    // arguments, while a stale timer handle still unpacks as null.
    if (timer && args[1])
        timer->SetAgent(new CAgentLuaCall(static_cast<const char*>(args[1]), static_cast<const char*>(args[2])));
    return 0;
}

int startTimer(lua_State* state)
{
    // The timer and the time are compulsory, the two flags are optional. A script that passes only
    // two arguments gets Start with both flags false.
    const void* tags[] = {&CSimpleTimer::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_BOOL, LuaArgType_BOOL};
    void* args[4];
    getRequiredArguments(state, "start_timer", 2, 4, tags, args);
    CSimpleTimer* timer = objectArg<CSimpleTimer>(args[0]);
    // The numbers lie in a buffer shared by all unpacking calls, so they are read out here and
    // Start receives values, not pointers that the next getArguments call would overwrite.
    if (timer && args[1])
        timer->Start(*static_cast<float*>(args[1]), LuaArgBool(args[2], false), LuaArgBool(args[3], false));
    return 0;
}

int pauseTimer(lua_State* state)
{
    // The flag must be passed, but it may be nil, which unpacks as false; pause_timer(t, nil)
    // therefore acts like pause_timer(t, false).
    const void* tags[] = {&CSimpleTimer::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getRequiredArguments(state, "pause_timer", 2, 2, tags, args);
    if (CSimpleTimer* timer = objectArg<CSimpleTimer>(args[0]))
        timer->Pause(LuaArgBool(args[1], false));
    return 0;
}

int timerTimeSinceStarted(lua_State* state)
{
    // A timer that no longer resolves reports 0, the same number a script would see from a timer
    // whose elapsed time is zero.
    auto* timer = getOnlyObjectArgument<CSimpleTimer>(state, "timer_get_time_since_started");
    lua_pushnumber(state, timer ? timer->GetTimeSinceStarted() : 0.0f);
    return 1;
}

int doesObjectExist(lua_State* state)
{
    bool exists = false;
    // The argument is tested by hand instead of through the unpacking functions, so a missing or
    // non-string argument answers false rather than raising a script error. Testing for
    // LUA_TSTRING also keeps numbers out, which lua_tostring would otherwise convert. Without a
    // current registry the answer is false too.
    if (lua_type(state, 1) == LUA_TSTRING && CObjectRegistry::spCurrentManager)
        exists = CObjectRegistry::spCurrentManager->GetObjectByName(lua_tostring(state, 1)) != nullptr;
    lua_pushboolean(state, exists);
    return 1;
}

// Program-wide: script objects keep distinct names across levels.
unsigned int suScriptCount = 0;

int destroyObject(lua_State* state)
{
    // The object is marked for death, not deleted by this function. The tag is the base class
    // CGameObject, so objects of derived classes are accepted as well.
    CGameObject::MarkObjectForDeath(getOnlyObjectArgument<CGameObject>(state, "destroy_object"));
    return 0;
}

int getObjectName(lua_State* state)
{
    auto* object = getOnlyObjectArgument<CGameObject>(state, "get_object_name");
    // Any game object is accepted, but only one that GetAs can present as a CNamedObject has a
    // name to give. The other cases still push one string, so a script can use the result as text
    // without a nil test.
    auto* named = object ? static_cast<CNamedObject*>(object->GetAs(&CNamedObject::s_ClassInfo)) : nullptr;
    lua_pushstring(state, named ? named->GetName() : "");
    return 1;
}

// The object, the class name and the event name of an event function; the id or 0.
uint64_t eventIdArgument(lua_State* state, const char* name, int count, void** args)
{
    // The list serves both event functions: count picks its first three or all four entries, so it
    // must not exceed four, and the caller's args array needs room for count pointers. Passing
    // count as the required number too makes every one of them compulsory.
    const void* tags[] = {&CGameObject::s_ClassInfo, LuaArgType_STRING, LuaArgType_STRING, LuaArgType_STRING};
    getRequiredArguments(state, name, count, count, tags, args);
    CGameObject* object = objectArg<CGameObject>(args[0]);
    // Zero is the "no event" value, and both callers test for it. An object that has gone stale
    // ends here, so the event call becomes a no-op instead of an error.
    if (!object || !args[1] || !args[2])
        return 0;
    return object->GetEventID(static_cast<const char*>(args[1]), static_cast<const char*>(args[2]));
}

int registerForObjectEvent(lua_State* state)
{
    void* args[4];
    // The fourth argument names the callback. eventIdArgument unpacks it but does not look at it,
    // so it is tested here before use.
    const uint64_t id = eventIdArgument(state, "register_for_object_event", 4, args);
    if (id != 0 && args[3])
        Qorv::RegisterScriptCallback(id, static_cast<const char*>(args[3]));
    return 0;
}

int unregisterForObjectEvent(lua_State* state)
{
    // Three slots match the count of 3 below. Only the event id is used for removal; the script
    // does not say which callback it means.
    void* args[3];
    const uint64_t id = eventIdArgument(state, "unregister_for_object_event", 3, args);
    if (id != 0)
        Qorv::UnRegisterScriptCallback(id);
    return 0;
}

int registerScript(lua_State* state)
{
    const char* function = getOnlyTextArgument(state, "register_script");
    char name[CNamedObject::kNameLength + 1];
    // The first script object is named &Script0, the next &Script1. The name is the only thing
    // returned, so it is what the calling script has for addressing the object later.
    std::snprintf(name, sizeof(name), "&Script%u", suScriptCount++);
    auto* script = new CLuaScript();
    if (!script)
    {
        lua_pushstring(state, "");
        return 1;
    }
    // The function and the name are both set before the object enters the registry, so a lookup
    // cannot find it half filled in.
    script->SetFunction(function);
    script->SetName(name);
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->AddObject(script);
    CGameObject::ManageObject(script);
    lua_pushstring(state, name);
    return 1;
}

// The object (or group) and the trigger of a trigger function.
CTriggerDesc* triggerArgument(lua_State* state, const char* name, const void* classInfo, void*& target)
{
    // The caller picks the class of the first argument. The object comes back as void*, so the
    // caller must cast it to exactly the class whose info it passed; any other cast would misread
    // the pointer.
    const void* tags[] = {classInfo, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, name, 2, 2, tags, args);
    // The target is written whether or not a trigger is found, and it may be null. Callers
    // therefore have to test it separately from the returned trigger.
    target = args[0];
    return args[1] ? CTriggerDesc::GetTrigger(static_cast<const char*>(args[1])) : nullptr;
}

int triggerObject(lua_State* state)
{
    // Either the trigger or the object may come back null, and nothing fires unless both are
    // there. The cast matches the CGameObject info passed below.
    void* object = nullptr;
    CTriggerDesc* trigger = triggerArgument(state, "trigger_object", &CGameObject::s_ClassInfo, object);
    if (trigger && object)
        trigger->FireOn(static_cast<CGameObject*>(object));
    return 0;
}

int triggerGroup(lua_State* state)
{
    // The CGroup tag makes the cast below valid. The whole group is handed the trigger in one
    // call, unlike traverse_group, which goes through the members here.
    void* group = nullptr;
    CTriggerDesc* trigger = triggerArgument(state, "trigger_group", &CGroup::s_ClassInfo, group);
    if (trigger && group)
        static_cast<CGroup*>(group)->Trigger(*trigger);
    return 0;
}

// Calls the function with each member; the members are read first, so the function may change the group.
int traverseGroup(lua_State* state)
{
    const void* tags[] = {&CGroup::s_ClassInfo, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "traverse_group", 2, 2, tags, args);
    CGroup* group = objectArg<CGroup>(args[0]);
    // A group that does not resolve ends the call without an error, before any memory is taken.
    if (!group || !args[1])
        return 0;
    // The name is copied because the argument points into the script's own values, while the calls
    // below run more script code. Names longer than kFunctionLength are cut to fit.
    char function[CAgentLuaCall::kFunctionLength + 1];
    std::snprintf(function, sizeof(function), "%s", static_cast<const char*>(args[1]));
    const int count = group->GetNumInGroup();
    // An empty group leaves here, so a null from Malloc below can only mean that memory ran out,
    // not that zero bytes were asked for.
    if (count == 0)
        return 0;
    // Handles, not pointers: a member the function destroys is skipped.
    auto* handles = static_cast<uint32_t*>(Qorv::Memory::Malloc(sizeof(uint32_t) * count, &Lua::sLuaMemToken, 4));
    // luaL_error does not return to this function, so nothing may be held at this point that would
    // need releasing; the failed allocation is the only one so far.
    if (!handles)
        return luaL_error(state, "traverse_group: no memory for %d members", count);
    int n = 0;
    // The list is walked completely before any script code runs. The n < count test keeps the
    // writes inside the array should the list hold more nodes than GetNumInGroup reported, and n
    // records how many handles were really stored.
    for (CGroup::MemberList::Node* node = group->GetMembers().GetHead(); node && n < count;
         node = CGroup::MemberList::GetNext(node))
        handles[n++] = node->data->GetHandle();
    // Each handle is resolved just before its call. With three members, if the first call destroys
    // the second, FromHandle gives null for it and the function runs for the first and third only.
    // Objects added during the walk are not visited, while one merely taken out of the group still
    // is, because the group is not consulted again.
    for (int i = 0; i < n; ++i)
        if (CGameObject* member = CGameObject::FromHandle(handles[i]))
            GameLua::CallFunction(function, member, false);
    // The array belongs to this call alone and is released only after the last handle has been
    // used.
    Qorv::Memory::Free(handles);
    return 0;
}

int createGroup(lua_State* state)
{
    // The script gets no result from this call; the name it passed is what identifies the group.
    if (const char* name = getOnlyTextArgument(state, "create_group"))
        CObGroup::CreateObjectGroup(name);
    return 0;
}

// The group and the object of a two-argument group function.
void groupAndObject(lua_State* state, const char* name, CGroup*& group, CGameObject*& object)
{
    // Either output may be null after a successful return, since a stale or wrong-class argument
    // raises no error. The callers declare both pointers uninitialised and rely on this function
    // setting them.
    const void* tags[] = {&CGroup::s_ClassInfo, &CGameObject::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, name, 2, 2, tags, args);
    group = objectArg<CGroup>(args[0]);
    object = objectArg<CGameObject>(args[1]);
}

int addObjectToGroup(lua_State* state)
{
    CGroup* group;
    CGameObject* object;
    groupAndObject(state, "add_object_to_group", group, object);
    // The membership test makes adding idempotent: passing the same object twice calls AddObject
    // once, so this function does not inflate the member count or make traverse_group call twice
    // for one object.
    if (group && object && !group->IsObjectInGroup(object))
        group->AddObject(object);
    return 0;
}

int removeObjectFromGroup(lua_State* state)
{
    CGroup* group;
    CGameObject* object;
    // Unlike adding, removal has no membership test here; the object goes to RemoveObject whether
    // or not it is in the group.
    groupAndObject(state, "remove_object_from_group", group, object);
    if (group && object)
        group->RemoveObject(object);
    return 0;
}

int isObjectInGroup(lua_State* state)
{
    CGroup* group;
    CGameObject* object;
    groupAndObject(state, "is_object_in_group", group, object);
    // A missing group or object answers false, so the script cannot tell an unresolved argument
    // from an object that is simply not a member.
    lua_pushboolean(state, group && object && group->IsObjectInGroup(object));
    return 1;
}

int getNumInGroup(lua_State* state)
{
    auto* group = getOnlyObjectArgument<CGroup>(state, "get_num_in_group");
    // A group that does not resolve counts as 0, the same answer as an empty one.
    lua_pushnumber(state, group ? group->GetNumInGroup() : 0);
    return 1;
}

int loadLevel(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING};
    void* args[2];
    // One of the two strings is compulsory. The second is passed on as null when left out, so a
    // script can ask for a level with just the first.
    getRequiredArguments(state, "load_level", 1, 2, tags, args);
    if (args[0])
        Game::RequestLoadLevel(static_cast<const char*>(args[0]), static_cast<const char*>(args[1]), false);
    return 0;
}

int reloadInstances(lua_State*)
{
    // No argument is read and nothing is returned. Both reset_level and reload_instances lead
    // here, so a change affects both script names.
    Game::RequestReloadInstances(false);
    return 0;
}

using namespace LuaLibGameMedia;
using namespace LuaLibGameShell;
using namespace LuaLibGameMotion;
using namespace LuaLibGameHud;
using namespace LuaLibGameView;
using namespace LuaLibGameAnim;

// The left column is the interface scripts depend on, so renaming an entry breaks their calls,
// while the C++ name may change freely. Entries mapped to doNothing, such as save_game and
// load_game, keep those names callable; removing one would turn the script's call into an error on
// a nil value. The closing null pair marks the end of the list and must stay last, as the list
// carries no length.
const luaL_Reg gamelib[] = {
    {"get_shell_integer", getShellInteger},
    {"set_shell_integer", setShellInteger},
    {"set_shell_text_from_tag", setShellTextFromTag},
    {"set_shell_text_direct", setShellTextDirect},
    {"shell_gotopage", shellGotoPage},
    {"new_game", newGame},
    {"save_game", doNothing},
    {"load_game", doNothing},
    {"wii_new", wiiNew},
    {"wii_save", wiiSave},
    {"wii_load", wiiLoad},
    {"delete_game", deleteGame},
    {"initial_autosave_flow", initialAutosaveFlow},
    {"teleport_to_object", teleportToObject},
    {"set_object_rot", setObjectRot},
    {"teleport_to_pos", teleportToPos},
    {"stop_object_motion", stopObjectMotion},
    {"object_set_material_color", doNothing},
    {"animob_set_material_color", doNothing},
    {"object_set_alpha", objectSetAlpha},
    {"reverse_shader_anim_time_scale", reverseShaderAnimTimeScale},
    {"set_shader_anim_time_scale", setShaderAnimTimeScale},
    {"set_shader_anim_time_percent", setShaderAnimTimePercent},
    {"object_set_rotation", objectSetRotation},
    {"object_get_rotation", objectGetRotation},
    {"object_rotate", objectRotate},
    {"attach_to_object", attachToObject},
    {"attach_to_bone", attachToBone},
    {"attach_to_object_offset", attachToObjectOffset},
    {"spline_follow_set_path_time", splineFollowSetPathTime},
    {"spline_follow_set_reverse", splineFollowSetReverse},
    {"spline_follow_set_providing_rotation", splineFollowSetProvidingRotation},
    {"attach_to_objects_addpos", attachToObjectsAddpos},
    {"track_closest_point_on_line", trackClosestPointOnLine},
    {"move_to_pos", moveToPos},
    {"move_to_pos_in_time", moveToPosInTime},
    {"move_to_pos_damped", moveToPosDamped},
    {"move_to_pos_speed_control", moveToPosSpeedControl},
    {"move_to_rotation", moveToRotation},
    {"arc_to_pos", arcToPos},
    {"wait", waitInPlace},
    {"force_face_to_object", forceFaceToObject},
    {"control_rotation", controlRotation},
    {"float_control_change_value", floatControlChangeValue},
    {"float_control_get_value", floatControlGetValue},
    {"get_num_players", getNumPlayers},
    {"get_player_id", getPlayerId},
    {"gui_text_window_show", guiTextWindowShow},
    {"gui_text_window_hide", guiTextWindowHide},
    {"hud_text_show_hide", hudTextShowHide},
    {"set_hud_text", setHudText},
    {"set_hud_text_numeric", setHudTextNumeric},
    {"set_hud_text_position", setHudTextPosition},
    {"hud_text_set_color", hudTextSetColor},
    {"hud_text_teleport_home", hudTextTeleportHome},
    {"hud_text_set_flash_params", hudTextSetFlashParams},
    {"hud_timedisplay_set_limits", hudTimedisplaySetLimits},
    {"hud_timedisplay_set_simple_timer", hudTimedisplaySetSimpleTimer},
    {"hud_timer_start", hudTimerStart},
    {"hud_timer_stop", hudTimerStop},
    {"hud_timer_reset", hudTimerReset},
    {"hud_timer_query", hudTimerQuery},
    {"hud_timer_set_limits", hudTimerSetLimits},
    {"hud_sprite_show_hide", hudSpriteShowHide},
    {"hud_sprite_set_color", hudSpriteSetColor},
    {"hud_sprite_flash", hudSpriteFlash},
    {"hud_sprite_teleport_home", hudSpriteTeleportHome},
    {"hud_meter_stop", hudMeterStop},
    {"hud_meter_set_progress", hudMeterSetProgress},
    {"hud_meter_set_progress_in_time", hudMeterSetProgressInTime},
    {"hud_meter_get_progress", hudMeterGetProgress},
    {"hud_multi_switch_set_state", hudMultiSwitchSetState},
    {"get_object_pos", getObjectPos},
    {"get_object_rot", getObjectRot},
    {"dist_between_objects", distBetweenObjects},
    {"dist_between_objects_xz", distBetweenObjectsXz},
    {"trigger_zone_count_objects", triggerZoneCountObjects},
    {"pad_get_analog", padGetAnalog},
    {"button_state", buttonState},
    {"show_meshes_attached_to_bone", showMeshesAttachedToBone},
    {"hide_meshes_attached_to_bone", hideMeshesAttachedToBone},
    {"animob_request_anim", animobRequestAnim},
    {"animob_queue_anim", animobQueueAnim},
    {"animob_request_sub_animblend", animobRequestSubAnimblend},
    {"animob_set_anim_completion_message", animobSetAnimCompletionMessage},
    {"animob_set_anim_duration", animobSetAnimDuration},
    {"animob_set_anim_looping", animobSetAnimLooping},
    {"animob_set_animpause", animobSetAnimpause},
    {"animob_set_anim_time_percent", animobSetAnimTimePercent},
    {"animob_get_cur_anim", animobGetCurAnim},
    {"create_object", createObject},
    {"destroy_object", destroyObject},
    {"destroy_all_spawned_objects", doNothing},
    {"get_object_name", getObjectName},
    {"does_object_exist", doesObjectExist},
    {"new_locator", newLocator},
    {"create_visual_object", createVisualObject},
    {"register_for_object_event", registerForObjectEvent},
    {"unregister_for_object_event", unregisterForObjectEvent},
    {"register_script", registerScript},
    {"trigger_object", triggerObject},
    {"trigger_group", triggerGroup},
    {"create_group", createGroup},
    {"add_object_to_group", addObjectToGroup},
    {"remove_object_from_group", removeObjectFromGroup},
    {"is_object_in_group", isObjectInGroup},
    {"get_num_in_group", getNumInGroup},
    {"traverse_group", traverseGroup},
    {"start_timer", startTimer},
    {"pause_timer", pauseTimer},
    {"new_timer", newTimer},
    {"set_timer_script", setTimerScript},
    {"timer_get_time_since_started", timerTimeSinceStarted},
    {"load_level", loadLevel},
    {"reset_level", reloadInstances},
    {"reload_instances", reloadInstances},
    {"get_last_parsed_ini_file", getLastParsedIniFile},
    {"load_ini_file", loadIniFile},
    {"pause_game", pauseGame},
    {"play_fire_and_forget", playFireAndForget},
    {"turn_on_dsp_effect", turnOnDspEffect},
    {"turn_off_dsp_effect", turnOffDspEffect},
    {"view_set_camera", viewSetCamera},
    {"view_handoff_camera", viewHandoffCamera},
    {"view_get_pos", viewGetPos},
    {"camera_get_fov", cameraGetFov},
    {"camera_set_fov", cameraSetFov},
    {"start_camera_shake", startCameraShake},
    {"stop_camera_shake", stopCameraShake},
    {"pickup_set_detectable", pickupSetDetectable},
    {"debug_overlay_print", doNothing},
    {"fullscreen_fade", fullscreenFade},
    {"fullscreen_fade_to", fullscreenFadeTo},
    {"register_debug_menu_function", doNothing},
    {"unregister_debug_menu_function", doNothing},
    {"set_net_game_stream", setNetGameStream},
    {"queue_video", queueVideo},
    {"cutscene_attach_to_transform", cutsceneAttachToTransform},
    {"cutscene_play", cutscenePlay},
    {"cutscene_skip_to_next_keyframe", cutsceneSkipToNextKeyframe},
    {"cutscene_skip_to_end", cutsceneSkipToEnd},
    {"play_conversation", playConversation},
    {"trigger_conversation", triggerConversation},
    {"advance_conversation", advanceConversation},
    {"skip_conversation", skipConversation},
    {"clear_conversation_queue", clearConversationQueue},
    {"abort_conversation", abortConversation},
    {"get_current_conversation_line", getCurrentConversationLine},
    {"set_conversation_line_times", setConversationLineTimes},
    {"set_conversation_line_script", setConversationLineScript},
    {"conversation_subtitles_enable", conversationSubtitlesEnable},
    {"conversation_subtitles_are_enabled", conversationSubtitlesAreEnabled},
    {"conversation_hide_text", conversationHideText},
    {"attach_conversation", attachConversation},
    {"set_conversation_location", setConversationLocation},
    {"set_togglebutton_text", setTogglebuttonText},
    {"set_togglebutton_text_direct", setTogglebuttonTextDirect},
    {nullptr, nullptr},
};

} // namespace

// Gives out the table itself, not a copy. It has static storage, so the pointer stays valid for
// the whole program, and a reader finds the end by the null pair.
const luaL_Reg* LuaLibGame::GetFunctions()
{
    return gamelib;
}

int LuaLibGame::Init()
{
    Lua::LoadLib(gamelib, "game");
    char constants[512];
    // The names and numbers are matched by position only, and the numbers are not in rising order:
    // LEFT starts at 8, while L1 and R1 at the end take 4 and 5. A constant inserted into the text
    // needs its number at the same place in the list. The finished text is 211 characters, well
    // within the 512-byte buffer.
    std::snprintf(constants, sizeof(constants),
                  "control_X = %d\ncontrol_CIRCLE = %d\ncontrol_SQUARE = %d\ncontrol_TRIANGLE = %d\n"
                  "control_LEFT = %d\ncontrol_RIGHT = %d\ncontrol_UP = %d\ncontrol_DOWN = %d\n"
                  "control_SELECT = %d\ncontrol_START = %d\ncontrol_L1 = %d\ncontrol_R1 = %d\n",
                  0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 4, 5);
    // The length leaves out the terminating zero, so only the Lua source itself is passed. The
    // result of LoadBuffer is also the result of Init; the library registration above does not
    // contribute to it.
    return Lua::LoadBuffer(constants, static_cast<int>(std::strlen(constants)));
}
