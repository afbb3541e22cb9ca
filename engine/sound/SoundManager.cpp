/*
 * Starts the engine's sound system with fixed pool sizes and drives its device on every Update.
 * Ducking is kept as a flag and a scale per category, which change together. Update and Reset both
 * release fire-and-forget sounds before anything else.
 */
#include "engine/sound/SoundManager.h"

#include "engine/sound/Device.h"
#include "engine/sound/SoundMgr.h"

bool SoundManager::sbInitialized = false;
bool SoundManager::sbDiscMode = false;
bool SoundManager::sabDucked[SoundManager::kCategoryCount] = {};
// One literal per category: a category added without its own 1.0f would start at scale 0.
float SoundManager::safDuckScale[SoundManager::kCategoryCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

namespace {

bool inRange(int category)
{
    return category >= 0 && category < SoundManager::kCategoryCount;
}

} // namespace

void SoundManager::Init(unsigned int)
{
    Qorv::Sound::InitStruct init;
    init.uNumStreamEvents = 16;
    init.uNumSFXEvents = 150;
    init.uNumEventsPerEmitter = 16;
    init.uNumEventsPerCategory = 150;
    init.uNumEmitters = 150;
    init.uNumListeners = 2;
    init.uNumBanks = 8;
    init.uNumStreams = 3;
    init.uNumCategories = 6;
    // SetDiscMode has to come before Init to have an effect here.
    init.uFlags = sbDiscMode ? Qorv::Sound::kInitFlagDiscMode : 0u;
    Qorv::Sound::SoundMgr::Init(init);
    sbInitialized = true;
}

void SoundManager::PerTickUpdate(float)
{}

void SoundManager::Update(float dt)
{
    _releaseFireAndForgets();
    if (Qorv::Sound::Device* device = Qorv::Sound::DeviceMgr::mpDevice)
    {
        device->Flush(dt);
        device->Sync();
    }
}

bool SoundManager::InCriticalRegion()
{
    return false;
}

void SoundManager::PauseAllSound()
{}

void SoundManager::ResumeAllSound()
{}

void SoundManager::Reset(bool)
{
    _releaseFireAndForgets();
    // A null setting also drops the effects remembered on the stack.
    TurnOffDSPEffect(nullptr, nullptr);
}

bool SoundManager::DuckVolumeScale(ESoundCategory category, float ratio)
{
    // A ducked category keeps its first ratio: ducked to 0.5, a second call with 0.2 returns false
    // and the scale stays 0.5.
    if (!sbInitialized || !inRange(category) || sabDucked[category] || ratio == 1.0f)
        return false;
    sabDucked[category] = true;
    safDuckScale[category] = ratio;
    return true;
}

void SoundManager::UnduckVolumeScale(ESoundCategory category)
{
    if (!sbInitialized || !inRange(category) || !sabDucked[category])
        return;
    sabDucked[category] = false;
    safDuckScale[category] = 1.0f;
}

bool SoundManager::IsDucked(ESoundCategory category)
{
    return inRange(category) && sabDucked[category];
}

float SoundManager::GetDuckScale(ESoundCategory category)
{
    return inRange(category) ? safDuckScale[category] : 1.0f;
}
