// Lua: the level's script state. Every entry into the state that can raise a
// script error goes through lua_pcall or lua_cpcall, so an error unwinds only
// the script's own frames and comes back here as a status.
#include "framework/script/Lua.h"

#include "framework/script/GameLua.h"
#include "framework/script/LuaCoreLib.h"
#include "platform/Log.h"

#include <lua.hpp>

#include <cstring>

namespace {

// Lua keeps doubles and pointers in its blocks: 8-byte alignment on the host.
constexpr uint32_t kLuaAlignment = 8;

int siTrampolineRef = LUA_NOREF;

void* luaAlloc(void*, void* block, size_t, size_t size)
{
    if (size == 0)
    {
        Qorv::Memory::Free(block);
        return nullptr;
    }
    return Qorv::Memory::Realloc(block, size, &Lua::sLuaMemToken, kLuaAlignment);
}

int luaPanic(lua_State* state)
{
    const char* message = lua_tostring(state, -1);
    Qorv::Log::Error("Lua", "unprotected error: %s", message ? message : "(no message)");
    return 0;
}

// The host's print: the values, separated by tabs, as one line of the debug output.
int debugPrint(lua_State* state)
{
    const int count = lua_gettop(state);
    luaL_Buffer line;
    luaL_buffinit(state, &line);
    for (int i = 1; i <= count; ++i)
    {
        // The separator goes in first: adding to the buffer may push onto the
        // stack, and luaL_addvalue takes the value from the top.
        if (i > 1)
            luaL_addchar(&line, '\t');
        lua_getglobal(state, "tostring");
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        if (!lua_isstring(state, -1))
            return luaL_error(state, "'tostring' must return a string to 'print'");
        luaL_addvalue(&line);
    }
    luaL_pushresult(&line);
    Qorv::Log::Info("Lua", "%s", lua_tostring(state, -1));
    lua_pop(state, 1);
    return 0;
}

void openLibrary(lua_State* state, lua_CFunction open)
{
    lua_pushcfunction(state, open);
    lua_call(state, 0, 0);
}

struct SCall
{
    const char* mpName;
    const Lua::SArg* mpArgs;
    int miCount;
    bool mbFound;
};

// Runs inside lua_pcall: looks the function up, pushes the arguments, calls it.
int callTrampoline(lua_State* state)
{
    SCall* call = static_cast<SCall*>(lua_touserdata(state, 1));
    lua_getglobal(state, call->mpName);
    if (lua_isnil(state, -1))
        return 0;
    call->mbFound = true;
    for (int i = 0; i < call->miCount; ++i)
    {
        const Lua::SArg& arg = call->mpArgs[i];
        if (arg.meType == Lua::SArg::kString)
            lua_pushstring(state, arg.mpString);
        else if (arg.meType == Lua::SArg::kNumber)
            lua_pushnumber(state, arg.mfNumber);
        else
            GameLua::PushObHandle(arg.mpObject);
    }
    lua_call(state, call->miCount, 1);
    return 0;
}

// Runs inside lua_cpcall: the libraries a level script may use.
int openState(lua_State* state)
{
    openLibrary(state, luaopen_base);
    openLibrary(state, luaopen_table);
    openLibrary(state, luaopen_string);
    // Scripts come from the disc and must not reach the host's files.
    lua_pushnil(state);
    lua_setglobal(state, "dofile");
    lua_pushnil(state);
    lua_setglobal(state, "loadfile");
    lua_pushcfunction(state, debugPrint);
    lua_setglobal(state, "print");
    OpenCoreLib(state);
    lua_pushcfunction(state, callTrampoline);
    siTrampolineRef = luaL_ref(state, LUA_REGISTRYINDEX);
    return 0;
}

struct SLibrary
{
    const luaL_Reg* mpFunctions;
    const char* mpName;
};

int registerLibrary(lua_State* state)
{
    SLibrary* library = static_cast<SLibrary*>(lua_touserdata(state, 1));
    luaL_register(state, library->mpName, library->mpFunctions);
    return 0;
}

int collectGarbage(lua_State* state)
{
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}

} // namespace

Qorv::Memory::Token Lua::sLuaMemToken(Qorv::Memory::kTransient, "LUA", Qorv::Memory::kCategoryScripts, 0);
lua_State* Lua::spState = nullptr;
bool Lua::sbReportErrors = true;

bool Lua::Init(unsigned int category)
{
    Shutdown();
    sLuaMemToken = Qorv::Memory::Token(Qorv::Memory::kTransient, "LUA", category, 0);
    lua_State* state = lua_newstate(&luaAlloc, nullptr);
    if (!state)
    {
        Qorv::Log::Error("Lua", "no memory for a script state (category %u)", category);
        return false;
    }
    lua_atpanic(state, &luaPanic);
    const int status = lua_cpcall(state, &openState, nullptr);
    if (status != 0)
    {
        Qorv::Log::Error("Lua", "the script libraries could not be opened (status %d)", status);
        lua_close(state);
        return false;
    }
    spState = state;
    return true;
}

