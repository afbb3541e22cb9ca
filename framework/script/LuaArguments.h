#pragma once
// The one convention by which native script functions unpack their arguments.
// A function passes one tag per argument: a value tag below, or the address of
// a class's s_ClassInfo to ask for an object of that class. Numbers, booleans
// and number arrays are written into one 256-byte, 16-aligned buffer that every
// getArguments call fills from its start again; strings point into the script's
// own values. All results are valid only while the script function runs.
//
// Numbers reach INT arguments truncated toward zero and saturated, NaN as the
// most negative integer; a BOOL argument given as nil is false.
//
// A value of the wrong type raises a script error (the native caller of the
// script gets a non-zero status). An object given as a stale handle, an
// unknown name or a name of another class unpacks as null without an error.
// A call whose numbers do not fit the buffer raises a script error.
#include "engine/gfx/device/Color.h"

struct lua_State;
namespace Qorv {
class Agent;
}

extern const void* const LuaArgType_STRING;
extern const void* const LuaArgType_TABLE;
extern const void* const LuaArgType_VECTOR;
extern const void* const LuaArgType_FLOAT;
extern const void* const LuaArgType_BOOL;
extern const void* const LuaArgType_INT;

constexpr unsigned int kLuaArgumentBufferSize = 256;

// For i < count: out[i] is the unpacked argument i + 1, or null when the script passed
// fewer. The function name and required count only document the call. Always 1.
int getArguments(lua_State* state, const char* functionName, int required, int count, const void** tags, void** out);
// One argument (index from 0) by its tag; offset is the next free byte of the buffer.
void* getOneArgument(lua_State* state, const char* functionName, int index, const void* tag, unsigned int& offset);

// getArguments after checking that the script gave the arguments that are not
// optional; fewer raise a script error naming the function.
void getRequiredArguments(lua_State* state, const char* functionName, int required, int count, const void** tags,
                          void** out);

// The single argument of a function that takes one object, or one string; a
// missing argument is a script error, like getRequiredArguments.
void* getOnlyObjectArgument(lua_State* state, const char* functionName, const void* classInfo);
const char* getOnlyTextArgument(lua_State* state, const char* functionName);
template <class T>
T* getOnlyObjectArgument(lua_State* state, const char* functionName)
{
    return static_cast<T*>(getOnlyObjectArgument(state, functionName, &T::s_ClassInfo));
}

// Reading unpacked values. Optional arguments the script left out are null:
// the number forms then give the fallback.
inline const char* LuaArgText(void* arg)
{
    return static_cast<const char*>(arg);
}
inline float LuaArgFloat(void* arg, float fallback = 0.0f)
{
    return arg ? *static_cast<float*>(arg) : fallback;
}
inline int LuaArgInt(void* arg, int fallback = 0)
{
    return arg ? *static_cast<int*>(arg) : fallback;
}
inline bool LuaArgBool(void* arg, bool fallback = false)
{
    return arg ? *static_cast<unsigned char*>(arg) != 0 : fallback;
}

// A completion agent that calls the named global function with the argument
// (or none); null when the script gave no function.
Qorv::Agent* LuaArgCompletionAgent(void* function, const char* argument = nullptr);
// A colour from four INT arguments, keeping the low byte of each; a channel
// the script left off is 0, alpha the fallback.
Qorv::Color LuaArgColor(void* const* args, int alphaFallback = 0);
