#pragma once
// A non-recursive mutex with a blocking and a non-blocking lock.
#include "engine/core/memory/Memory.h"
#include "platform/HostMutex.h"

namespace Qorv {

class Mutex
{
public:
    QORV_TOKEN_NEW(&Memory::NewToken)

    // Allocates and constructs a mutex; null when the allocation fails. Free it
    // with delete.
    static Mutex* Create(Memory::Token* token);

    Mutex() : mbValid(true) {}
    ~Mutex() { mbValid = false; }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Any non-zero value blocks until the mutex is taken and returns true (it
    // is not a time-out); 0 tries once and returns whether it was taken.
    bool Lock(unsigned int wait);
    void Unlock();

    bool IsValid() const { return mbValid; }

private:
    Platform::HostMutex mMutex;
    bool mbValid;
};

} // namespace Qorv
