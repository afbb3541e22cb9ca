#pragma once
// A completion agent that calls a global script function with one text
// argument. Both texts are copied, so the agent may outlive the script values
// it was made from. A missing function does nothing.
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Agent.h"

class CAgentLuaCall : public Qorv::Agent
{
public:
    static constexpr unsigned int kFunctionLength = 63;

    // Copies at most 63 characters of the name; a null argument passes nil.
    CAgentLuaCall(const char* function, const char* argument);
    ~CAgentLuaCall() override;
    CAgentLuaCall(const CAgentLuaCall&) = delete;
    CAgentLuaCall& operator=(const CAgentLuaCall&) = delete;

    void Do(void* subject) override; // the subject is not passed on

    const char* GetFunction() const { return macFunction; }
    const char* GetArgument() const { return mpArgument; }

    QORV_TOKEN_NEW(&Qorv::Memory::NewToken)

private:
    char macFunction[kFunctionLength + 1];
    char* mpArgument = nullptr; // own copy, or null
};
