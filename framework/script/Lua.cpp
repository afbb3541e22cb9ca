// Lua: the level's script state. Every entry into the state that can raise a
// script error goes through lua_pcall or lua_cpcall, so an error unwinds only
// the script's own frames and comes back here as a status.
#include "framework/script/Lua.h"

#include "framework/script/GameLua.h"
#include "framework/script/LuaCoreLib.h"
#include "platform/Log.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Lua keeps doubles and pointers in its blocks: 8-byte alignment on the host.
constexpr uint32_t kLuaAlignment = 8;

const char kBinaryChunkRefused[] = "binary chunks are not allowed";

// Precompiled chunks skip the compiler's checks, and a crafted one can corrupt
// the state, so scripts are taken as text only.
bool isBinaryChunk(const char* text, size_t length)
{
    return length > 0 && text[0] == LUA_SIGNATURE[0];
}

// The base library's convention: the function, or nil and the message.
int loadResult(lua_State* state, int status)
{
    if (status == 0)
        return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int refuseBinary(lua_State* state)
{
    lua_pushnil(state);
    lua_pushstring(state, kBinaryChunkRefused);
    return 2;
}

// loadstring(text [, name])
int loadTextString(lua_State* state)
{
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const char* name = luaL_optstring(state, 2, text);
    if (isBinaryChunk(text, length))
        return refuseBinary(state);
    return loadResult(state, luaL_loadbuffer(state, text, length, name));
}

struct SPieceReader
{
    bool mbFirst = true;
    bool mbBinary = false;
};

// Calls the script's reader function (argument 1) for the next piece; slot 3
// keeps the piece alive while the compiler reads it. A binary first piece ends
// the chunk at once and is reported after the load.
const char* readPiece(lua_State* state, void* data, size_t* size)
{
    SPieceReader* reader = static_cast<SPieceReader*>(data);
    luaL_checkstack(state, 2, "too many nested functions");
    lua_pushvalue(state, 1);
    lua_call(state, 0, 1);
    if (lua_isnil(state, -1))
    {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(state, -1))
        luaL_error(state, "reader function must return a string");
    lua_replace(state, 3);
    const char* piece = lua_tolstring(state, 3, size);
    if (reader->mbFirst && *size > 0)
    {
        reader->mbFirst = false;
        if (isBinaryChunk(piece, *size))
        {
            reader->mbBinary = true;
            *size = 0;
            return nullptr;
        }
    }
    return piece;
}

// load(reader [, name])
int loadTextPieces(lua_State* state)
{
    const char* name = luaL_optstring(state, 2, "=(load)");
    luaL_checktype(state, 1, LUA_TFUNCTION);
    lua_settop(state, 3);
    SPieceReader reader;
    const int status = lua_load(state, readPiece, &reader, name);
    if (status == 0 && reader.mbBinary)
    {
        lua_pop(state, 1);
        return refuseBinary(state);
    }
    return loadResult(state, status);
}

int siTrampolineRef = LUA_NOREF;
int siCallDepth = 0;                 // native calls into the state that have not returned
long long sllSpent = 0;              // instructions the outermost of them has run, in every coroutine
constexpr int kBudgetStride = 10000; // instructions between two counts

int budgetStride()
{
    return Lua::GetInstructionBudget() < kBudgetStride ? Lua::GetInstructionBudget() : kBudgetStride;
}

// Counts the instructions of every coroutine of a call and stops it once they
// pass the budget. From then on each instruction fails again, so a script's
// own pcall cannot catch the error and run on.
void countInstructions(lua_State* state, lua_Debug*)
{
    const int counted = lua_gethookcount(state);
    sllSpent += counted;
    if (sllSpent < Lua::GetInstructionBudget())
    {
        if (counted != budgetStride()) // a coroutine stopped before, resumed in a later call
            lua_sethook(state, countInstructions, LUA_MASKCOUNT, budgetStride());
        return;
    }
    lua_sethook(state, countInstructions, LUA_MASKCOUNT, 1);
    // A coroutine stopped here: the thread that resumed it stops next.
    lua_State* main = Lua::GetLuaState();
    if (main && main != state)
        lua_sethook(main, countInstructions, LUA_MASKCOUNT, 1);
    lua_Debug where;
    if (lua_getstack(state, 0, &where) && lua_getinfo(state, "Sl", &where) && where.currentline > 0)
        lua_pushfstring(state, "%s:%d: ", where.short_src, where.currentline);
    else
        lua_pushliteral(state, "");
    lua_pushfstring(state, "ran past its budget of %d instructions", Lua::GetInstructionBudget());
    lua_concat(state, 2);
    lua_error(state);
}

// A call from native code into the state; the outermost one starts the count
// afresh (a script that calls native code that calls a script again spends one
// budget). Coroutines made during the call inherit the hook.
class CBudgetedCall
{
public:
    explicit CBudgetedCall(lua_State* state)
    {
        if (siCallDepth++ != 0)
            return;
        sllSpent = 0;
        lua_sethook(state, countInstructions, LUA_MASKCOUNT, budgetStride());
    }
    ~CBudgetedCall() { --siCallDepth; }
    CBudgetedCall(const CBudgetedCall&) = delete;
    CBudgetedCall& operator=(const CBudgetedCall&) = delete;
};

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
    Qorv::Log::Debug("Lua", "%s", lua_tostring(state, -1));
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

// The call the trampoline is to run: set just before lua_pcall and taken by
// the trampoline before anything can start another call, so nested calls do
// not disturb it (and no userdata needs pushing and reading back).
SCall* spPendingCall = nullptr;

// Native code hands scripts the same few texts call after call (callback
// names, type names), mostly from literals. Making a script string of one
// costs its length, a hash and a walk of the string table; the trampoline
// keeps the string last made from each of a few native addresses as one of
// its upvalues, so a repeated text is checked by its characters and pushed as
// it stands. An address may sit in either slot of its pair, so two texts used
// in turn never push each other out. The entries point into strings those
// upvalues keep alive, so they are cleared whenever a state opens or closes.
constexpr int kInternedPairBits = 4;
constexpr int kInternedSlots = 2 << kInternedPairBits;

struct SInterned
{
    const char* mpText;  // the native text last seen at this slot
    const char* mpValue; // the characters of its script string
};

SInterned saInterned[kInternedSlots];

void forgetInterned()
{
    for (SInterned& entry : saInterned)
        entry = SInterned{nullptr, nullptr};
}

// The texts are short: a plain loop beats a library call here.
bool sameText(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == '\0')
            return true;
    return false;
}