void Lua::Shutdown()
{
    if (!spState)
        return;
    lua_close(spState);
    spState = nullptr;
    siTrampolineRef = LUA_NOREF;
}

int Lua::LoadBuffer(const char* text, int length)
{
    if (!spState)
        return kStatusNoState;
    if (!text || length < 0)
        return LUA_ERRSYNTAX;
    int status = luaL_loadbuffer(spState, text, static_cast<size_t>(length), "=script");
    if (status != 0)
    {
        _reportError("script chunk", status);
        return status;
    }
    status = lua_pcall(spState, 0, 1, 0);
    if (status != 0)
    {
        _reportError("script chunk", status);
        return status;
    }
    lua_pop(spState, 1);
    return status;
}

void Lua::DirectCall(const char* text)
{
    if (text)
        LoadBuffer(text, static_cast<int>(std::strlen(text)));
}

int Lua::DoCall(int nargs)
{
    if (!spState)
        return kStatusNoState;
    const int status = lua_pcall(spState, nargs, 1, 0);
    if (status != 0)
    {
        _reportError("script call", status);
        return status;
    }
    lua_pop(spState, 1);
    return status;
}

bool Lua::PushFunctionAndVerify(const char* name, bool)
{
    if (!spState || !name)
        return false;
    lua_getglobal(spState, name);
    if (!lua_isnil(spState, -1))
        return true;
    lua_pop(spState, 1);
    return false;
}

void Lua::LoadLib(const luaL_Reg* functions, const char* libraryName)
{
    if (!spState || !functions || !libraryName)
        return;
    SLibrary library{functions, libraryName};
    const int status = lua_cpcall(spState, &registerLibrary, &library);
    if (status != 0)
        _reportError(libraryName, status);
}

void Lua::CollectGarbage()
{
    if (!spState)
        return;
    const int status = lua_cpcall(spState, &collectGarbage, nullptr);
    if (status != 0)
        _reportError("garbage collection", status);
}

int Lua::CallWithArgs(const char* name, const SArg* args, int count)
{
    if (!spState)
        return kStatusNoState;
    if (!name || count < 0 || count > kMaxCallArgs)
        return kStatusNotFound;
    SCall call{name, args, count, false};
    lua_rawgeti(spState, LUA_REGISTRYINDEX, siTrampolineRef);
    lua_pushlightuserdata(spState, &call);
    const int status = lua_pcall(spState, 1, 0, 0);
    if (status != 0)
    {
        _reportError(name, status);
        return status;
    }
    return call.mbFound ? kStatusOk : kStatusNotFound;
}

int Lua::CallFunction(const char* name, bool)
{
    return CallWithArgs(name, nullptr, 0);
}

int Lua::CallFunction(const char* name, const char* a, bool)
{
    const SArg args[] = {SArg::String(a)};
    return CallWithArgs(name, args, 1);
}

int Lua::CallFunction(const char* name, const char* a, float b, bool)
{
    const SArg args[] = {SArg::String(a), SArg::Number(b)};
    return CallWithArgs(name, args, 2);
}

int Lua::CallFunction(const char* name, const char* a, float b, float c, bool)
{
    const SArg args[] = {SArg::String(a), SArg::Number(b), SArg::Number(c)};
    return CallWithArgs(name, args, 3);
}

int Lua::CallFunction(const char* name, const char* a, const char* b, bool)
{
    const SArg args[] = {SArg::String(a), SArg::String(b)};
    return CallWithArgs(name, args, 2);
}

int Lua::CallFunction(const char* name, float a, bool)
{
    const SArg args[] = {SArg::Number(a)};
    return CallWithArgs(name, args, 1);
}

int Lua::CallFunction(const char* name, int a, bool)
{
    const SArg args[] = {SArg::Number(static_cast<float>(a))};
    return CallWithArgs(name, args, 1);
}

int Lua::CallFunction(const char* name, int a, int b, bool)
{
    const SArg args[] = {SArg::Number(static_cast<float>(a)), SArg::Number(static_cast<float>(b))};
    return CallWithArgs(name, args, 2);
}

// Pops the error message the failed call left.
void Lua::_reportError(const char* where, int status)
{
    const char* message = lua_tostring(spState, -1);
    if (sbReportErrors)
        Qorv::Log::Error("Lua", "error %d in %s: %s", status, where, message ? message : "(no message)");
    lua_pop(spState, 1);
}
