/*
 * Gives level scripts a table of functions on timers, groups and level changes. Most of them work
 * alike: getArguments matches the Lua arguments to a list of type tags and fills an array of
 * untyped pointers, the function acts if the pointers it needs are not null, and its return value
 * tells Lua how many results were pushed. Init registers the table and then runs a small chunk
 * that sets the button constants as globals.
 */
#include "framework/LuaLibGame.h"

#include "framework/CAgentLuaCall.h"
#include "framework/CGroup.h"
#include "framework/CObGroup.h"
#include "framework/CObjectRegistry.h"
#include "framework/CSimpleTimer.h"
#include "framework/Game.h"
#include "framework/GameLua.h"
#include "framework/Lua.h"
#include "framework/LuaArguments.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>

namespace {

// The cast checks nothing, so T must be the class whose tag stands at the same index in the
// getArguments call.
template <class T>
T* objectArg(void* arg)
{
    return static_cast<T*>(arg);
}

// The argument is read as one byte, with any nonzero value true; a null pointer gives the
// fallback.
bool boolArg(void* arg, bool fallback)
{
    return arg ? *static_cast<unsigned char*>(arg) != 0 : fallback;
}

// Nothing here deletes the timer: it goes to ManageObject, and the script gets a handle instead of
// a pointer.
int newTimer(lua_State*)
{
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
    getArguments(state, "set_timer_script", 2, 3, tags, args);
    CSimpleTimer* timer = objectArg<CSimpleTimer>(args[0]);
    // The third argument may be null and is passed on as it is.
    if (timer && args[1])
        timer->SetAgent(new CAgentLuaCall(static_cast<const char*>(args[1]), static_cast<const char*>(args[2])));
    return 0;
}

int startTimer(lua_State* state)
{
    const void* tags[] = {&CSimpleTimer::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_BOOL, LuaArgType_BOOL};
    void* args[4];
    getArguments(state, "start_timer", 2, 4, tags, args);
    CSimpleTimer* timer = objectArg<CSimpleTimer>(args[0]);
    // Tests the pointer and not the number, so a duration of 0 still starts the timer. With both
    // flags left out, 2.5 seconds becomes Start(2.5, false, false).
    if (timer && args[1])
        timer->Start(*static_cast<float*>(args[1]), boolArg(args[2], false), boolArg(args[3], false));
    return 0;
}

int pauseTimer(lua_State* state)
{
    const void* tags[] = {&CSimpleTimer::s_ClassInfo, LuaArgType_BOOL};
    void* args[2];
    getArguments(state, "pause_timer", 2, 2, tags, args);
    if (CSimpleTimer* timer = objectArg<CSimpleTimer>(args[0]))
        timer->Pause(boolArg(args[1], false));
    return 0;
}

int timerTimeSinceStarted(lua_State* state)
{
    const void* tags[] = {&CSimpleTimer::s_ClassInfo};
    void* args[1];
    getArguments(state, "timer_get_time_since_started", 1, 1, tags, args);
    CSimpleTimer* timer = objectArg<CSimpleTimer>(args[0]);
    // Without a timer the script still gets a number, 0.
    lua_pushnumber(state, timer ? timer->GetTimeSinceStarted() : 0.0f);
    return 1;
}

int doesObjectExist(lua_State* state)
{
    bool exists = false;
    // Insists on a real string because lua_tostring would also convert a number:
    // does_object_exist(5) answers false without a lookup.
    if (lua_type(state, 1) == LUA_TSTRING && CObjectRegistry::spCurrentManager)
        exists = CObjectRegistry::spCurrentManager->GetObjectByName(lua_tostring(state, 1)) != nullptr;
    lua_pushboolean(state, exists);
    return 1;
}

int createGroup(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getArguments(state, "create_group", 1, 1, tags, args);
    if (args[0])
        CObGroup::CreateObjectGroup(static_cast<const char*>(args[0]));
    return 0;
}

// The group and the object of a two-argument group function.
void groupAndObject(lua_State* state, const char* name, CGroup*& group, CGameObject*& object)
{
    const void* tags[] = {&CGroup::s_ClassInfo, &CGameObject::s_ClassInfo};
    void* args[2];
    getArguments(state, name, 2, 2, tags, args);
    group = objectArg<CGroup>(args[0]);
    object = objectArg<CGameObject>(args[1]);
}

int addObjectToGroup(lua_State* state)
{
    CGroup* group;
    CGameObject* object;
    groupAndObject(state, "add_object_to_group", group, object);
    // The membership test keeps a second add of the same object from reaching AddObject.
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
    lua_pushboolean(state, group && object && group->IsObjectInGroup(object));
    return 1;
}

int getNumInGroup(lua_State* state)
{
    const void* tags[] = {&CGroup::s_ClassInfo};
    void* args[1];
    getArguments(state, "get_num_in_group", 1, 1, tags, args);
    CGroup* group = objectArg<CGroup>(args[0]);
    // A missing group counts as 0, which a script cannot tell from an empty one.
    lua_pushnumber(state, group ? group->GetNumInGroup() : 0);
    return 1;
}

int loadLevel(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING};
    void* args[2];
    getArguments(state, "load_level", 1, 2, tags, args);
    if (args[0])
        Game::RequestLoadLevel(static_cast<const char*>(args[0]), static_cast<const char*>(args[1]), false);
    return 0;
}

int reloadInstances(lua_State*)
{
    Game::RequestReloadInstances(false);
    return 0;
}

// The null pair marks the end and must stay last. Two script names, reset_level and
// reload_instances, share one function.
const luaL_Reg gamelib[] = {
    {"does_object_exist", doesObjectExist},
    {"create_group", createGroup},
    {"add_object_to_group", addObjectToGroup},
    {"remove_object_from_group", removeObjectFromGroup},
    {"is_object_in_group", isObjectInGroup},
    {"get_num_in_group", getNumInGroup},
    {"start_timer", startTimer},
    {"pause_timer", pauseTimer},
    {"new_timer", newTimer},
    {"set_timer_script", setTimerScript},
    {"timer_get_time_since_started", timerTimeSinceStarted},
    {"load_level", loadLevel},
    {"reset_level", reloadInstances},
    {"reload_instances", reloadInstances},
    {nullptr, nullptr},
};

} // namespace

int LuaLibGame::Init()
{
    Lua::LoadLib(gamelib, "game");
    char constants[512];
    // The numbers follow the order of the names in the text: L1 and R1 come last and get 4 and 5.
    // The finished text has 211 characters; snprintf would cut one longer than 511, so the buffer
    // must grow with the list.
    std::snprintf(constants, sizeof(constants),
                  "control_X = %d\ncontrol_CIRCLE = %d\ncontrol_SQUARE = %d\ncontrol_TRIANGLE = %d\n"
                  "control_LEFT = %d\ncontrol_RIGHT = %d\ncontrol_UP = %d\ncontrol_DOWN = %d\n"
                  "control_SELECT = %d\ncontrol_START = %d\ncontrol_L1 = %d\ncontrol_R1 = %d\n",
                  0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 4, 5);
    return Lua::LoadBuffer(constants, static_cast<int>(std::strlen(constants)));
}
