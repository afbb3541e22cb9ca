#include "engine/sound/SoundManager.h"

bool SoundManager::sbInitialized = false;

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
}
