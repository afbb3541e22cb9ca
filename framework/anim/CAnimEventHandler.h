#pragma once
// Routes the events found in animations to the anim objects that play them,
// by instance id. An anim object that goes invalidates its id, so pending
// events never reach a dead object.
#include <cstdint>

#include "engine/core/memory/Memory.h"

class CAnimEventHandler
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::NewToken)

    CAnimEventHandler();
    ~CAnimEventHandler();
    CAnimEventHandler(const CAnimEventHandler&) = delete;
    CAnimEventHandler& operator=(const CAnimEventHandler&) = delete;

    static bool HasInstance() { return spInstance != nullptr; }
    static CAnimEventHandler* Instance() { return spInstance; }

    void InvalidateInstanceId(uintptr_t id);
    uintptr_t GetLastInvalidatedId() const { return muLastInvalidated; }

private:
    uintptr_t muLastInvalidated = 0;

    static CAnimEventHandler* spInstance;
};