// The first slot of text's pair. A multiply alone maps two addresses a fixed
// distance apart to the same pair for a fixed share of load addresses; the
// shift and the second multiply break that up.
int pairOf(const char* text)
{
    uint64_t bits = reinterpret_cast<uintptr_t>(text);
    bits *= 0x9E3779B97F4A7C15ull;
    bits ^= bits >> 29;
    bits *= 0xBF58476D1CE4E5B9ull;
    return static_cast<int>(bits >> (64 - kInternedPairBits)) * 2;
}

// Pushes text as a script string (nil for null). Only inside the trampoline.
void pushText(lua_State* state, const char* text)
{
    if (!text)
    {
        lua_pushnil(state);
        return;
    }
    const int first = pairOf(text);
    for (int slot = first; slot < first + 2; ++slot)
    {
        if (saInterned[slot].mpText == text && sameText(text, saInterned[slot].mpValue))
        {
            lua_pushvalue(state, lua_upvalueindex(slot + 1));
            return;
        }
    }
    lua_pushstring(state, text);
    // The pair's first entry moves to its second place; the new text takes the first.
    lua_pushvalue(state, lua_upvalueindex(first + 1));
    lua_replace(state, lua_upvalueindex(first + 2));
    saInterned[first + 1] = saInterned[first];
    lua_pushvalue(state, -1);
    lua_replace(state, lua_upvalueindex(first + 1));
    saInterned[first] = SInterned{text, lua_tostring(state, -1)};
}

