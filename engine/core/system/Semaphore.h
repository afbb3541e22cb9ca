#pragma once
// A counting semaphore.
#include "engine/core/memory/Memory.h"
#include "platform/HostSemaphore.h"

namespace Qorv {

class Semaphore
{
public:
    QORV_TOKEN_NEW(&Memory::NewToken)

    // The maximum and the third value are accepted for the callers' sake; the
    // count itself is not capped.
    Semaphore(unsigned int initialCount, unsigned int maximumCount, unsigned int unused);
    ~Semaphore() { mbValid = false; }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Blocks until the count is positive and decrements it; returns true.
    bool Wait();
    // Increments the count and wakes a waiter.
    void Signal();

    bool IsValid() const { return mbValid; }

private:
    Platform::HostSemaphore mSemaphore;
    bool mbValid;
};

} // namespace Qorv
