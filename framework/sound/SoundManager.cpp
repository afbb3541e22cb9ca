/*
 * Runs the game's sound state from static data: banks, listeners, categories and the list of
 * fire-and-forget sounds. Init builds the engine side and Reset tears it down and builds it again.
 * Sounds are made from archetypes in _createSound and end in DestroySound, which gives their
 * memory back to the pool or the heap. A category's volume is a product of several factors,
 * computed again when one of them changes. A quiet flag, forced at Init or raised when bank
 * loading fails with no bank loaded, makes the play, volume and bank loading calls return early.
 */
#include "framework/sound/SoundManager.h"

#include "engine/core/math/Vector3.h"
#include "engine/shell/Variable.h"
#include "engine/sound/Bank.h"
#include "engine/sound/Category.h"
#include "engine/sound/Device.h"
#include "engine/sound/SoundMgr.h"
#include "framework/motion/CForceAttachController.h"
#include "framework/sound/CListener.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "platform/HostSanitizer.h"

#include <cstring>
#include <new>

bool SoundManager::sbInitialized = false;
bool SoundManager::sbIsQuiet = false;
// Init copies this into sbIsQuiet, so it has to be set before Init to take effect.
bool g_bForcedQuiet = false;
bool SoundManager::sbDiscMode = false;
bool SoundManager::sbIsResetting = false;
bool SoundManager::sbCriticalRegion = false;
bool SoundManager::sbLastLoadSucceeded = false;
uint32_t SoundManager::suOverrideFlags = 0;
Qorv::Sound::Category* SoundManager::sapCategories[kCategoryCount] = {};
float SoundManager::safDuckingScale[kCategoryCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
bool SoundManager::sabCategoryDucked[kCategoryCount] = {};
float SoundManager::safPeakVolume[kCategoryCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
unsigned int SoundManager::sauPauseCounts[kCategoryCount] = {};
float SoundManager::sfMasterVolume = 1.0f;
float SoundManager::sfPeakMovieVolume = 1.0f;
SoundManager::MovieVolumeSink SoundManager::spMovieVolumeSink = nullptr;
CListener* SoundManager::sapListeners[kNumListeners] = {};
Qorv::Sound::Bank* SoundManager::sapBanks[kNumBankSlots] = {};
uint32_t SoundManager::suLastLoadedBankID = kNoBank;
unsigned int SoundManager::suBanksLoaded = 0;
unsigned int SoundManager::suBanksFailed = 0;
CSound* SoundManager::sapFireAndForget[kMaxFireAndForget] = {};
unsigned int SoundManager::suFireAndForgetCount = 0;

namespace {

constexpr const char* kVolumeMusic = "volume_music";
constexpr const char* kVolumeSFX = "volume_sfx";
constexpr const char* kVolumeSpeech = "volume_speech";
constexpr const char* kVolumeMovie = "volume_movie";

// The shell variable that drives each category.
constexpr const char* kCategoryVariable[SoundManager::kCategoryCount] = {
    kVolumeSFX, kVolumeSFX, kVolumeMusic, kVolumeSpeech, kVolumeSFX, kVolumeSpeech,
};

// One waiting bank load. A non-null mpIndexData marks the record as taken, and the buffer belongs
// to the record until ProcessQueuedVolatileBankLoads frees it.
struct SQueuedBank
{
    char macName[64];
    void* mpIndexData;
    unsigned int muIndexSize;
    unsigned int muSlot;
};

SQueuedBank saQueuedVolatileBanks[2] = {};

bool inRange(int category)
{
    return category >= 0 && category < SoundManager::kCategoryCount;
}

int shellValue(const char* name)
{
    // Starts at 0 so that a lookup that writes nothing yields silence instead of an undefined
    // value.
    int value = 0;
    Qorv::Shell::Variable::GetIntegerValue(name, value);
    return value;
}

bool validListener(uint8_t index)
{
    return !SoundManager::IsQuiet() && index < SoundManager::kNumListeners;
}

constexpr uint16_t kNumSFXEvents = 150;
// Every live fire-and-forget sound holds an SFX event, so the pool only runs
// dry when the events have too.
static_assert(SoundManager::kFireAndForgetPoolSize >= kNumSFXEvents, "a slot for every SFX event");

// Fixed slots for fire-and-forget sounds and a stack of the free ones. A free
// slot is poisoned so that the sanitizer still reports a use after release.
class CFireAndForgetPool
{
public:
    static constexpr unsigned int kSize = SoundManager::kFireAndForgetPoolSize;

    CFireAndForgetPool()
    {
        for (unsigned int i = 0; i < kSize; ++i)
            mauFree[i] = static_cast<uint16_t>(kSize - 1 - i); // slot 0 on top
        muFreeCount = kSize;
        Qorv::Platform::PoisonMemory(maStorage, sizeof(maStorage));
    }

    // Null when every slot is taken.
    CSound* Take()
    {
        if (muFreeCount == 0)
            return nullptr;
        // The free slots form a stack, so the slot released last is handed out first. It has to be
        // unpoisoned before the constructor writes to it.
        unsigned char* slot = maStorage[mauFree[--muFreeCount]];
        Qorv::Platform::UnpoisonMemory(slot, sizeof(CSound));
        return ::new (slot) CSound();
    }

    bool Owns(const CSound* sound) const
    {
        // The addresses are compared as integers because C++ gives no dependable order to pointers
        // into unrelated objects, and a heap sound is exactly that.
        const auto at = reinterpret_cast<uintptr_t>(sound);
        const auto begin = reinterpret_cast<uintptr_t>(maStorage);
        return at >= begin && at < begin + sizeof(maStorage);
    }

    // The sound's destructor runs and its slot is free again.
    void Give(CSound* sound)
    {
        // The byte offset divided by the slot size gives the slot number: a sound 3 * kSlot bytes
        // into the storage is slot 3. The destructor must run before the slot is poisoned, as it
        // still uses that memory.
        const auto index = static_cast<uint16_t>((reinterpret_cast<unsigned char*>(sound) - maStorage[0]) / kSlot);
        sound->~CSound();
        Qorv::Platform::PoisonMemory(maStorage[index], kSlot);
        mauFree[muFreeCount++] = index;
    }

    unsigned int FreeCount() const { return muFreeCount; }

private:
    // Rounds the size up to a multiple of 16 so that every slot stays aligned: 100 bytes become
    // 112, and 112 stays 112.
    static constexpr size_t kSlot = (sizeof(CSound) + 15) & ~size_t(15);

    alignas(16) unsigned char maStorage[kSize][kSlot];
    uint16_t mauFree[kSize];
    unsigned int muFreeCount;
};
static_assert(alignof(CSound) <= 16, "pool slots are 16-byte aligned");

CFireAndForgetPool& fireAndForgetPool()
{
    // Built on first use, and from then on the same pool for the rest of the run.
    static CFireAndForgetPool sPool;
    return sPool;
}

} // namespace

Qorv::Sound::InitStruct SoundManager::GetEngineRecord()
{
    Qorv::Sound::InitStruct init;
    init.uNumStreamEvents = 16;
    // The same constant is checked against the pool size above, so raising it may call for more
    // fire-and-forget slots.
    init.uNumSFXEvents = kNumSFXEvents;
    init.uNumEventsPerEmitter = 16;
    init.uNumEventsPerCategory = 150;
    init.uNumEmitters = 150;
    init.uNumListeners = kNumListeners;
    init.uNumBanks = kNumBankSlots;
    init.uNumStreams = 3;
    init.uNumCategories = kCategoryCount;
    return init;
}

void SoundManager::Init(unsigned int)
{
    for (int c = 0; c < kCategoryCount; ++c)
    {
        sabCategoryDucked[c] = false;
        safDuckingScale[c] = 1.0f;
        safPeakVolume[c] = 1.0f;
    }
    sbIsQuiet = false;
    TurnOffDSPEffect(nullptr, nullptr);
    // The game asks for no pool: a persistent CSound is allocated on its own
    // (fire-and-forget ones have their fixed slots).
    sbIsQuiet = g_bForcedQuiet;
    suLastLoadedBankID = kNoBank;
    sbLastLoadSucceeded = false;
    suBanksLoaded = suBanksFailed = 0;
    suOverrideFlags = 0;
    std::memset(sapBanks, 0, sizeof(sapBanks));
    std::memset(saQueuedVolatileBanks, 0, sizeof(saQueuedVolatileBanks));
    if (!sbIsQuiet)
    {
        // A second start (tests) rebuilds the engine's pools under the listeners.
        if (Qorv::Sound::SoundMgr::IsInitialized())
            for (CListener* listener : sapListeners)
                if (listener)
                    listener->Deinitialize();
        Qorv::Sound::InitStruct init = GetEngineRecord();
        init.uFlags = sbDiscMode ? Qorv::Sound::kInitFlagDiscMode : 0u;
        // Starting again releases every event, as a reset does.
        sbIsResetting = true;
        Qorv::Sound::SoundMgr::Init(init);
        sbIsResetting = false;
        // The two listeners live for the run, in static storage.
        alignas(CListener) static unsigned char saListenerStorage[kNumListeners][sizeof(CListener)];
        for (unsigned int i = 0; i < kNumListeners; ++i)
        {
            // Each listener is constructed once in its static storage; a later start finds the
            // pointer set and just initializes the same object again.
            if (!sapListeners[i])
                sapListeners[i] = new (saListenerStorage[i]) CListener();
            sapListeners[i]->Initialize();
        }
        // The categories come out of the engine, so they are allocated after SoundMgr::Init. They
        // must also exist before the shell defaults are set below, since _recomputeCategory skips
        // a null category.
        _allocateCategories();
        if (Qorv::Sound::Device* device = Qorv::Sound::Device::Instance())
            device->Sync();
    }
    // The sound manager's own handles keep the four volumes alive for the run
    // (static storage, never destroyed) and are told of every change, whoever
    // writes it.
    alignas(Qorv::Shell::Variable) static unsigned char saVolumeStorage[4][sizeof(Qorv::Shell::Variable)];
    static Qorv::Shell::Variable* sapVolumes[4] = {};
    // Entry i of the callbacks, names, defaults, handles and storage all describe the same
    // variable, so a change of order has to be made in each of them.
    const Qorv::Shell::Variable::ChangeCallback callbacks[4] = {
        VolumeMusicChangedViaShell, VolumeSFXChangedViaShell, VolumeSpeechChangedViaShell, VolumeMovieChangedViaShell};
    const char* const names[4] = {kVolumeMusic, kVolumeSFX, kVolumeSpeech, kVolumeMovie};
    const int defaults[4] = {100, 50, 50, 50};
    for (int i = 0; i < 4; ++i)
    {
        if (!sapVolumes[i])
            sapVolumes[i] = new (saVolumeStorage[i]) Qorv::Shell::Variable(callbacks[i], nullptr);
        if (!sapVolumes[i]->IsBound())
            sapVolumes[i]->Register(names[i], -1);
        sapVolumes[i]->SetIntegerValue(defaults[i]);
    }
    std::memset(sauPauseCounts, 0, sizeof(sauPauseCounts));
    // This is set in a quiet run too, which is why methods that need the engine test both flags.
    sbInitialized = true;
}

void SoundManager::_allocateCategories()
{
    for (Qorv::Sound::Category*& category : sapCategories)
        category = Qorv::Sound::SoundMgr::CategoryAllocate(0);
    for (int c = 0; c < kCategoryCount; ++c)
        _recomputeCategory(c);
}

void SoundManager::_freeCategories()
{
    for (Qorv::Sound::Category*& category : sapCategories)
    {
        Qorv::Sound::SoundMgr::CategoryFree(category);
        category = nullptr;
    }
}

// Categories are freed and listeners shut down before the engine resets, then both are set up
// again on the fresh engine. A full reset also unloads the banks. The last loop takes sounds from
// the end of the list and ends because DestroySound removes each one from it, lowering the count.
// That loop lies outside the quiet test, so leftover sounds are released in a quiet run as well.
void SoundManager::Reset(bool full)
{
    sbIsResetting = true;
    suOverrideFlags = 0;
    // The categories are replaced by new ones below, so pauses counted against the old ones no
    // longer apply. A resume that arrives after the reset finds 0 and is ignored.
    std::memset(sauPauseCounts, 0, sizeof(sauPauseCounts));
    if (!sbIsQuiet && sbInitialized)
    {
        if (full)
        {
            // Unloading goes through UnloadBank so that the slot is emptied and suBanksLoaded
            // stays in step.
            for (unsigned int slot = 0; slot < kNumBankSlots; ++slot)
                if (sapBanks[slot])
                    UnloadBank(slot);
        }
        _freeCategories();
        RemoveAllStreams();
        for (CListener* listener : sapListeners)
            if (listener)
                listener->Deinitialize();
        TurnOffDSPEffect(nullptr, nullptr);
        // The engine releases every event: fire-and-forget sounds end through their hooks.
        Qorv::Sound::SoundMgr::Reset(full);
        _allocateCategories();
        for (CListener* listener : sapListeners)
            if (listener)
                listener->Initialize();
    }
    // Sounds whose events the engine no longer had.
    while (suFireAndForgetCount > 0)
        DestroySound(sapFireAndForget[suFireAndForgetCount - 1]);
    sbIsResetting = false;
}

void SoundManager::PerTickUpdate(float dt)
{
    // There is no test of sbInitialized: before Init the listener pointers are null and the loop
    // passes over them.
    if (sbIsQuiet)
        return;
    for (CListener* listener : sapListeners)
        if (listener)
            listener->Update(dt);
}

void SoundManager::Update(float dt)
{
    if (!sbInitialized || sbIsQuiet)
        return;
    // The flag covers the stream and device work up to the end of the method. A return added in
    // between would leave it set.
    sbCriticalRegion = true;
    StreamUpdate(dt);
    if (Qorv::Sound::Device* device = Qorv::Sound::DeviceMgr::mpDevice)
    {
        device->Flush(dt);
        device->Sync();
    }
    sbCriticalRegion = false;
}

// ---- sounds ----

CSound* SoundManager::CreateSound(CSoundArchetype* archetype)
{
    return _createSound(archetype, false);
}

CSound* SoundManager::_createSound(CSoundArchetype* archetype, bool fireAndForget)
{
    if (!archetype)
        return nullptr;
    // A limit of 0 means no limit. With a limit of 3, the third sound passes because the count is
    // 2; for the fourth the count is 3, and it is made just when AttemptFreeSound succeeds in
    // making room.
    if (archetype->miMaxInstances != 0 &&
        archetype->GetInstanceCount() >= static_cast<uint32_t>(archetype->miMaxInstances) &&
        !archetype->AttemptFreeSound())
        return nullptr;
    // When the pool is empty, a fire-and-forget sound comes from the heap like a persistent one.
    // The kind of sound therefore does not tell where its memory came from.
    CSound* sound = fireAndForget ? fireAndForgetPool().Take() : nullptr;
    if (!sound)
        sound = new CSound();
    if (!sound)
        return nullptr;
    // A sound that fails here is not in the fire-and-forget list yet, as _playForgotten adds it
    // later, so DestroySound has just the object itself to release.
    if (!sound->InitializeSound(archetype))
    {
        DestroySound(sound);
        return nullptr;
    }
    return sound;
}

// Works for both kinds of sound and accepts null. The list entry goes first, while the sound's
// flag can still be read, then the sound shuts itself down, and its memory is released last. The
// pointer is dead after this call.
void SoundManager::DestroySound(CSound* sound)
{
    if (!sound)
        return;
    if (sound->mbFireAndForget)
        _removeFireAndForget(sound);
    sound->DestroySound();
    CFireAndForgetPool& pool = fireAndForgetPool();
    // The address decides, not mbFireAndForget, because a fire-and-forget sound may have come from
    // the heap when the pool was empty.
    if (pool.Owns(sound))
        pool.Give(sound);
    else
        delete sound;
}

unsigned int SoundManager::GetFireAndForgetPoolFree()
{
    return fireAndForgetPool().FreeCount();
}

CSound* SoundManager::CreatePersistent(CSoundArchetype* archetype)
{
    // CreateSound makes none of these tests itself apart from the null archetype.
    if (sbIsQuiet || !sbInitialized || !archetype)
        return nullptr;
    AssertPersistentOrLooping(archetype);
    return CreateSound(archetype);
}

void SoundManager::_addFireAndForget(CSound* sound)
{
    // The flag is set even when the list is full. DestroySound then searches for the sound, finds
    // nothing and goes on to release it.
    sound->mbFireAndForget = true;
    if (suFireAndForgetCount < kMaxFireAndForget)
        sapFireAndForget[suFireAndForgetCount++] = sound;
}

void SoundManager::_removeFireAndForget(CSound* sound)
{
    for (unsigned int i = 0; i < suFireAndForgetCount; ++i)
    {
        if (sapFireAndForget[i] != sound)
            continue;
        // The later entries move down one place, which keeps the list in the order of playing:
        // removing B from A, B, C, D leaves A, C, D.
        for (unsigned int j = i + 1; j < suFireAndForgetCount; ++j)
            sapFireAndForget[j - 1] = sapFireAndForget[j];
        sapFireAndForget[--suFireAndForgetCount] = nullptr;
        return;
    }
}

const CSound* SoundManager::GetFireAndForget(unsigned int index)
{
    return index < suFireAndForgetCount ? sapFireAndForget[index] : nullptr;
}

CSound* SoundManager::_makeFireAndForget(CSoundArchetype* archetype)
{
    if (sbIsQuiet || !sbInitialized || !archetype)
        return nullptr;
    AssertFireAndForget(archetype);
    return _createSound(archetype, true);
}

// A sound that declines to play is released at once: nobody else holds it.
void SoundManager::_playForgotten(CSound* sound)
{
    // The sound has to be listed before Play. If it ended during that call, adding it afterwards
    // would leave a dead pointer in the list.
    _addFireAndForget(sound);
    if (!sound->Play() && !sound->IsDestroyed())
        DestroySound(sound);
}

void SoundManager::PlayFireAndForget(CSoundArchetype* archetype)
{
    if (CSound* sound = _makeFireAndForget(archetype))
        _playForgotten(sound);
}

void SoundManager::PlayFireAndForget(CSoundArchetype* archetype, const Qorv::Vector3& position, float volumeScale)
{
    CSound* sound = _makeFireAndForget(archetype);
    if (!sound)
        return;
    // Position and volume scale are set before Play, so the sound starts with them instead of
    // jumping to them.
    sound->Teleport(position, Qorv::Vector3::ZERO);
    sound->SetVolumeScale(volumeScale);
    _playForgotten(sound);
}

void SoundManager::PlayFireAndForget(CSoundArchetype* archetype, CLocatable* target, float volumeScale)
{
    CSound* sound = _makeFireAndForget(archetype);
    if (!sound)
        return;
    // With a null target AttachSound does nothing, and the sound still plays, unattached.
    AttachSound(sound, target);
    sound->SetVolumeScale(volumeScale);
    _playForgotten(sound);
}

void SoundManager::AttachSound(CSound* sound, CLocatable* target)
{
    if (!sound || !target)
        return;
    auto* controller = new CForceAttachController(sound, target, true);
    if (controller)
        controller->HandleAttachment();
}

// ---- categories and volumes ----

void SoundManager::_recomputeCategory(int category)
{
    Qorv::Sound::Category* engine = sapCategories[category];
    // There is no category before Init or in a run that started quiet. The caller has already
    // stored its factor, and _allocateCategories applies it once the categories exist.
    if (!engine)
        return;
    const float shell = static_cast<float>(shellValue(kCategoryVariable[category]));
    // The shell value is a percentage. With master 1, shell 50, ducking 0.5 and peak 1 the volume
    // is 1 * (0.01 * 50 * 0.5) * 1 = 0.25.
    engine->mfVolume = sfMasterVolume * (0.01f * shell * safDuckingScale[category]) * safPeakVolume[category];
}

void SoundManager::_applyMovieVolume()
{
    // Movies have no category here, so their volume goes to the sink and no ducking enters into
    // it. Peak 0.8, shell 50 and master 0.5 give 0.8 * (0.5 * 0.5) = 0.2.
    if (spMovieVolumeSink)
        spMovieVolumeSink(sfPeakMovieVolume * (0.01f * static_cast<float>(shellValue(kVolumeMovie)) * sfMasterVolume));
}

void SoundManager::VolumeMusicChangedViaShell(void*)
{
    if (!sbIsQuiet)
        _recomputeCategory(kCategoryMusic);
}

void SoundManager::VolumeSFXChangedViaShell(void*)
{
    if (sbIsQuiet)
        return;
    // These three are the categories that kCategoryVariable ties to volume_sfx. If the table
    // changes, this list has to follow, or a category would keep its old volume after a shell
    // change.
    _recomputeCategory(kCategory3D);
    _recomputeCategory(kCategorySFX);
    _recomputeCategory(kCategoryGUI);
}

void SoundManager::VolumeSpeechChangedViaShell(void*)
{
    if (sbIsQuiet)
        return;
    // Two categories follow volume_speech, again as set in kCategoryVariable.
    _recomputeCategory(kCategoryVoice);
    _recomputeCategory(kCategoryConversation);
}

void SoundManager::VolumeMovieChangedViaShell(void*)
{
    if (!sbIsQuiet)
        _applyMovieVolume();
}

void SoundManager::SetMasterVolume(float volume)
{
    // In a quiet run the new value is dropped, not kept for later.
    if (sbIsQuiet)
        return;
    sfMasterVolume = volume;
    for (int c = 0; c < kCategoryCount; ++c)
        _recomputeCategory(c);
}

void SoundManager::SetPeakVolume(ESoundCategory category, float volume)
{
    if (sbIsQuiet || !inRange(category))
        return;
    // The peak is a factor of its own, so it survives ducking and shell changes; Init puts it back
    // to 1.
    safPeakVolume[category] = volume;
    _recomputeCategory(category);
}

void SoundManager::SetPeakMovieVolume(float volume)
{
    if (sbIsQuiet)
        return;
    sfPeakMovieVolume = volume;
    _applyMovieVolume();
}

bool SoundManager::DuckVolumeScale(ESoundCategory category, float scale)
{
    // Ducking does not nest: while a category is ducked, a second request is refused and the first
    // scale stays. A scale of 1 is refused too, as it would change nothing. A caller that gets
    // false should not unduck later, because that would end the duck of whoever got true.
    if (sbIsQuiet || !sbInitialized || !inRange(category) || sabCategoryDucked[category] || scale == 1.0f)
        return false;
    sabCategoryDucked[category] = true;
    safDuckingScale[category] = scale;
    _recomputeCategory(category);
    return true;
}

void SoundManager::UnduckVolumeScale(ESoundCategory category)
{
    // Whoever calls this ends the current duck, since the category keeps no record of who started
    // it.
    if (sbIsQuiet || !inRange(category) || !sabCategoryDucked[category])
        return;
    sabCategoryDucked[category] = false;
    safDuckingScale[category] = 1.0f;
    _recomputeCategory(category);
}

bool SoundManager::IsDucked(ESoundCategory category)
{
    return inRange(category) && sabCategoryDucked[category];
}

float SoundManager::GetDuckScale(ESoundCategory category)
{
    return inRange(category) ? safDuckingScale[category] : 1.0f;
}

Qorv::Sound::Category* SoundManager::GetCategory(ESoundCategory category)
{
    return !sbIsQuiet && inRange(category) ? sapCategories[category] : nullptr;
}

unsigned int SoundManager::GetPauseCount(ESoundCategory category)
{
    return inRange(category) ? sauPauseCounts[category] : 0;
}

void SoundManager::PauseSoundCategory(ESoundCategory category)
{
    if (sbIsQuiet || !inRange(category))
        return;
    // Pauses are counted, and the engine is told just at the step from 0 to 1. After two pauses,
    // the first resume lowers the count to 1 and the category stays silent; the second reaches 0
    // and resumes it.
    if (++sauPauseCounts[category] == 1 && sapCategories[category])
        sapCategories[category]->PauseAllEvents();
}

void SoundManager::ResumeSoundCategory(ESoundCategory category)
{
    // A resume without a matching pause stops here. Otherwise the unsigned count would wrap from 0
    // to its largest value, and the next pause would bring it back to 0 without pausing.
    if (sbIsQuiet || !inRange(category) || sauPauseCounts[category] == 0)
        return;
    if (--sauPauseCounts[category] == 0 && sapCategories[category])
        sapCategories[category]->ResumeAllEvents();
}

void SoundManager::PauseAllSound()
{
    // Adds one pause to each category on top of those it already has, so a category paused
    // separately stays paused after ResumeAllSound.
    for (int c = 0; c < kCategoryCount; ++c)
        PauseSoundCategory(static_cast<ESoundCategory>(c));
}

void SoundManager::ResumeAllSound()
{
    for (int c = 0; c < kCategoryCount; ++c)
        ResumeSoundCategory(static_cast<ESoundCategory>(c));
}

// ---- listeners ----

CListener* SoundManager::GetListener(uint8_t index)
{
    // Null for an index out of range, in a quiet run and before the listeners are built. The
    // listener methods below all come through here and do nothing in those cases.
    return validListener(index) ? sapListeners[index] : nullptr;
}

void SoundManager::UpdateListenerPos(uint8_t index, const Qorv::Vector3& position)
{
    if (CListener* listener = GetListener(index))
        listener->SetPos(position);
}

void SoundManager::TeleportListener(uint8_t index, const Qorv::Vector3& position, const Qorv::Vector3& velocity)
{
    if (CListener* listener = GetListener(index))
        listener->Teleport(position, velocity);
}

void SoundManager::UpdateListenerForward(uint8_t index, const Qorv::Vector3& forward)
{
    if (CListener* listener = GetListener(index))
        listener->SetListenerForward(forward);
}

void SoundManager::ActivateListener(uint8_t index)
{
    if (CListener* listener = GetListener(index))
        listener->Activate();
}

void SoundManager::CreateListenerBody(uint8_t index, float radius, unsigned int collisionLayer)
{
    if (CListener* listener = GetListener(index))
        listener->CreatePhysicsBody(radius, collisionLayer);
}

void SoundManager::EnableListenerBody(uint8_t index)
{
    if (CListener* listener = GetListener(index))
        listener->EnablePhysicsBody();
}

void SoundManager::DisableListenerBody(uint8_t index)
{
    if (CListener* listener = GetListener(index))
        listener->DisablePhysicsBody();
}

void SoundManager::DestroyListenerBody(uint8_t index)
{
    if (CListener* listener = GetListener(index))
        listener->DestroyPhysicsBody();
}

// ---- banks ----

void SoundManager::_updateQuiet()
{
    // Sound goes quiet when at least one load has failed and no slot holds a bank. A failure after
    // a successful load changes nothing as long as that bank stays. Once quiet, LoadBank returns
    // at once, so a later load cannot lift the flag; Init or SetBankBookkeeping can.
    bool anyLoaded = false;
    for (Qorv::Sound::Bank* bank : sapBanks)
        anyLoaded = anyLoaded || bank;
    if (!anyLoaded && suBanksFailed > 0)
        sbIsQuiet = true;
}

int SoundManager::LoadBank(const char* path, void* indexData, int indexSize, bool flag)
{
    // The result is the slot on success and -1 on failure. In a quiet run it is 0 although no bank
    // was loaded, so 0 alone does not prove that slot 0 is filled.
    if (sbIsQuiet)
        return 0;
    sbLastLoadSucceeded = false;
    if (!sbInitialized)
        return -1;
    unsigned int slot = 0;
    // Takes the lowest free slot: with 0 and 2 in use, the bank goes into 1.
    while (slot < kNumBankSlots && sapBanks[slot])
        ++slot;
    sbLastLoadSucceeded = false;
    // A full table counts as a failure but needs no _updateQuiet, since the banks in it keep the
    // sound on.
    if (slot == kNumBankSlots)
    {
        ++suBanksFailed;
        return -1;
    }
    // Stored before the attempt, so after a failure it names the slot that was tried;
    // sbLastLoadSucceeded tells the two cases apart.
    suLastLoadedBankID = slot;
    Qorv::Sound::Bank* bank = Qorv::Sound::SoundMgr::BankAllocate();
    // A negative size is turned away before the cast, which would make it a huge unsigned number.
    if (bank && indexSize >= 0 && bank->Load(path, indexData, static_cast<unsigned int>(indexSize), 0, flag))
    {
        sapBanks[slot] = bank;
        ++suBanksLoaded;
        sbLastLoadSucceeded = true;
        _updateQuiet();
        return static_cast<int>(slot);
    }
    ++suBanksFailed;
    Qorv::Sound::SoundMgr::BankFree(bank);
    _updateQuiet();
    return -1;
}

void SoundManager::UnloadBank(unsigned int slot)
{
    if (sbIsQuiet || slot >= kNumBankSlots || !sapBanks[slot])
        return;
    // The bank is unloaded before its object goes back to the engine, and the slot is then cleared
    // so that LoadBank can use it again.
    sapBanks[slot]->Unload();
    Qorv::Sound::SoundMgr::BankFree(sapBanks[slot]);
    sapBanks[slot] = nullptr;
    --suBanksLoaded;
}

Qorv::Sound::Bank* SoundManager::GetBankPointer(unsigned int slot)
{
    return !sbIsQuiet && slot < kNumBankSlots ? sapBanks[slot] : nullptr;
}

SoundManager::SBankBookkeeping SoundManager::GetBankBookkeeping()
{
    return {sbIsQuiet, sbLastLoadSucceeded, suLastLoadedBankID, suBanksLoaded, suBanksFailed};
}

void SoundManager::SetBankBookkeeping(const SBankBookkeeping& bookkeeping)
{
    // Puts back the flags and counters alone. sapBanks is not touched, so the values must describe
    // the banks that are loaded at that moment.
    sbIsQuiet = bookkeeping.mbQuiet;
    sbLastLoadSucceeded = bookkeeping.mbLastLoadSucceeded;
    suLastLoadedBankID = bookkeeping.muLastLoadedBankID;
    suBanksLoaded = bookkeeping.muBanksLoaded;
    suBanksFailed = bookkeeping.muBanksFailed;
}

void* SoundManager::AllocateBankData(unsigned int size, Qorv::Memory::Token* token, unsigned int align)
{
    // Memory from here must be released with FreeBankData. That includes index tables given to
    // QueueVolatileBankLoad, which are freed that way after processing.
    return Qorv::Memory::Malloc(size, token, align);
}

void SoundManager::FreeBankData(void* data)
{
    Qorv::Memory::Free(data);
}

bool SoundManager::QueueVolatileBankLoad(const char* name, void* indexData, unsigned int indexSize, unsigned int slot)
{
    // The name may have at most 63 characters, which leaves room for the terminator in the 64-byte
    // field and lets strcpy below fit.
    if (!name || std::strlen(name) >= sizeof(SQueuedBank::macName) || slot >= kNumBankSlots)
        return false;
    for (SQueuedBank& record : saQueuedVolatileBanks)
    {
        if (record.mpIndexData)
            continue;
        std::strcpy(record.macName, name);
        // From here the record owns the buffer. When the method returns false it has taken
        // nothing, and the buffer stays with the caller.
        record.mpIndexData = indexData;
        record.muIndexSize = indexSize;
        record.muSlot = slot;
        return true;
    }
    return false;
}

void SoundManager::ProcessQueuedVolatileBankLoads()
{
    for (SQueuedBank& record : saQueuedVolatileBanks)
    {
        if (!record.mpIndexData)
            continue;
        // This is a reference to the slot itself, so setting it to null below empties the table
        // entry. The load goes into the bank already in that slot; an empty slot counts as a
        // failed load.
        Qorv::Sound::Bank*& bank = sapBanks[record.muSlot];
        if (!sbIsQuiet && bank && bank->Load(record.macName, record.mpIndexData, record.muIndexSize, 0, true))
        {
            ++suBanksLoaded;
        }
        else if (!sbIsQuiet)
        {
            ++suBanksFailed;
            Qorv::Sound::SoundMgr::BankFree(bank);
            bank = nullptr;
        }
        // Run for each record, so a failure of the first can turn the sound quiet. The second is
        // then not loaded, but its buffer is still freed.
        _updateQuiet();
        FreeBankData(record.mpIndexData);
        // Clearing the pointer makes the record free for the next QueueVolatileBankLoad and keeps
        // the buffer from being freed twice.
        record.mpIndexData = nullptr;
    }
}
