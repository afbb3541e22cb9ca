// SoundManager: streams, persistent sounds and the stream priority lock.
#include "framework/sound/SoundManager.h"

namespace {

unsigned int suPriorityLocks = 0;
int siLockedPriority = SoundManager::kNoStreamPriority;
bool sbStreamsHeld = false;

} // namespace

void SoundManager::LockStreamPriorityLevel(unsigned int level)
{
    ++suPriorityLocks;
    if (static_cast<int>(level) > siLockedPriority)
        siLockedPriority = static_cast<int>(level);
}

void SoundManager::UnlockStreamPriorityLevel()
{
    if (suPriorityLocks == 0)
        return;
    if (--suPriorityLocks == 0)
        siLockedPriority = kNoStreamPriority;
}

int SoundManager::GetLockedStreamPriority()
{
    return siLockedPriority;
}

bool SoundManager::PreloadStream(CAudioStream* stream)
{
    return sbInitialized && !sbIsQuiet && stream && !sbStreamsHeld;
}

bool SoundManager::StartStream(CAudioStream* stream)
{
    return sbInitialized && !sbIsQuiet && stream && !sbStreamsHeld;
}

void SoundManager::SetStreamPlaybackHeld(bool held)
{
    sbStreamsHeld = held;
}
