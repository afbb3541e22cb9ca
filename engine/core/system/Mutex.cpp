/*
 * Places a mutex in token memory and turns the lock's wait argument into either the host mutex's
 * single try or its blocking call.
 */
#include "engine/core/system/Mutex.h"

#include <new>

namespace Qorv {

Mutex* Mutex::Create(Memory::Token* token)
{
    void* memory = Memory::Malloc(sizeof(Mutex), token, Memory::ObjectAlignment<Mutex>());
    if (!memory)
        return nullptr;
    return new (memory) Mutex();
}

bool Mutex::Lock(unsigned int wait)
{
    if (wait == 0)
        return mMutex.TryLock();
    mMutex.Lock();
    return true;
}

void Mutex::Unlock()
{
    mMutex.Unlock();
}

} // namespace Qorv
