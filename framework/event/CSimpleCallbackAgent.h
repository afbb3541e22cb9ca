#pragma once
// A completion agent that calls a native function with the user data it was
// made with.
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Agent.h"

class CSimpleCallbackAgent : public Qorv::Agent
{
public:
    using Callback = void (*)(void* userData);

    CSimpleCallbackAgent(Callback callback, void* userData) : mpCallback(callback), mpUserData(userData) {}

    void Do(void*) override
    {
        if (mpCallback)
            mpCallback(mpUserData);
    }

    QORV_TOKEN_NEW(&Qorv::Memory::NewToken)

private:
    Callback mpCallback;
    void* mpUserData;
};
