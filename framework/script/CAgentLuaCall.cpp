/*
 * Holds its own copies of a script function's name and argument, made in the constructor and freed
 * with the agent, until Do makes the call.
 */
#include "framework/script/CAgentLuaCall.h"

#include "framework/script/Lua.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>

CAgentLuaCall::CAgentLuaCall(const char* function, const char* argument)
{
    std::snprintf(macFunction, sizeof(macFunction), "%s", function ? function : "");
    if (!argument)
        return;
    const size_t length = std::strlen(argument);
    // The extra byte is for the terminator. If the allocation fails, the argument stays null and
    // Do passes that on.
    mpArgument = static_cast<char*>(Qorv::Memory::Malloc(length + 1, &Qorv::Memory::NewToken, 4));
    if (mpArgument)
        std::memcpy(mpArgument, argument, length + 1);
    else
        Qorv::Log::Error("CAgentLuaCall", "no memory for the argument of %s (%zu bytes)", macFunction, length);
}

CAgentLuaCall::~CAgentLuaCall()
{
    Qorv::Memory::Free(mpArgument);
}

void CAgentLuaCall::Do(void*)
{
    Lua::CallFunction(macFunction, static_cast<const char*>(mpArgument));
}
