/*
 * Unpacks the arguments of a script-called native function into an array of untyped pointers,
 * guided by one tag per argument. Numbers, flags and tables are copied into one shared static
 * buffer, strings stay in the script's own memory, and objects are resolved from a handle or a
 * name. Each getArguments call fills the buffer from the start again, so pointers from an earlier
 * call must be used up before the next one. A wrong type or a full buffer raises a script error,
 * which does not return to the caller.
 */
#include "framework/script/LuaArguments.h"

#include "framework/object/CGameObject.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/CAgentLuaCall.h"
#include "framework/script/GameLua.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Tags are compared by address, not by their characters, so callers must pass the LuaArgType
// constants; a different pointer is taken as class information.
const char kTagString[] = "@@@string";
const char kTagTable[] = "@@@table";
const char kTagVector[] = "@@@vector";
const char kTagFloat[] = "@@@float";
const char kTagBool[] = "@@@bool";
const char kTagInt[] = "@@@int";

alignas(16) unsigned char ArgumentBuffer[kLuaArgumentBufferSize];

// Raises a script error when fewer than size bytes are left; else the slot.
unsigned char* claim(lua_State* state, const char* functionName, int index, unsigned int& offset, unsigned int size)
{
    // Testing offset first keeps the subtraction from wrapping below zero. luaL_error does not
    // return, so callers use the slot without a null test.
    if (offset > kLuaArgumentBufferSize || size > kLuaArgumentBufferSize - offset)
    {
        luaL_error(state, "%s: argument %d does not fit the %d-byte argument buffer", functionName, index + 1,
                   int(kLuaArgumentBufferSize));
        return nullptr;
    }
    unsigned char* slot = ArgumentBuffer + offset;
    offset += size;
    return slot;
}

// The script's number as the native float type.
float checkFloat(lua_State* state, int stackIndex)
{
    return static_cast<float>(luaL_checknumber(state, stackIndex));
}

// Truncation toward zero; values outside the 32-bit range saturate, and NaN
// gives the most negative integer, as the original conversion does.
int32_t truncateToInt(float value)
{
    if (std::isnan(value))
        return INT32_MIN;
    // The limits are tested before the cast because converting an out-of-range float is undefined.
    // 2147483648 is exact as a float while INT32_MAX is not, hence the >=. In range, 2.9 gives 2
    // and -2.9 gives -2.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Copies the array part of a table as consecutive floats. An empty table gives null and takes no
// buffer space.
void* unpackNumbers(lua_State* state, const char* functionName, int index, unsigned int& offset, bool vector)
{
    const int stackIndex = index + 1;
    luaL_checktype(state, stackIndex, LUA_TTABLE);
    const int count = static_cast<int>(lua_objlen(state, stackIndex));
    if (count == 0)
        return nullptr;
    if (vector)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ArgumentBuffer) + offset;
        // Moves the offset up to the next 16-byte boundary: after one 4-byte argument the offset
        // is 4, so 12 is added and the vector starts at 16.
        offset += static_cast<unsigned int>((16u - (address & 15u)) & 15u);
    }
    // A vector gets one extra element, set to zero below: {1, 2, 3} takes four slots and becomes
    // 1, 2, 3, 0.
    const unsigned int slots = static_cast<unsigned int>(count) + (vector ? 1u : 0u);
    // Limits the element count before it is multiplied by sizeof(float), so the byte size cannot
    // wrap. Claim then checks it against the space that is left.
    if (slots > kLuaArgumentBufferSize / sizeof(float))
        luaL_error(state, "%s: argument %d has %d elements, too many for the argument buffer", functionName, stackIndex,
                   count);
    float* values = reinterpret_cast<float*>(claim(state, functionName, index, offset, slots * sizeof(float)));
    for (int i = 0; i < count; ++i)
    {
        lua_rawgeti(state, stackIndex, i + 1);
        if (!lua_isnumber(state, -1))
            luaL_error(state, "%s: element %d of argument %d is not a number", functionName, i + 1, stackIndex);
        values[i] = static_cast<float>(lua_tonumber(state, -1));
        // Popping each element keeps the stack from growing with the length of the table.
        lua_pop(state, 1);
    }
    if (vector)
        values[count] = 0.0f;
    return values;
}

// Null means the handle or name found no object, there is no registry, or GetAs did not give the
// wanted class. A value that is neither a handle, a string nor a number, nil included, raises an
// error instead.
void* unpackObject(lua_State* state, int index, const void* classInfo)
{
    const int stackIndex = index + 1;
    CGameObject* object = nullptr;
    const int type = lua_type(state, stackIndex);
    if (type == LUA_TLIGHTUSERDATA)
        object = GameLua::ObjectFromHandleValue(lua_touserdata(state, stackIndex));
    else if (type == LUA_TSTRING || type == LUA_TNUMBER)
    {
        CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
        // A number is looked up as a name too; lua_tostring turns the stack entry itself into a
        // string.
        object = registry ? registry->GetObjectByName(lua_tostring(state, stackIndex)) : nullptr;
    }
    else
        luaL_typerror(state, stackIndex, "object");
    return object ? object->GetAs(classInfo) : nullptr;
}

} // namespace