// Runs inside lua_pcall: looks the function up, pushes the arguments, calls it.
// The lookup and the pushes can raise errors (a metamethod on the globals, a
// collection step that runs a finaliser, no memory), so they stay protected.
int callTrampoline(lua_State* state)
{
    SCall* call = spPendingCall;
    pushText(state, call->mpName);
    lua_gettable(state, LUA_GLOBALSINDEX);
    if (lua_type(state, -1) == LUA_TNIL)
        return 0;
    call->mbFound = true;
    const int count = call->miCount;
    for (int i = 0; i < count; ++i)
    {
        const Lua::SArg& arg = call->mpArgs[i];
        if (arg.meType == Lua::SArg::kString)
            pushText(state, arg.mpString);
        else if (arg.meType == Lua::SArg::kNumber)
            lua_pushnumber(state, arg.mfNumber);
        else if (arg.meType == Lua::SArg::kBool)
            lua_pushboolean(state, arg.mfNumber != 0.0f);
        else
            GameLua::PushObHandle(arg.mpObject);
    }
    lua_call(state, count, 1);
    return 0;
}

// The trampoline is fetched from the registry on every call from native code.
// A number key in a table's array part is read by plain indexing, one in its
// hash part through a division and a chain walk. A run of dense number keys
// makes the registry grow an array part (a rehash moves them there); cleared
// again, they leave its first slots there for the references taken next.
constexpr int kDenseRegistrySlots = 8;

void reserveRegistrySlots(lua_State* state)
{
    for (int i = 1; i <= kDenseRegistrySlots; ++i)
    {
        lua_pushboolean(state, 1);
        lua_rawseti(state, LUA_REGISTRYINDEX, i);
    }
    for (int i = 1; i <= kDenseRegistrySlots; ++i)
    {
        lua_pushnil(state);
        lua_rawseti(state, LUA_REGISTRYINDEX, i);
    }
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
    // Chunks come in as text only.
    lua_pushcfunction(state, loadTextString);
    lua_setglobal(state, "loadstring");
    lua_pushcfunction(state, loadTextPieces);
    lua_setglobal(state, "load");
    // Nor do compiled functions go out as bytes.
    lua_getglobal(state, "string");
    lua_pushnil(state);
    lua_setfield(state, -2, "dump");
    lua_pop(state, 1);
    lua_pushcfunction(state, debugPrint);
    lua_setglobal(state, "print");
    OpenCoreLib(state);
    reserveRegistrySlots(state);
    forgetInterned();
    for (int i = 0; i < kInternedSlots; ++i)
        lua_pushboolean(state, 0);
    lua_pushcclosure(state, callTrampoline, kInternedSlots);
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

int stepGarbage(lua_State* state)
{
    lua_gc(state, LUA_GCSTEP, 0);
    return 0;
}

// Lower rooms call level scripts through the seam; this state answers.
[[maybe_unused]] const bool sbSeamCaller = (CScriptCallSeam::SetDefaultCaller(&Lua::CallWithArgs), true);

} // namespace

Qorv::Memory::Token Lua::sLuaMemToken(Qorv::Memory::kTransient, "LUA", Qorv::Memory::kCategoryScripts, 0);
lua_State* Lua::spState = nullptr;
bool Lua::sbReportErrors = true;
// Level scripts run well under a million instructions a call; an endless
// loop reaches this in about a second.
const int Lua::kDefaultInstructionBudget = 500000000;
int Lua::siInstructionBudget = Lua::kDefaultInstructionBudget;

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
    forgetInterned();
}

