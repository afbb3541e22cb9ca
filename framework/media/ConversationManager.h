#pragma once
// Conversations of the running level: loaded per language from ".cnv" files
// under "<folder>/<language>/", at most one running, up to 10 waiting in a
// queue taken from its head (so the most recently queued runs next). Lines
// advance by button, by time, by script or when their sound ends; times are
// simulated milliseconds (CGameTimer), so a paused simulation holds them.
// While a conversation runs the other sound categories may be ducked.
//
// Game start-up calls Init; a level load calls PostLoadStream after its stream
// is read and PostInit at its end; the level flush calls Flush; the running
// level calls Update once per frame. Main thread only.
#include "engine/input/Controller.h"

#include <cstdint>

class CConversation;
class CConversationManagerParams;
class CLocatable;
class CTextWindow;

namespace Qorv {
class SerialData;
struct Vector3;
} // namespace Qorv

enum EConversationAdvanceType : int
{
    kConversationAdvanceButton = 0,
    kConversationAdvanceTimed = 1,
    kConversationAdvanceScript = 2,
    kConversationAdvanceSound = 3,
};

enum EConversationQueueType : int
{
    kConversationQueueInterrupt = 0,
    kConversationQueuePushFront = 1,
    kConversationQueuePushBack = 2, // queued at the head as Push_Front; level scripts rely on it
    kConversationQueueSkipIfBusy = 3,
};

class ConversationManager
{
public:
    static constexpr unsigned int kQueueSize = 10;
    static constexpr unsigned int kLoadQueueSize = 32;
    static constexpr unsigned int kGroupNameSize = 32;
    static constexpr unsigned int kPathSize = 256;
    static constexpr unsigned int kCategoryCount = 5; // ducked categories 0-4
    static constexpr unsigned int kNoButton = 0xFFFFFFFFu;

    enum : uint32_t
    {
        kFlagStartPending = 0x1,
        kFlagSoundEnded = 0x2,
        kFlagInitialised = 0x80000000u,
    };

    static void Init(const char* conversationsPath, const char* language, unsigned int skipLineButton,
                     unsigned int skipConvButton);
    // Frees the tables (tests and shutdown); Init may follow again.
    static void Shutdown();

    // False when the name is empty or all 32 slots are taken.
    static bool QueueLoad(const char* groupName);
    static void PostLoadStream();
    static void PostInit();
    static void Flush();
    static void Update(float dt);

    // False when the conversation was not queued (busy for Skip_If_Busy, queue full,
    // unknown queue type) or, for the named form, when no conversation has the name.
    static bool TriggerConversation(CConversation* conversation);
    static bool TriggerConversation(const char* name, CTextWindow* subtitleWindow, EConversationAdvanceType advance,
                                    EConversationQueueType queue, float duckRatio, const char* completionScript);
    static bool PreloadConversation(CConversation* conversation);
    static void AdvanceConversation(const char* name, bool force);
    static void KillConversation();
    static void AbortConversation();
    static void ClearConversationQueue();
    static CConversation* GetCurrentConversation() { return spActiveConversation; }
    static CConversation* GetConversationByName(const char* name);
    static int GetAdvanceType(const char* name); // -1 when unknown
    static int GetQueueType(const char* name);   // -1 when unknown
    static void AttachConversationTo(const char* name, CLocatable* target);
    static void SetConversationLocation(const char* name, const Qorv::Vector3& position);
    static void EnableSubtitles(bool enable) { sbSubtitlesEnabled = enable; }
    static bool SubtitlesAreEnabled() { return sbSubtitlesEnabled; }
    // Taken only while the active parameters are the defaults: the first object of a level wins.
    static void SetParams(const CConversationManagerParams* params);
    static const CConversationManagerParams* GetParams() { return spParams; }
    // A parameters object going away stops being the active one.
    static void ForgetParams(const CConversationManagerParams* params)
    {
        if (spParams == params)
            spParams = nullptr;
    }
    static void PauseConversation();
    static void ResumeConversation();

    // Called by conversations.
    static void ConversationEnded(CConversation* conversation);
    static void SoundEndedCallback(CConversation* conversation);
    static void InitConv(CConversation* conversation);
    static void InitConvByAdvanceType(CConversation* conversation);
    static void DuckSounds(CConversation* conversation);
    static void UnduckSounds(CConversation* conversation);
    static bool HandleQueueType(CConversation* conversation, EConversationQueueType queue);
    static bool QueueHasRoom() { return suQueueCount < kQueueSize; }
    // Conversations waiting on a timed fade step (at most 8); Update polls them.
    // False when all slots are taken: the caller goes on without waiting.
    static bool AddFadeWait(CConversation* conversation);
    static void RemoveFadeWait(CConversation* conversation);
    // A conversation going away: dropped from the queue, the table and the running slot.
    static void Forget(CConversation* conversation);
    // Where Update reads the two skip buttons; null restores the system pad.
    using ButtonSource = const Qorv::Controls::Controller::SButton* (*)(unsigned int button);
    static void SetButtonSource(ButtonSource source) { spButtonSource = source; }

    static unsigned int GetQueueCount() { return suQueueCount; }
    static uint32_t GetFlags() { return suFlags; }
    static uint32_t GetDuckedCategories() { return suSoundCategoryDucked; }
    // The folder, language and group joined with "\" then corrected; false when cut.
    static bool BuildPath(const char* groupName, char (&path)[kPathSize]);

private:
    static bool _load(const char* groupName);
    static void _startWait(uint32_t durationMs);
    static bool _waitOver();
    static void _updateActive();
    static void _checkButtons(CConversation* conversation);
    static void _startNextQueued();
    static void _pushHead(CConversation* conversation);
    static CConversation* _popHead();
    static void _removeFromQueue(CConversation* conversation);
    static void _powerModeChanged(int newMode);
    static void _pollFadeWaits();
    static bool _pressedThisFrame(unsigned int button);
    static bool _loadEntries(Qorv::SerialData& file, uint32_t size, const char* groupName);
    static bool _loadEntry(Qorv::SerialData& file, uint32_t size, const char* groupName);

    static char sszConversationsPath[kPathSize];
    static char sszLanguage[4];
    static CConversation* spActiveConversation;
    static CConversation* spQueue[kQueueSize]; // [0] is the head
    static unsigned int suQueueCount;
    static uint32_t suFlags;
    static bool sbAdvanceLineCalled;
    static uint32_t suWaitStart;
    static uint32_t suWaitDuration;
    static unsigned int suSkipLineButton;
    static unsigned int suSkipConvButton;
    static unsigned int suPauseDepth;
    static uint32_t suSoundCategoryDucked;
    static bool sbStreamPriorityLocked;
    static bool sbSubtitlesEnabled;
    static const CConversationManagerParams* spParams;
    static char saszLoadQueue[kLoadQueueSize][kGroupNameSize];
    static uint32_t sauFadeWaits[8]; // handles of waiting conversations, 0 for a free slot
    static ButtonSource spButtonSource;
    static int siPowerMode;
};
