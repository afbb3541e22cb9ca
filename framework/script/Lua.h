#pragma once
// The script state of the current level and the calls from native code into
// it. One state exists while a level is loaded (Init at the load, Shutdown at
// the flush); its memory comes from the "LUA" token. Scripts see the base,
// table and string libraries (without file access) and the "core" table.
// Chunks are compiled from text only: binary chunks are refused everywhere
// (LoadBuffer, load, loadstring) and string.dump is gone.
//
// Native code calls scripts by global function name and gets a status back:
// 0 success, kStatusNotFound when the global is nil, otherwise the Lua error
// code. Every call runs in protected mode, so a script error never unwinds
// into native code, and each call leaves the script stack as it found it.
// Main thread only.
#include "engine/core/memory/Memory.h"
#include "framework/event/CScriptCallSeam.h"

struct lua_State;
struct luaL_Reg;
class CGameObject;

class Lua
{
public:
    enum : int
    {
        kStatusOk = 0,
        kStatusNotFound = -2, // the global function does not exist
        kStatusNoState = -3,  // no level state is open
    };

    using SArg = SScriptArg; // one value handed to a script function
    static constexpr int kMaxCallArgs = 3;

    // Opens a new state (closing an old one) allocating from the "LUA" token of that
    // category, with the libraries and the "core" table. False when it could not be made.
    static bool Init(unsigned int category);
    static void Shutdown();
    static lua_State* GetLuaState() { return spState; }

    // Compiles and runs a chunk; returns the compile or the run status. Messages name the
    // chunk by chunkName ("Level2.lua" reads "Level2.lua:42: ..."), else "script".
    static int LoadBuffer(const char* text, int length, const char* chunkName = nullptr);
    static void DirectCall(const char* text); // LoadBuffer, errors ignored
    // Runs the function pushed below its nargs pushed arguments; the result is dropped.
    static int DoCall(int nargs);
    // Pushes the global; a nil is popped again and gives false.
    static bool PushFunctionAndVerify(const char* name, bool unused = false);
    // The null-terminated {name, function} array becomes (or extends) the global table.
    static void LoadLib(const luaL_Reg* functions, const char* libraryName);
    static void CollectGarbage();
    static void StepGarbageCollection(); // one incremental step, for callers that run often

    static int CallFunction(const char* name, bool unused = false);
    static int CallFunction(const char* name, const char* a, bool unused = false);
    static int CallFunction(const char* name, const char* a, float b, bool unused = false);
    static int CallFunction(const char* name, const char* a, float b, float c, bool unused = false);
    static int CallFunction(const char* name, const char* a, const char* b, bool unused = false);
    static int CallFunction(const char* name, float a, bool unused = false);
    static int CallFunction(const char* name, int a, bool unused = false);
    static int CallFunction(const char* name, int a, int b, bool unused = false);
    // The general form behind every overload; at most kMaxCallArgs values.
    static int CallWithArgs(const char* name, const SArg* args, int count);

    // One call from native code (with everything the script calls back into)
    // that runs past this many instructions is stopped with a script error, so
    // an endless loop cannot hang the game. No real script comes near the
    // default; the fuzz harness sets a small one. Not reset by Init.
    static const int kDefaultInstructionBudget;
    static void SetInstructionBudget(int instructions) { siInstructionBudget = instructions > 0 ? instructions : 1; }
    static int GetInstructionBudget() { return siInstructionBudget; }

    // Script errors are written to the debug output unless switched off (tests that
    // raise many errors on purpose).
    static void SetReportErrors(bool report) { sbReportErrors = report; }

    static Qorv::Memory::Token sLuaMemToken; // "LUA": transient, category set by Init

private:
    static int _call(const char* name, const SArg* args, int count);
    static void _reportError(const char* where, int status);

    static lua_State* spState;
    static bool sbReportErrors;
    static int siInstructionBudget;
};
