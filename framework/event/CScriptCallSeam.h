#pragma once
// The framework's calls into level scripts by global function name, through
// one replaceable caller: the level's script state unless a test installs
// its own.
// Returns the caller's status: 0 success, kStatusNotFound when nothing
// answered. Main thread only.
#include "framework/script/Lua.h"

class CGameObject;

class CScriptCallSeam
{
public:
    enum : int
    {
        kStatusOk = 0,
        kStatusNotFound = -2,
    };

    using SArg = Lua::SArg;

    using Caller = int (*)(const char* name, const SArg* args, int count);

    // Null restores the level's script state.
    static void SetCaller(Caller caller) { spCaller = caller; }
    static int Call(const char* name, const SArg* args, int count);

private:
    static Caller spCaller;
};
