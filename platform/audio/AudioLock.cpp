/*
 * Wraps one process-wide recursive mutex and counts the holds of each thread. The count lets
 * DisableInterrupts tell an outermost take from a nested one, and lets ReleaseAll drop every level
 * before a wait.
 */
#include "platform/audio/AudioLock.h"

#include <mutex>

namespace Qorv {
namespace Platform {

namespace {

std::recursive_mutex& GetMutex()
{
    static std::recursive_mutex sMutex;
    return sMutex;
}

thread_local int tiHeldDepth = 0;

} // namespace

void AudioLock::Lock()
{
    GetMutex().lock();
    ++tiHeldDepth;
}

void AudioLock::Unlock()
{
    --tiHeldDepth;
    GetMutex().unlock();
}

bool AudioLock::TryLock()
{
    if (!GetMutex().try_lock())
        return false;
    ++tiHeldDepth;
    return true;
}

uint32_t AudioLock::ReleaseAll()
{
    // Copied first, because each Unlock in the loop lowers tiHeldDepth.
    const uint32_t holds = uint32_t(tiHeldDepth);
    for (uint32_t i = 0; i < holds; ++i)
        Unlock();
    return holds;
}

void AudioLock::Reacquire(uint32_t holds)
{
    for (uint32_t i = 0; i < holds; ++i)
        Lock();
}

bool DisableInterrupts()
{
    const bool enabled = tiHeldDepth == 0;
    AudioLock::Lock();
    return enabled;
}

void RestoreInterrupts(bool)
{
    AudioLock::Unlock();
}

} // namespace Platform
} // namespace Qorv