int Lua::LoadBuffer(const char* text, int length, const char* chunkName)
{
    if (!spState)
        return kStatusNoState;
    if (!text || length < 0)
        return LUA_ERRSYNTAX;
    if (isBinaryChunk(text, static_cast<size_t>(length)))
    {
        if (sbReportErrors)
            Qorv::Log::Error("Lua", "script chunk refused: %s", kBinaryChunkRefused);
        return LUA_ERRSYNTAX;
    }
    // "=" keeps the name as it stands in messages.
    char name[64];
    std::snprintf(name, sizeof name, "=%s", chunkName && chunkName[0] ? chunkName : "script");
    int status = luaL_loadbuffer(spState, text, static_cast<size_t>(length), name);
    if (status != 0)
    {
        _reportError("script chunk", status);
        return status;
    }
    {
        CBudgetedCall budget(spState);
        status = lua_pcall(spState, 0, 1, 0);
    }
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
    int status = 0;
    {
        CBudgetedCall budget(spState);
        status = lua_pcall(spState, nargs, 1, 0);
    }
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

void Lua::StepGarbageCollection()
{
    if (!spState)
        return;
    const int status = lua_cpcall(spState, &stepGarbage, nullptr);
    if (status != 0)
        _reportError("garbage collection step", status);
}

void Lua::CollectGarbage()
{
    if (!spState)
        return;
    const int status = lua_cpcall(spState, &collectGarbage, nullptr);
    if (status != 0)
        _reportError("garbage collection", status);
}

// The overloads below inline this, so a call from native code costs one
// function call before the protected one.
inline int Lua::_call(const char* name, const SArg* args, int count)
{
    if (!spState)
        return kStatusNoState;
    if (!name || count < 0 || count > kMaxCallArgs)
        return kStatusNotFound;
    SCall call{name, args, count, false};
    lua_rawgeti(spState, LUA_REGISTRYINDEX, siTrampolineRef);
    int status = 0;
    {
        CBudgetedCall budget(spState);
        spPendingCall = &call;
        status = lua_pcall(spState, 0, 0, 0);
    }
    if (status != 0)
    {
        _reportError(name, status);
        return status;
    }
    return call.mbFound ? kStatusOk : kStatusNotFound;
}

int Lua::CallWithArgs(const char* name, const SArg* args, int count)
{
    return _call(name, args, count);
}

int Lua::CallFunction(const char* name, bool)
{
    return _call(name, nullptr, 0);
}

int Lua::CallFunction(const char* name, const char* a, bool)
{
    const SArg args[] = {SArg::String(a)};
    return _call(name, args, 1);
}

int Lua::CallFunction(const char* name, const char* a, float b, bool)
{
    const SArg args[] = {SArg::String(a), SArg::Number(b)};
    return _call(name, args, 2);
}

int Lua::CallFunction(const char* name, const char* a, float b, float c, bool)
{
    const SArg args[] = {SArg::String(a), SArg::Number(b), SArg::Number(c)};
    return _call(name, args, 3);
}

int Lua::CallFunction(const char* name, const char* a, const char* b, bool)
{
    const SArg args[] = {SArg::String(a), SArg::String(b)};
    return _call(name, args, 2);
}

int Lua::CallFunction(const char* name, float a, bool)
{
    const SArg args[] = {SArg::Number(a)};
    return _call(name, args, 1);
}

int Lua::CallFunction(const char* name, int a, bool)
{
    const SArg args[] = {SArg::Number(static_cast<float>(a))};
    return _call(name, args, 1);
}

int Lua::CallFunction(const char* name, int a, int b, bool)
{
    const SArg args[] = {SArg::Number(static_cast<float>(a)), SArg::Number(static_cast<float>(b))};
    return _call(name, args, 2);
}

// Pops the error message the failed call left.
void Lua::_reportError(const char* where, int status)
{
    const char* message = lua_tostring(spState, -1);
    if (sbReportErrors)
        Qorv::Log::Error("Lua", "error %d in %s: %s", status, where, message ? message : "(no message)");
    lua_pop(spState, 1);
}
