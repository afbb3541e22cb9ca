/*
 * Gives Lua scripts control of one boss mech through the table "mechboss". Init stores the mech in
 * spMech and loads the table; each script function then checks its arguments, turns names into
 * enum values by their place in a name table and calls the mech. Arguments are checked before the
 * mech is looked at, so a bad call is an error even with no mech. After Shutdown the functions
 * stay callable and find spMech null.
 */
#include "game/bosses/LuaLibMech.h"

#include <lua.hpp>

#include <strings.h>

#include "framework/script/Lua.h"
#include "framework/script/LuaArguments.h"
#include "game/bosses/CGameOidAIMech.h"

namespace {

// Not owned: it is neither created nor deleted here, so Shutdown has to run before the mech goes
// away.
CGameOidAIMech* spMech = nullptr;

// The position is the EMechAction value, used in both directions: "heal" is 6. A missing entry
// would leave a null pointer for strcasecmp to read.
const char* const kActionNames[kMechActionCount] = {
    "ram_attack", "rock_throw", "emp_slam", "melee_standard", "melee_kick",
    "melee_stomp", "heal",      "taunt",    "eye_beam",
};
// Positions are cast straight to EMechDesignerBehavior, so the order must follow that enum.
const char* const kDesignerNames[] = {"none", "change_area", "kill_landing_zone", "taunt"};
// Likewise for EMechTarget.
const char* const kTargetNames[] = {"big_gorbo", "zeth", "other"};
const char* const kSubStateNames[] = {"walk", "run", "sprint"};
// Runs parallel to kSubStateNames: "run" is index 1 in both. Sprint needs the cast because it is
// declared by CGameOidAIMech, outside the base enum.
const CGameOidAI::EMovingSubState kSubStates[] = {CGameOidAI::kMovingWalk0, CGameOidAI::kMovingRun,
                                                   static_cast<CGameOidAI::EMovingSubState>(
                                                       CGameOidAIMech::kMovingSprint)};

// The first entry equal to name ignoring case; -1 for none.
template <size_t N>
int mechLookUp(const char* const (&names)[N], const char* name)
{
    for (size_t i = 0; i < N; ++i)
        if (strcasecmp(names[i], name) == 0)
            return static_cast<int>(i);
    return -1;
}

// The required string arguments; a missing or mistyped one is a script error.
void mechTexts(lua_State* state, const char* function, int count, const char** out)
{
    // Three slots bound count: a larger one would overrun both arrays.
    const void* tags[3] = {LuaArgType_STRING, LuaArgType_STRING, LuaArgType_STRING};
    void* args[3] = {};
    getRequiredArguments(state, function, count, count, tags, args);
    for (int i = 0; i < count; ++i)
    {
        // luaL_error does not return, so the line below never sees a null argument.
        if (!args[i])
            luaL_error(state, "%s: argument %d is not a string", function, i + 1);
        out[i] = LuaArgText(args[i]);
    }
}

int mechActionIndex(lua_State* state, const char* function)
{
    const char* name = nullptr;
    mechTexts(state, function, 1, &name);
    return mechLookUp(kActionNames, name);
}

int mechIsActionEnabled(lua_State* state)
{
    const int action = mechActionIndex(state, "is_action_enabled");
    // Without a mech the answer is false, even for an unknown name.
    if (!spMech)
    {
        lua_pushboolean(state, 0);
        return 1;
    }
    // With a mech, an unknown name yields no result, which a script assigning it sees as nil
    // rather than false.
    if (action < 0)
        return 0;
    lua_pushboolean(state, spMech->IsActionEnabled(static_cast<EMechAction>(action)) ? 1 : 0);
    return 1;
}

int mechDisableAction(lua_State* state)
{
    const int action = mechActionIndex(state, "disable_action");
    if (spMech && action >= 0)
        spMech->DisableAction(static_cast<EMechAction>(action));
    return 0;
}

int mechEnableAction(lua_State* state)
{
    const int action = mechActionIndex(state, "enable_action");
    if (spMech && action >= 0)
        spMech->EnableAction(static_cast<EMechAction>(action));
    return 0;
}

int mechSetDesignerBehavior(lua_State* state)
{
    const char* name = nullptr;
    mechTexts(state, "set_designer_behavior", 1, &name);
    const int behavior = mechLookUp(kDesignerNames, name);
    if (spMech && behavior >= 0)
        spMech->SetDesignerBehavior(static_cast<EMechDesignerBehavior>(behavior));
    return 0;
}

int mechSetTauntBehavior(lua_State* state)
{
    const void* tags[] = {LuaArgType_INT, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[3] = {};
    getRequiredArguments(state, "set_taunt_behavior", 3, 3, tags, args);
    if (!spMech)
        return 0;
    // The parameters go in before the behaviour is requested, so the taunt starts from the new
    // values.
    spMech->SetTauntBehaviorParams(LuaArgInt(args[0]), LuaArgFloat(args[1]), LuaArgFloat(args[2]));
    spMech->SetDesignerBehavior(kMechDesignerTaunt);
    return 0;
}

int mechSetMovementBehavior(lua_State* state)
{
    const char* name = nullptr;
    mechTexts(state, "set_movement_behavior", 1, &name);
    if (!spMech)
        return 0;
    // Unlike the other name lookups, an unknown name is not ignored here: it selects
    // kMechMovementOther.
    if (strcasecmp(name, "default") == 0)
        spMech->SetMovementBehavior(kMechMovementDefault);
    else if (strcasecmp(name, "stand_still") == 0)
        spMech->SetMovementBehavior(kMechMovementStandStill);
    else
        spMech->SetMovementBehavior(kMechMovementOther);
    return 0;
}

int mechSetMovementParams(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[3] = {};
    getRequiredArguments(state, "set_movement_params", 3, 3, tags, args);
    if (!args[0])
        return luaL_error(state, "set_movement_params: argument 1 is not a string");
    const int target = mechLookUp(kTargetNames, LuaArgText(args[0]));
    if (!spMech || target < 0)
        return 0;
    const float minimum = LuaArgFloat(args[1]);
    const float maximum = LuaArgFloat(args[2]);
    // The window holds squared distances: limits of 10 and 30 are stored as 100 and 900.
    SMechMovementParams window;
    window.mfMinDistance = minimum * minimum;
    window.mfMaxDistance = maximum * maximum;
    spMech->SetTargetMovementParams(static_cast<EMechTarget>(target), window);
    return 0;
}

int mechSetMovementSubstate(lua_State* state)
{
    const char* texts[2] = {};
    mechTexts(state, "set_movement_substate", 2, texts);
    const int index = mechLookUp(kSubStateNames, texts[1]);
    if (!spMech || index < 0)
        return 0;
    // Only the first letter counts: "pathing" and "P" both select pathing, and other text, even an
    // empty string, selects battling.
    if (texts[0][0] == 'p' || texts[0][0] == 'P')
        spMech->SetMovementStatePathing(kSubStates[index]);
    else
        spMech->SetMovementStateBattling(kSubStates[index]);
    return 0;
}

int mechStopEyebeam(lua_State*)
{
    if (spMech)
        spMech->StopEyeBeamAttack();
    return 0;
}

// The null row marks the end for code that walks the table, so new functions go above it.
const luaL_Reg mechlib[] = {
    {"disable_action", mechDisableAction},
    {"enable_action", mechEnableAction},
    {"is_action_enabled", mechIsActionEnabled},
    {"set_designer_behavior", mechSetDesignerBehavior},
    {"set_taunt_behavior", mechSetTauntBehavior},
    {"set_movement_behavior", mechSetMovementBehavior},
    {"set_movement_params", mechSetMovementParams},
    {"set_movement_substate", mechSetMovementSubstate},
    {"stop_eyebeam", mechStopEyebeam},
    {nullptr, nullptr},
};

} // namespace

namespace LuaLibMech {

// A later call replaces the mech, so the last one passed in gets the script calls.
void Init(CGameOidAIMech* mech)
{
    spMech = mech;
    Lua::LoadLib(mechlib, "mechboss");
}

void Shutdown()
{
    spMech = nullptr;
}

CGameOidAIMech* GetMech()
{
    return spMech;
}

void Reregister()
{
    if (spMech)
        Lua::LoadLib(mechlib, "mechboss");
}

const luaL_Reg* GetFunctions()
{
    return mechlib;
}

} // namespace LuaLibMech

const char* _mechActionToString(EMechAction action)
{
    const int index = static_cast<int>(action);
    // The range check comes first, so a value outside the table gives null instead of a read past
    // its end.
    return index >= 0 && index < kMechActionCount ? kActionNames[index] : nullptr;
}
