#pragma once
// The game's single entry to sound: starts the engine, owns its six
// categories and their volumes (shell settings, ducking, peaks, pauses), the
// two listeners, the eight bank slots, the sounds it plays fire-and-forget and
// the DSP effect stack.
//
// Quiet mode: with the ini's "disablesound", or once every bank load so far
// has failed and none is loaded, nearly every operation does nothing and
// creation gives null. The shell variables exist either way.
//
// The stream scheduler lives in SoundManagerStreams.cpp.
#include "engine/core/memory/Memory.h"

#include <cstdint>

class CAudioStream;
class CDSPEffectParams;
class CListener;
class CLocatable;
class CSound;
class CSoundArchetype;
namespace Qorv {
struct Vector3;
namespace Sound {
class Bank;
class Category;
struct InitStruct;
} // namespace Sound
} // namespace Qorv

// The ini's "disablesound": sound is off for the run (read by SoundManager::Init).
extern bool g_bForcedQuiet;

class SoundManager
{
public:
    enum ESoundCategory : int
    {
        kCategoryGUI = 0,
        kCategory3D = 1,
        kCategoryMusic = 2,
        kCategoryVoice = 3,
        kCategorySFX = 4,
        kCategoryConversation = 5,
        kCategoryCount = 6
    };

    // Override bits read when a sound is initialised.
    enum : uint32_t
    {
        kOverrideForcePanning = 0x2, // panning stays on, whatever the archetype or kOverrideNoPanning say
        kOverrideNoPanning = 0x4,    // sounds made now play unpanned
    };

    static constexpr unsigned int kNumBankSlots = 8;
    static constexpr unsigned int kNumListeners = 2;
    static constexpr unsigned int kNoBank = 0xFFFFFFFF;

    // Life cycle.
    static void Init(unsigned int soundPoolSize);
    static void SetDiscMode(bool discMode) { sbDiscMode = discMode; } // read by Init
    // The engine's pool sizes Init starts it with (the disc-mode flag aside).
    static Qorv::Sound::InitStruct GetEngineRecord();
    static void SetForcedQuiet(bool quiet) { g_bForcedQuiet = quiet; }
    static void Reset(bool full);
    static void Update(float dt);
    static void PerTickUpdate(float dt);
    static bool IsQuiet() { return sbIsQuiet; }
    static bool IsInitialized() { return sbInitialized; }
    static bool IsResetting() { return sbIsResetting; }
    static bool InCriticalRegion() { return sbCriticalRegion; }

    // Sounds. The fire-and-forget forms play a new sound and forget it: it
    // ends by itself. Nothing in quiet mode or when no sound can be made.
    static void PlayFireAndForget(CSoundArchetype* archetype);
    static void PlayFireAndForget(CSoundArchetype* archetype, const Qorv::Vector3& position, float volumeScale);
    static void PlayFireAndForget(CSoundArchetype* archetype, CLocatable* target, float volumeScale);
    // A sound not yet started that the caller owns and returns with DestroySound;
    // null in quiet mode, without an archetype or when none can be made.
    static CSound* CreatePersistent(CSoundArchetype* archetype);
    static CSound* CreateSound(CSoundArchetype* archetype);
    static void DestroySound(CSound* sound); // null is ignored
    // Keeps the sound at the locatable (with its orientation) through a motion controller.
    static void AttachSound(CSound* sound, CLocatable* target);
    static void AssertFireAndForget(const CSoundArchetype*) {}
    static void AssertPersistentOrLooping(const CSoundArchetype*) {}
    // The fire-and-forget sounds still alive, oldest first.
    static unsigned int GetFireAndForgetCount() { return suFireAndForgetCount; }
    static const CSound* GetFireAndForget(unsigned int index); // null beyond the count
    // Fire-and-forget sounds live in a fixed pool, one slot per engine SFX
    // event, so playing one allocates nothing; should it run dry the sound is
    // allocated on its own.
    static constexpr unsigned int kFireAndForgetPoolSize = 150;
    static unsigned int GetFireAndForgetPoolFree();

    static void EnableOverride(uint32_t bits) { suOverrideFlags |= bits; }
    static void DisableOverride(uint32_t bits) { suOverrideFlags &= ~bits; }
    static bool IsOverrideEnabled(uint32_t bits) { return (suOverrideFlags & bits) == bits; }

