// The "game" functions on objects, their events and triggers, groups, script
// timers and levels, and on float controls and players.
#include "framework/script/game/LuaLibGameObject.h"

#include "framework/event/CTriggerDesc.h"
#include "framework/event/EventRegistry.h"
#include "framework/main/Game.h"
#include "framework/net/NetGame.h"
#include "framework/object/CFloatControl.h"
#include "framework/object/CGroup.h"
#include "framework/object/CLocator.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/CSimpleTimer.h"
#include "framework/object/SharedDefinition.h"
#include "framework/script/CAgentLuaCall.h"
#include "framework/script/CLuaScript.h"
#include "framework/script/GameLua.h"
#include "framework/script/Lua.h"
#include "framework/script/LuaArguments.h"
#include "framework/visual/CVisualArchetype.h"
#include "framework/visual/CVisualObject.h"
#include "platform/Log.h"

#include <lua.hpp>

#include <cstdio>

namespace {

// The cast itself checks nothing and, coming from void*, adjusts no pointer. T must therefore be
// the class whose s_ClassInfo stands at the same index of the tags array given to
// getRequiredArguments.
template <class T>
T* objectArg(void* arg)
{
    return static_cast<T*>(arg);
}

// Nothing makes float controls, so scripts always pass null here; the functions
// still check their arguments like any other.
int floatControlChangeValue(lua_State* state)
{
    // The tags run parallel to args: a class info asks for an object of that class, a LuaArgType_
    // value for a plain value. The two counts in the call below are the fewest and the most
    // arguments, so here the third may be left off.
    const void* tags[] = {&CFloatControl::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[3];
    getRequiredArguments(state, "float_control_change_value", 2, 3, tags, args);
    // A left-off third argument becomes -1: float_control_change_value(c, 5) ends in
    // ChangeValue(5, -1).
    if (CFloatControl* control = objectArg<CFloatControl>(args[0]))
        control->ChangeValue(LuaArgFloat(args[1]), LuaArgFloat(args[2], -1.0f));
    // As for any Lua C function, the return value counts the results pushed on the stack, so 0
    // gives the script nothing back.
    return 0;
}

int floatControlGetValue(lua_State* state)
{
    auto* control = getOnlyObjectArgument<CFloatControl>(state, "float_control_get_value");
    // A result is pushed even without a control, because the return below promises Lua one value.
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
    // The answer is the constant 0, whatever the script passes and however many players there are.
    lua_pushnumber(state, 0);
    return 1;
}

// Hands an object made for a script to the framework until the level flush.
// One the framework cannot take is destroyed at once rather than leaked.
CGameObject* manageForScript(CGameObject* object)
{
    // Null passes straight through, so creators can hand over a Make result unchecked. After a
    // null answer the caller must drop its own pointer as well, since the object may just have
    // been destroyed.
    if (object && !CGameObject::ManageObject(object))
    {
        CGameObject::DestroyObject(object);
        return nullptr;
    }
    return object;
}

int createObject(lua_State* state)
{
    CObjectArchetype* archetype = CObjectArchetype::GetArchetype(getOnlyTextArgument(state, "create_object"));
    // An unknown archetype, a failed MakeObject and a refusal by the framework all meet here as
    // null. The script gets one result in each case, and gets it as a handle rather than a
    // pointer.
    GameLua::PushObHandle(manageForScript(archetype ? archetype->MakeObject() : nullptr));
    return 1;
}

// Program-wide: locator names stay distinct across levels.
unsigned int suLocatorCount = 0;

// The locator is registered, so scripts address it by the name they get back,
// and managed, so the level flush destroys it.
int newLocator(lua_State* state)
{
    // One character more than kNameLength leaves room for the terminator, and snprintf cuts rather
    // than overruns. The first locator is "CLocator0". The counter moves on before the locator is
    // known to be managed, so a refused one leaves a gap in the numbers.
    char name[CNamedObject::kNameLength + 1];
    std::snprintf(name, sizeof(name), "CLocator%u", suLocatorCount++);
    auto* locator = new CLocator();
    // Managing comes before naming and registering, because a refused locator is destroyed inside
    // manageForScript. Adding it to the registry first would leave an entry for a dead object. The
    // script sees the refusal as an empty name.
    if (!manageForScript(locator))
    {
        lua_pushstring(state, "");
        return 1;
    }
    locator->SetName(name);
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->AddObject(locator);
    lua_pushstring(state, name);
    return 1;
}

int createVisualObject(lua_State* state)
{
    // The lookup hands back a CNamedObject, so GetAs has to settle that it really is a
    // CVisualArchetype before the static_cast. No match ends as null and reaches the script
    // through PushObHandle, as in create_object.
    CNamedObject* named = CVisualArchetype::GetArchetype(getOnlyTextArgument(state, "create_visual_object"));
    auto* archetype = named ? static_cast<CVisualArchetype*>(named->GetAs(&CVisualArchetype::s_ClassInfo)) : nullptr;
    GameLua::PushObHandle(manageForScript(archetype ? archetype->MakeVisualObject() : nullptr));
    return 1;
}

int newTimer(lua_State*)
{
    // The timer is set up by Init before it is managed, and it comes back without an agent or a
    // start. The script attaches its function with set_timer_script and sets it going with
    // start_timer, passing the handle returned here to both.
    auto* timer = new CSimpleTimer();
    if (timer)
    {
        timer->Init();
        CGameObject::ManageObject(timer);
    }
    GameLua::PushObHandle(timer);
    return 1;
}

int setTimerScript(lua_State* state)
{
    const void* tags[] = {&CSimpleTimer::s_ClassInfo, LuaArgType_STRING, LuaArgType_STRING};
    void* args[3];
    getRequiredArguments(state, "set_timer_script", 2, 3, tags, args);
    CSimpleTimer* timer = objectArg<CSimpleTimer>(args[0]);
    // The agent is made only when there is both a timer to take it and a function name. This
    // function keeps no pointer to it afterwards. The third argument is optional, and when left
    // off its null goes on to the constructor.
    if (timer && args[1])
        timer->SetAgent(new CAgentLuaCall(static_cast<const char*>(args[1]), static_cast<const char*>(args[2])));
    return 0;
}

int startTimer(lua_State* state)
{
    const void* tags[] = {&CSimpleTimer::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_BOOL, LuaArgType_BOOL};
    void* args[4];
    getRequiredArguments(state, "start_timer", 2, 4, tags, args);
    CSimpleTimer* timer = objectArg<CSimpleTimer>(args[0]);
    // args[1] is dereferenced directly rather than read through LuaArgFloat with a default, so the
    // null test must stay in front of it. The two optional switches count as false when left off:
    // start_timer(t, 2.5) calls Start(2.5, false, false).
    if (timer && args[1])
        timer->Start(*static_cast<float*>(args[1]), LuaArgBool(args[2], false), LuaArgBool(args[3], false));
    return 0;
}

int pauseTimer(lua_State* state)
{
    const void* tags[] = {&CSimpleTimer::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    // Both arguments are required here, unlike the switches of start_timer, so a script always has
    // to say which way it wants the pause.
    getRequiredArguments(state, "pause_timer", 2, 2, tags, args);
    if (CSimpleTimer* timer = objectArg<CSimpleTimer>(args[0]))
        timer->Pause(LuaArgBool(args[1], false));
    return 0;
}

int timerTimeSinceStarted(lua_State* state)
{
    auto* timer = getOnlyObjectArgument<CSimpleTimer>(state, "timer_get_time_since_started");
    lua_pushnumber(state, timer ? timer->GetTimeSinceStarted() : 0.0f);
    return 1;
}

int doesObjectExist(lua_State* state)
{
    bool exists = false;
    // The stack is read directly instead of through getRequiredArguments, so a missing or wrong
    // argument answers false and raises no script error. Testing for LUA_TSTRING also turns away
    // numbers, which lua_tostring would otherwise convert to text in place on the stack:
    // does_object_exist(5) is false.
    if (lua_type(state, 1) == LUA_TSTRING && CObjectRegistry::spCurrentManager)
        exists = CObjectRegistry::spCurrentManager->GetObjectByName(lua_tostring(state, 1)) != nullptr;
    lua_pushboolean(state, exists);
    return 1;
}

// Program-wide: script objects keep distinct names across levels.
unsigned int suScriptCount = 0;

// Shared definitions stay until the level ends: what was made from them
// keeps plain pointers to them.
int destroyObject(lua_State* state)
{
    auto* object = getOnlyObjectArgument<CGameObject>(state, "destroy_object");
    // The test comes before anything is marked, so a shared definition is left untouched and the
    // script only causes a warning. Other objects are marked for death below rather than deleted
    // on the spot.
    if (object && SharedDefinition::Is(*object))
    {
        // Not every CGameObject has a name, so GetAs decides, and the warning shows an empty one
        // where there is none.
        auto* named = static_cast<CNamedObject*>(object->GetAs(&CNamedObject::s_ClassInfo));
        Qorv::Log::Warning("LuaLibGame",
                           "destroy_object: \"%s\" is a shared definition (%s); it stays until the level ends",
                           named ? named->GetName() : "", object->GetClassID() ? object->GetClassID()->GetName() : "");
        return 0;
    }
    CGameObject::MarkObjectForDeath(object);
    return 0;
}

int getObjectName(lua_State* state)
{
    auto* object = getOnlyObjectArgument<CGameObject>(state, "get_object_name");
    // A missing object and an object that is no CNamedObject both answer "", so a script cannot
    // tell the two apart by this call.
    auto* named = object ? static_cast<CNamedObject*>(object->GetAs(&CNamedObject::s_ClassInfo)) : nullptr;
    lua_pushstring(state, named ? named->GetName() : "");
    return 1;
}

// The object, the class name and the event name of an event function; the id or 0.
uint64_t eventIdArgument(lua_State* state, const char* name, int count, void** args)
{
    // Four tags serve both callers. Unregistering passes a count of 3 and never reaches the last
    // tag, while registering passes 4 for the callback name. The caller's args array must hold at
    // least count entries.
    const void* tags[] = {&CGameObject::s_ClassInfo, LuaArgType_STRING, LuaArgType_STRING, LuaArgType_STRING};
    getRequiredArguments(state, name, count, count, tags, args);
    CGameObject* object = objectArg<CGameObject>(args[0]);
    // Both names are needed to look up an id, so a null among the three ends as 0, which the
    // callers take as "no such event".
    if (!object || !args[1] || !args[2])
        return 0;
    return object->GetEventID(static_cast<const char*>(args[1]), static_cast<const char*>(args[2]));
}

int registerForObjectEvent(lua_State* state)
{
    void* args[4];
    const uint64_t id = eventIdArgument(state, "register_for_object_event", 4, args);
    // The callback name is checked here because eventIdArgument only looks at the first three
    // arguments. The registration is stored against the event id, and unregister_for_object_event
    // finds that id again from the same object, class and event names.
    if (id != 0 && args[3])
        Qorv::RegisterScriptCallback(id, static_cast<const char*>(args[3]));
    return 0;
}

int unregisterForObjectEvent(lua_State* state)
{
    void* args[3];
    const uint64_t id = eventIdArgument(state, "unregister_for_object_event", 3, args);
    // Only the id is passed on; the script does not name the callback it wants removed.
    if (id != 0)
        Qorv::UnRegisterScriptCallback(id);
    return 0;
}

int registerScript(lua_State* state)
{
    const char* function = getOnlyTextArgument(state, "register_script");
    char name[CNamedObject::kNameLength + 1];
    // The counter is separate from the locators' one, so the first script object is "&Script0"
    // even when locators already exist.
    std::snprintf(name, sizeof(name), "&Script%u", suScriptCount++);
    auto* script = new CLuaScript();
    if (!script)
    {
        lua_pushstring(state, "");
        return 1;
    }
    // Function and name are both set before AddObject, so the registry never holds a script object
    // that is still blank. The script gets the name back, not a handle, as with new_locator.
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
    const void* tags[] = {classInfo, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, name, 2, 2, tags, args);
    // The target is handed back even when the trigger is unknown, so callers have to test both.
    // They cast it from void* to the class whose info they passed in, and the two must agree:
    // CGameObject in triggerObject, CGroup in triggerGroup.
    target = args[0];
    return args[1] ? CTriggerDesc::GetTrigger(static_cast<const char*>(args[1])) : nullptr;
}

int triggerObject(lua_State* state)
{
    void* object = nullptr;
    CTriggerDesc* trigger = triggerArgument(state, "trigger_object", &CGameObject::s_ClassInfo, object);
    if (trigger && object)
        trigger->FireOn(static_cast<CGameObject*>(object));
    return 0;
}

int triggerGroup(lua_State* state)
{
    void* group = nullptr;
    CTriggerDesc* trigger = triggerArgument(state, "trigger_group", &CGroup::s_ClassInfo, group);
    // The trigger is dereferenced to make a reference, so it has to be tested first. What happens
    // to the members is left to the group, with no loop here as in traverse_group.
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
    if (!group || !args[1])
        return 0;
    // The name is copied to a local buffer before any member's call runs script code, so the loop
    // does not lean on the argument's text staying in place. Names longer than kFunctionLength are
    // cut.
    char function[CAgentLuaCall::kFunctionLength + 1];
    std::snprintf(function, sizeof(function), "%s", static_cast<const char*>(args[1]));
    const int count = group->GetNumInGroup();
    // Leaving here keeps an empty group from asking for a block of zero bytes.
    if (count == 0)
        return 0;
    // Handles, not pointers: a member the function destroys is skipped.
    auto* handles = static_cast<uint32_t*>(Qorv::Memory::Malloc(sizeof(uint32_t) * count, &Lua::sLuaMemToken, 4));
    if (!handles)
        return luaL_error(state, "traverse_group: no memory for %d members", count);
    // The bound n < count keeps the writes inside the block should the list be longer than the
    // count it was sized by. The second loop runs to n, the number really written, so a shorter
    // list leaves no unset handle to be read.
    int n = 0;
    for (CGroup::MemberList::Node* node = group->GetMembers().GetHead(); node && n < count;
         node = CGroup::MemberList::GetNext(node))
        handles[n++] = node->data->GetHandle();
    // Each handle is resolved just before its call, so the effects of earlier calls count. With
    // members A, B and C, if the call for A destroys B, FromHandle gives null for B and C comes
    // next. A member that only left the group is still called, and one added meanwhile is not.
    for (int i = 0; i < n; ++i)
        if (CGameObject* member = CGameObject::FromHandle(handles[i]))
            GameLua::CallFunction(function, member, false);
    Qorv::Memory::Free(handles);
    return 0;
}

int createGroup(lua_State* state)
{
    // Nothing is returned, so the script reaches the group afterwards by other means, such as its
    // name.
    if (const char* name = getOnlyTextArgument(state, "create_group"))
        CObGroup::CreateObjectGroup(name);
    return 0;
}

// The group and the object of a two-argument group function.
void groupAndObject(lua_State* state, const char* name, CGroup*& group, CGameObject*& object)
{
    const void* tags[] = {&CGroup::s_ClassInfo, &CGameObject::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, name, 2, 2, tags, args);
    // Both references are written on every path that returns, which is why the callers may leave
    // their pointers uninitialised. Either can be null and must be tested.
    group = objectArg<CGroup>(args[0]);
    object = objectArg<CGameObject>(args[1]);
}

int addObjectToGroup(lua_State* state)
{
    CGroup* group;
    CGameObject* object;
    groupAndObject(state, "add_object_to_group", group, object);
    // The membership test makes a repeated call harmless: adding the same object twice leaves the
    // group as it was after the first.
    if (group && object && !group->IsObjectInGroup(object))
        group->AddObject(object);
    return 0;
}

int removeObjectFromGroup(lua_State* state)
{
    CGroup* group;
    CGameObject* object;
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
    // A missing group or object answers false, the same as an object that is simply not a member.
    lua_pushboolean(state, group && object && group->IsObjectInGroup(object));
    return 1;
}

int getNumInGroup(lua_State* state)
{
    auto* group = getOnlyObjectArgument<CGroup>(state, "get_num_in_group");
    // A missing group counts as 0, just like an empty one.
    lua_pushnumber(state, group ? group->GetNumInGroup() : 0);
    return 1;
}

int loadLevel(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "load_level", 1, 2, tags, args);
    // The level is only requested here, and the script carries on after the call. The second text
    // is optional and reaches the request as null when left off.
    if (args[0])
        Game::RequestLoadLevel(static_cast<const char*>(args[0]), static_cast<const char*>(args[1]), false);
    return 0;
}

int reloadInstances(lua_State*)
{
    // Two script names lead here, reset_level and reload_instances, so a change affects both.
    Game::RequestReloadInstances(false);
    return 0;
}

} // namespace

namespace LuaLibGameObject {

// Each row ties a script name to its function and section. The name is repeated as text inside the
// function for its argument errors, so renaming one means changing both. Rows that use DoNothing
// keep a name callable from scripts although no work stands behind it.
const LuaLibGame::SFunction kFunctions[] = {
    {"float_control_change_value", floatControlChangeValue, LuaLibGame::kSectionControls},
    {"float_control_get_value", floatControlGetValue, LuaLibGame::kSectionControls},
    {"get_num_players", getNumPlayers, LuaLibGame::kSectionControls},
    {"get_player_id", getPlayerId, LuaLibGame::kSectionControls},
    {"create_object", createObject, LuaLibGame::kSectionObjects},
    {"destroy_object", destroyObject, LuaLibGame::kSectionObjects},
    {"destroy_all_spawned_objects", LuaLibGame::DoNothing, LuaLibGame::kSectionObjects},
    {"get_object_name", getObjectName, LuaLibGame::kSectionObjects},
    {"does_object_exist", doesObjectExist, LuaLibGame::kSectionObjects},
    {"new_locator", newLocator, LuaLibGame::kSectionObjects},
    {"create_visual_object", createVisualObject, LuaLibGame::kSectionObjects},
    {"register_for_object_event", registerForObjectEvent, LuaLibGame::kSectionObjects},
    {"unregister_for_object_event", unregisterForObjectEvent, LuaLibGame::kSectionObjects},
    {"register_script", registerScript, LuaLibGame::kSectionObjects},
    {"trigger_object", triggerObject, LuaLibGame::kSectionObjects},
    {"trigger_group", triggerGroup, LuaLibGame::kSectionObjects},
    {"create_group", createGroup, LuaLibGame::kSectionObjects},
    {"add_object_to_group", addObjectToGroup, LuaLibGame::kSectionObjects},
    {"remove_object_from_group", removeObjectFromGroup, LuaLibGame::kSectionObjects},
    {"is_object_in_group", isObjectInGroup, LuaLibGame::kSectionObjects},
    {"get_num_in_group", getNumInGroup, LuaLibGame::kSectionObjects},
    {"traverse_group", traverseGroup, LuaLibGame::kSectionObjects},
    {"start_timer", startTimer, LuaLibGame::kSectionObjects},
    {"pause_timer", pauseTimer, LuaLibGame::kSectionObjects},
    {"new_timer", newTimer, LuaLibGame::kSectionObjects},
    {"set_timer_script", setTimerScript, LuaLibGame::kSectionObjects},
    {"timer_get_time_since_started", timerTimeSinceStarted, LuaLibGame::kSectionObjects},
    {"load_level", loadLevel, LuaLibGame::kSectionObjects},
    {"reset_level", reloadInstances, LuaLibGame::kSectionObjects},
    {"reload_instances", reloadInstances, LuaLibGame::kSectionObjects},
};

// The header declares the array without a bound, so other files can only learn its length from
// this constant. It follows the table by itself when rows are added. The header must stay included
// here, since its extern gives these const objects external linkage.
const unsigned int kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

} // namespace LuaLibGameObject
