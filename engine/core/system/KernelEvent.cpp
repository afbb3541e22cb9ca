/*
 * Creates event flags in memory charged to a caller's token and polls them, sleeping at most once
 * for each call.
 */
#include "engine/core/system/KernelEvent.h"

#include "platform/HostThread.h"

#include <new>

namespace Qorv {

KernelEvent* KernelEvent::Create(Memory::Token* token)
{
    void* memory = Memory::Malloc(sizeof(KernelEvent), token, Memory::ObjectAlignment<KernelEvent>());
    if (!memory)
        return nullptr;
    return new (memory) KernelEvent();
}

bool KernelEvent::IsSet(unsigned int timeoutMilliseconds) const
{
    if (muState != 0 || timeoutMilliseconds == 0)
        return muState != 0;
    // Set does not wake the sleeper: after IsSet(100), a Set at 10 ms is reported at about 100.
    Platform::ThreadSleep(timeoutMilliseconds);
    return muState != 0;
}

} // namespace Qorv
