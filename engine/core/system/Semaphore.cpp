/*
 * Forwards counting to the host semaphore; the constructor passes on the initial count and ignores
 * its other two arguments.
 */
#include "engine/core/system/Semaphore.h"

namespace Qorv {

Semaphore::Semaphore(unsigned int initialCount, unsigned int, unsigned int) : mSemaphore(initialCount), mbValid(true)
{}

bool Semaphore::Wait()
{
    mSemaphore.Wait();
    return true;
}

void Semaphore::Signal()
{
    mSemaphore.Signal();
}

} // namespace Qorv
