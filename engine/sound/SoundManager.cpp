#include "engine/sound/SoundManager.h"

#include "engine/sound/CSound.h"

bool SoundManager::sbInitialized = false;
float SoundManager::safVolumeScale[SoundManager::kCategoryCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
unsigned int SoundManager::suDuckedCategories = 0;
unsigned int SoundManager::suPriorityLocks = 0;
int SoundManager::siLockedPriority = SoundManager::kNoStreamPriority;
bool SoundManager::sbStreamsHeld = false;

void SoundManager::Init(unsigned int)
{
    sbInitialized = true;
}

void SoundManager::PerTickUpdate(float)
{
}

void SoundManager::Update(float)
{
}

bool SoundManager::InCriticalRegion()
{
    return false;
}

void SoundManager::PauseAllSound()
{
}

void SoundManager::ResumeAllSound()
{
}

void SoundManager::Reset(bool)
{
    for (unsigned int category = 0; category < kCategoryCount; ++category)
        UnduckVolumeScale(category);
}

bool SoundManager::DuckVolumeScale(unsigned int category, float ratio)
{
    if (!sbInitialized || category >= kCategoryCount || ratio == 1.0f)
        return false;
    const unsigned int bit = 1u << category;
    if (suDuckedCategories & bit)
        return false;
    suDuckedCategories |= bit;
    safVolumeScale[category] = ratio;
    return true;
}

void SoundManager::UnduckVolumeScale(unsigned int category)
{
    if (category >= kCategoryCount)
        return;
    suDuckedCategories &= ~(1u << category);
    safVolumeScale[category] = 1.0f;
}

float SoundManager::GetVolumeScale(unsigned int category)
{
    return category < kCategoryCount ? safVolumeScale[category] : 1.0f;
}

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
    return sbInitialized && stream && !sbStreamsHeld;
}

bool SoundManager::StartStream(CAudioStream* stream)
{
    return sbInitialized && stream && !sbStreamsHeld;
}