    // Categories and volumes.
    static void PauseAllSound();
    static void ResumeAllSound();
    static void PauseSoundCategory(ESoundCategory category);
    static void ResumeSoundCategory(ESoundCategory category);
    // False, changing nothing, in quiet mode, for a category that is out of
    // range or already ducked (ducking does not nest), or for a scale of 1.
    static bool DuckVolumeScale(ESoundCategory category, float scale);
    static void UnduckVolumeScale(ESoundCategory category);
    static bool IsDucked(ESoundCategory category);
    static float GetDuckScale(ESoundCategory category); // 1 when not ducked
    static void SetMasterVolume(float volume);
    static void SetPeakVolume(ESoundCategory category, float volume);
    static void SetPeakMovieVolume(float volume);
    static Qorv::Sound::Category* GetCategory(ESoundCategory category); // null in quiet mode
    static unsigned int GetPauseCount(ESoundCategory category);
    // Shell variable callbacks ("volume_music", "volume_sfx", "volume_speech", "volume_movie").
    static void VolumeMusicChangedViaShell(void*);
    static void VolumeSFXChangedViaShell(void*);
    static void VolumeSpeechChangedViaShell(void*);
    static void VolumeMovieChangedViaShell(void*);

    // Listeners 0 and 1; all but GetNumListeners do nothing in quiet mode.
    static CListener* GetListener(uint8_t index); // null in quiet mode or out of range
    static unsigned int GetNumListeners() { return kNumListeners; }
    static void UpdateListenerPos(uint8_t index, const Qorv::Vector3& position);
    static void TeleportListener(uint8_t index, const Qorv::Vector3& position, const Qorv::Vector3& velocity);
    static void UpdateListenerForward(uint8_t index, const Qorv::Vector3& forward);
    static void ActivateListener(uint8_t index);
    static void CreateListenerBody(uint8_t index, float radius, unsigned int collisionLayer);
    static void EnableListenerBody(uint8_t index);
    static void DisableListenerBody(uint8_t index);
    // The body's maker may end it before the level flush does.
    static void DestroyListenerBody(uint8_t index);

    // Banks. LoadBank takes the first free slot and returns it, -1 on failure
    // (no slot free, or the engine refused the bank), 0 in quiet mode.
    static int LoadBank(const char* path, void* indexData, int indexSize, bool flag);
    static void UnloadBank(unsigned int slot);
    static Qorv::Sound::Bank* GetBankPointer(unsigned int slot); // null in quiet mode or for a free slot
    static int GetLastBankIndex() { return static_cast<int>(suLastLoadedBankID); }
    // Whether the latest LoadBank loaded its bank.
    static bool LastBankLoadSucceeded() { return sbLastLoadSucceeded; }
    static void* AllocateBankData(unsigned int size, Qorv::Memory::Token* token, unsigned int align);
    static void FreeBankData(void* data);
    // Loads the queued volatile banks into their slots (after every level load).
    // Nothing queues them yet but QueueVolatileBankLoad; false when both records are taken.
    static void ProcessQueuedVolatileBankLoads();
    static bool QueueVolatileBankLoad(const char* name, void* indexData, unsigned int indexSize, unsigned int slot);
    static unsigned int GetBanksLoaded() { return suBanksLoaded; }
    static unsigned int GetBanksFailed() { return suBanksFailed; }
    // The bank bookkeeping and the quiet mode it drives, for readers that feed
    // bank records and then put things back as they were (tests, fuzzing).
    struct SBankBookkeeping
    {
        bool mbQuiet;
        bool mbLastLoadSucceeded;
        uint32_t muLastLoadedBankID;
        unsigned int muBanksLoaded;
        unsigned int muBanksFailed;
    };
    static SBankBookkeeping GetBankBookkeeping();
    static void SetBankBookkeeping(const SBankBookkeeping& bookkeeping);

    // DSP effects: at most one is in force; one switched on over another
    // remembers it on a stack of two (a third is forgotten). A tuple is a
    // setting and its owner, and matches only when both are equal. Switching
    // off the tuple in force returns to the top of the stack; switching off
    // with no setting switches everything off.
    struct SDeviceEffect
    {
        float mfMix = 0.0f;
        uint32_t muType = 0;
        float mfControl1 = 0.0f;    // delay
        float mfControl2 = 0.0f;    // feedback
        float mfFadeTime = 0.0f;    // s
        unsigned int muChanges = 0; // times the device was told
    };
    static void TurnOnDSPEffect(const CDSPEffectParams* params, void* owner);
    static void TurnOffDSPEffect(const CDSPEffectParams* params, void* owner);
    // Drops every tuple of the setting (it is being destroyed); when it is in
    // force, the device is switched off as by TurnOffDSPEffect(null, null).
    static void ForgetDSPEffect(const CDSPEffectParams* params);
    static const CDSPEffectParams* GetDSPEffectInForce(); // null when none
    static unsigned int GetDSPEffectStackDepth();
    static const SDeviceEffect& GetDeviceEffect();