const void* const LuaArgType_STRING = kTagString;
const void* const LuaArgType_TABLE = kTagTable;
const void* const LuaArgType_VECTOR = kTagVector;
const void* const LuaArgType_FLOAT = kTagFloat;
const void* const LuaArgType_BOOL = kTagBool;
const void* const LuaArgType_INT = kTagInt;

int getArguments(lua_State* state, const char* functionName, int, int count, const void** tags, void** out)
{
    unsigned int offset = 0;
    const int present = lua_gettop(state);
    // Arguments past the top of the stack become null. An explicit nil counts as present and goes
    // through the type check of its tag.
    for (int i = 0; i < count; ++i)
        out[i] = i < present ? getOneArgument(state, functionName, i, tags[i], offset) : nullptr;
    return 1;
}

void* getOneArgument(lua_State* state, const char* functionName, int index, const void* tag, unsigned int& offset)
{
    const int stackIndex = index + 1;
    if (tag == LuaArgType_STRING)
    {
        // The exact type test refuses numbers, which lua_tostring would otherwise convert. The
        // returned pointer is good only while the script string stays alive.
        if (lua_type(state, stackIndex) != LUA_TSTRING)
            luaL_typerror(state, stackIndex, "string");
        return const_cast<char*>(lua_tostring(state, stackIndex));
    }
    if (tag == LuaArgType_FLOAT)
    {
        const float value = checkFloat(state, stackIndex);
        void* slot = claim(state, functionName, index, offset, sizeof(float));
        std::memcpy(slot, &value, sizeof(value));
        return slot;
    }
    if (tag == LuaArgType_INT)
    {
        // The value passes through float first, so whole numbers beyond 16777216 may be rounded
        // before truncation.
        const int32_t value = truncateToInt(checkFloat(state, stackIndex));
        void* slot = claim(state, functionName, index, offset, sizeof(int32_t));
        std::memcpy(slot, &value, sizeof(value));
        return slot;
    }
    if (tag == LuaArgType_BOOL)
    {
        // nil counts as false: scripts pass a cleared flag variable as it stands.
        if (!lua_isnil(state, stackIndex))
            luaL_checktype(state, stackIndex, LUA_TBOOLEAN);
        // Only the first byte is written, but four are claimed so that a float or integer after it
        // stays 4-byte aligned.
        unsigned char* slot = claim(state, functionName, index, offset, 4);
        slot[0] = lua_toboolean(state, stackIndex) ? 1 : 0;
        return slot;
    }
    if (tag == LuaArgType_TABLE || tag == LuaArgType_VECTOR)
        return unpackNumbers(state, functionName, index, offset, tag == LuaArgType_VECTOR);
    return unpackObject(state, index, tag);
}

void getRequiredArguments(lua_State* state, const char* functionName, int required, int count, const void** tags,
                          void** out)
{
    const int given = lua_gettop(state);
    // Arguments from required up to count are optional; callers must expect null for those the
    // script left out.
    if (given < required)
        luaL_error(state, "%s: expects %d argument(s), got %d", functionName, required, given);
    getArguments(state, functionName, required, count, tags, out);
}

void* getOnlyObjectArgument(lua_State* state, const char* functionName, const void* classInfo)
{
    const void* tags[] = {classInfo};
    void* args[1];
    getRequiredArguments(state, functionName, 1, 1, tags, args);
    // Can be null even though the argument was given, when it resolves to no object of this class.
    return args[0];
}

const char* getOnlyTextArgument(lua_State* state, const char* functionName)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getRequiredArguments(state, functionName, 1, 1, tags, args);
    return LuaArgText(args[0]);
}

Qorv::Agent* LuaArgCompletionAgent(void* function, const char* argument)
{
    // Without a function no agent is created, so the caller gets null.
    return function ? new CAgentLuaCall(LuaArgText(function), argument) : nullptr;
}

Qorv::Color LuaArgColor(void* const* args, int alphaFallback)
{
    auto channel = [](void* arg, int fallback) {
        // Keeps the low eight bits rather than clamping: 255 stays 255, 256 gives 0 and -1 gives
        // 255.
        return static_cast<uint8_t>(static_cast<unsigned int>(LuaArgInt(arg, fallback)) & 0xFFu);
    };
    // Reads four entries of args, so the array must hold four even when alpha is left out; a
    // missing colour channel falls back to 0.
    return Qorv::Color(channel(args[0], 0), channel(args[1], 0), channel(args[2], 0), channel(args[3], alphaFallback));
}
