// SoundManager: streams, persistent sounds and the stream priority lock.
#include "engine/sound/CSound.h"
#include "engine/sound/SoundManager.h"

namespace {

unsigned int suPriorityLocks = 0;
// Highest level locked since the count was last 0.
int siLockedPriority = SoundManager::kNoStreamPriority;
bool sbStreamsHeld = false;

} // namespace

void SoundManager::LockStreamPriorityLevel(unsigned int level)
{
    ++suPriorityLocks;
    // The level only rises while locks are held: locking 2 and then 1 leaves 2, and one unlock
    // still leaves 2.
    if (static_cast<int>(level) > siLockedPriority)
        siLockedPriority = static_cast<int>(level);
}

void SoundManager::UnlockStreamPriorityLevel()
{
    // An unlock without a lock is ignored, which keeps the unsigned count from wrapping.
    if (suPriorityLocks == 0)
        return;
    if (--suPriorityLocks == 0)
        siLockedPriority = kNoStreamPriority;
}

int SoundManager::GetLockedStreamPriority()
{
    return siLockedPriority;
}

Qorv::CSound* SoundManager::CreatePersistent(CSoundArchetype* archetype)
{
    if (!sbInitialized || !archetype)
        return nullptr;
    return new Qorv::CSound();
}

void SoundManager::DestroySound(Qorv::CSound* sound)
{
    delete sound;
}

bool SoundManager::PreloadStream(CAudioStream* stream)
{
    // Nothing is queued here: the answer says only whether the stream could go ahead.
    return sbInitialized && stream && !sbStreamsHeld;
}

bool SoundManager::StartStream(CAudioStream* stream)
{
    return sbInitialized && stream && !sbStreamsHeld;
}

void SoundManager::SetStreamPlaybackHeld(bool held)
{
    sbStreamsHeld = held;
}