    // Stream scheduling. Enabled streams are candidates; each update picks per
    // category the best audible one, queues it (its data loads), plays it when
    // ready and retires it when it ends. Adding, queuing and playing do nothing
    // in quiet mode; the priority lock works either way.
    static constexpr int kNoStreamPriority = -1;
    static constexpr unsigned int kNumStreamSlots = 3;
    struct SStreamRetryTuple
    {
        CAudioStream* mpStream;
        int miRetry; // -1 loading or playing; counts down while a failed preload is retried
    };
    struct SStreamArray
    {
        SStreamRetryTuple maTuples[kNumStreamSlots];
        unsigned int muCount = 0;
    };
    static void AddStream(CAudioStream* stream);
    static void RemoveStream(CAudioStream* stream);
    // For a candidate only: queued (false when it cannot be, and for others).
    static bool PreloadStream(CAudioStream* stream);
    // Plays a queued stream whose data is ready; false while it is not (callers retry).
    static bool StartStream(CAudioStream* stream);
    static void PlayStream(CAudioStream* stream);
    static bool QueueStream(CAudioStream* stream);
    static void StopStream(CAudioStream* stream);
    static void KillCurrentStream(ESoundCategory category);
    static void RemoveAllStreams();
    // Counted: the floor returns to kNoStreamPriority when the last lock goes.
    static void LockStreamPriorityLevel(unsigned int level);
    static void UnlockStreamPriorityLevel();
    static int GetLockedStreamPriority() { return siStreamPriorityLockLevel; }
    static int GetCurrentStreamPriority(ESoundCategory category);
    static int FindStreamIndexByType(const SStreamArray& array, ESoundCategory category);
    static int FindLowestPriorityStream(const SStreamArray& array);
    static void RemoveStreamFromArray(SStreamArray& array, int index, bool noReadd);
    static void StreamUpdate(float dt);
    static bool _sortStreamsArray(const CAudioStream* a, const CAudioStream* b);
    // For inspection.
    static const SStreamArray& GetQueuingStreams() { return saQueuingStreams; }
    static const SStreamArray& GetPlayingStreams() { return saPlayingStreams; }
    static bool IsStreamCandidate(const CAudioStream* stream);

    // Where the movie volume goes (the video player installs itself); null: nowhere.
    using MovieVolumeSink = void (*)(float volume);
    static void SetMovieVolumeSink(MovieVolumeSink sink) { spMovieVolumeSink = sink; }

private:
    friend class CSound;
    static constexpr unsigned int kMaxFireAndForget = 150; // one per SFX event

    static void _recomputeCategory(int category);
    static void _applyMovieVolume();
    static void _allocateCategories();
    static void _freeCategories();
    static void _updateQuiet();
    static void _addFireAndForget(CSound* sound);
    static void _removeFireAndForget(CSound* sound);
    static void _playForgotten(CSound* sound);
    static CSound* _createSound(CSoundArchetype* archetype, bool fireAndForget);
    static CSound* _makeFireAndForget(CSoundArchetype* archetype);
    static void _updateQueuingStreams();
    static void _manageStreamList();
    static void _managePlayingStreams();
    static bool _isStreamAudible(const CAudioStream* stream);

    static bool sbInitialized;
    static bool sbIsQuiet;
    static bool sbDiscMode;
    static bool sbIsResetting;
    static bool sbCriticalRegion;
    static bool sbLastLoadSucceeded;
    static uint32_t suOverrideFlags;
    static Qorv::Sound::Category* sapCategories[kCategoryCount];
    static float safDuckingScale[kCategoryCount];
    static bool sabCategoryDucked[kCategoryCount];
    static float safPeakVolume[kCategoryCount];
    static unsigned int sauPauseCounts[kCategoryCount];
    static float sfMasterVolume;
    static float sfPeakMovieVolume;
    static MovieVolumeSink spMovieVolumeSink;
    static CListener* sapListeners[kNumListeners];
    static Qorv::Sound::Bank* sapBanks[kNumBankSlots];
    static uint32_t suLastLoadedBankID;
    static unsigned int suBanksLoaded;
    static unsigned int suBanksFailed;
    static CSound* sapFireAndForget[kMaxFireAndForget];
    static unsigned int suFireAndForgetCount;
    static SStreamArray saQueuingStreams;
    static SStreamArray saPlayingStreams;
    static int siStreamPriorityLockLevel;
    static uint32_t suStreamPriorityLockCounter;
};
