/*
 * Runs conversations one at a time. Groups queued by name are read from files into a name table; a
 * triggered conversation goes into a small queue, and Update starts the head once nothing is
 * active. From then on Update moves through the lines by time, sound end, script request or
 * button, depending on the advance type, while other sounds may be ducked. A conversation can end
 * during a call made on it, so the code looks at spActiveConversation again after such calls. Init
 * has to come before loading, which needs the table.
 */
#include "framework/media/ConversationManager.h"

#include "engine/core/asset/ConversationFileFormat.h"
#include "engine/core/containers/HashTable.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/io/FileSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Kernel.h"
#include "engine/core/system/Status.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/media/CConversation.h"
#include "framework/media/CConversationManagerParams.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/sound/CAudioStream.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

using ConversationTable = Qorv::HashTable<const char*, CConversation*, 32>;
using NameTable = Qorv::HashTable<const char*, int, 4>;
using ConversationEntries = Qorv::HashTableEntryAllocator<Qorv::HashTableEntry<const char*, CConversation*>>;
using NameEntries = Qorv::HashTableEntryAllocator<Qorv::HashTableEntry<const char*, int>>;

// The entry allocators are handed to the tables on creation, and both type name tables share one.
// They are therefore created before the tables and destroyed after them.
ConversationEntries* spConversationEntries = nullptr;
NameEntries* spNameEntries = nullptr;
ConversationTable* spConversationHash = nullptr;
NameTable* spConversationAdvTypeHash = nullptr;
NameTable* spConversationQueueTypeHash = nullptr;

// Gives null when memory runs out, so callers have to check. Blocks are aligned to at least 16
// bytes.
template <class T, class... Args>
T* create(Args... args)
{
    void* block = Qorv::Memory::Malloc(sizeof(T), &Qorv::Memory::DefaultToken, alignof(T) < 16 ? 16 : alignof(T));
    return block ? new (block) T(args...) : nullptr;
}

// Also clears the caller's pointer, so a second Shutdown finds nothing left to destroy.
template <class T>
void destroy(T*& object)
{
    if (!object)
        return;
    object->~T();
    Qorv::Memory::Free(object);
    object = nullptr;
}

const Qorv::Controls::Controller::SButton* systemPadButton(unsigned int button)
{
    Qorv::Controls::Controller* pad = GameState::GetSystemPad();
    return pad ? &pad->Button(static_cast<int>(button)) : nullptr;
}

// A line of 2.5 seconds gives 2500 ms with factor 1 and 12500 ms with factor 5.
uint32_t lineMilliseconds(const CConversation* conversation, float factor)
{
    return static_cast<uint32_t>(conversation->GetCurrentLineTime() * factor * 1000.0f);
}

} // namespace

char ConversationManager::sszConversationsPath[kPathSize] = {};
char ConversationManager::sszLanguage[4] = {};
CConversation* ConversationManager::spActiveConversation = nullptr;
// Index 0 starts next. Entries from suQueueCount on are leftovers and are not read.
CConversation* ConversationManager::spQueue[kQueueSize] = {};
unsigned int ConversationManager::suQueueCount = 0;
uint32_t ConversationManager::suFlags = 0;
// A script asked for the next line while the current line's sound was still playing.
bool ConversationManager::sbAdvanceLineCalled = false;
uint32_t ConversationManager::suWaitStart = 0x80000000u;
uint32_t ConversationManager::suWaitDuration = 0;
unsigned int ConversationManager::suSkipLineButton = ConversationManager::kNoButton;
unsigned int ConversationManager::suSkipConvButton = ConversationManager::kNoButton;
// Number of pauses not yet matched by a resume.
unsigned int ConversationManager::suPauseDepth = 0;
// Bit n is set while this manager holds sound category n ducked.
uint32_t ConversationManager::suSoundCategoryDucked = 0;
// Keeps the priority lock and unlock paired, so the level is locked at most once at a time.
bool ConversationManager::sbStreamPriorityLocked = false;
bool ConversationManager::sbSubtitlesEnabled = true;
const CConversationManagerParams* ConversationManager::spParams = nullptr;
// A slot whose first character is zero is free. Slots fill from the front.
char ConversationManager::saszLoadQueue[kLoadQueueSize][kGroupNameSize] = {};
// Object handles instead of pointers, so a destroyed conversation can be noticed; 0 marks a free
// slot.
uint32_t ConversationManager::sauFadeWaits[8] = {};
// When set, replaces the system pad as the source of button states.
ConversationManager::ButtonSource ConversationManager::spButtonSource = nullptr;
int ConversationManager::siPowerMode = 0;

void ConversationManager::Init(const char* conversationsPath, const char* language, unsigned int skipLineButton,
                               unsigned int skipConvButton)
{
    // Drops whatever an earlier Init created, so calling Init again does not leak the tables.
    Shutdown();
    std::snprintf(sszConversationsPath, sizeof sszConversationsPath, "%s", conversationsPath ? conversationsPath : "");
    std::snprintf(sszLanguage, sizeof sszLanguage, "%s", language ? language : "");
    suFlags = kFlagInitialised;
    spActiveConversation = nullptr;
    // Half the counter's range away from now, so the elapsed time comes out as 0x80000000 ms and
    // no wait appears to be running.
    suWaitStart = CGameTimer::suGameTimerLowerOrderMilliseconds + 0x80000000u;
    suWaitDuration = 0;
    spConversationEntries = create<ConversationEntries>(&Qorv::Memory::DefaultToken);
    spNameEntries = create<NameEntries>(&Qorv::Memory::DefaultToken);
    spConversationHash = create<ConversationTable>(spConversationEntries);
    spConversationAdvTypeHash = create<NameTable>(spNameEntries);
    spConversationQueueTypeHash = create<NameTable>(spNameEntries);
    suSkipLineButton = skipLineButton;
    suSkipConvButton = skipConvButton;
    suPauseDepth = 0;
    // The table may be null after a failed allocation; type lookups then answer -1.
    if (spConversationAdvTypeHash)
    {
        spConversationAdvTypeHash->Add("Button", kConversationAdvanceButton, false);
        spConversationAdvTypeHash->Add("Timed", kConversationAdvanceTimed, false);
        spConversationAdvTypeHash->Add("Script", kConversationAdvanceScript, false);
        spConversationAdvTypeHash->Add("Sound", kConversationAdvanceSound, false);
    }
    if (spConversationQueueTypeHash)
    {
        spConversationQueueTypeHash->Add("Interrupt", kConversationQueueInterrupt, false);
        spConversationQueueTypeHash->Add("Push_Front", kConversationQueuePushFront, false);
        spConversationQueueTypeHash->Add("Push_Back", kConversationQueuePushBack, false);
        spConversationQueueTypeHash->Add("Skip_If_Busy", kConversationQueueSkipIfBusy, false);
    }
    Qorv::Kernel::RegisterPowerModeChangeCallback(&ConversationManager::_powerModeChanged);
}

void ConversationManager::Shutdown()
{
    // Tables go before the allocators that hold their entries. The conversations themselves are
    // not destroyed here; Flush does that.
    destroy(spConversationHash);
    destroy(spConversationAdvTypeHash);
    destroy(spConversationQueueTypeHash);
    destroy(spConversationEntries);
    destroy(spNameEntries);
    suQueueCount = 0;
    spActiveConversation = nullptr;
    suFlags = 0;
    suSoundCategoryDucked = 0;
    sbStreamPriorityLocked = false;
    spParams = nullptr;
    std::memset(saszLoadQueue, 0, sizeof saszLoadQueue);
    std::memset(sauFadeWaits, 0, sizeof sauFadeWaits);
}

bool ConversationManager::QueueLoad(const char* groupName)
{
    if (!groupName || !groupName[0])
        return false;
    for (auto& slot : saszLoadQueue)
    {
        if (slot[0])
            continue;
        std::snprintf(slot, kGroupNameSize, "%s", groupName);
        return true;
    }
    Qorv::Log::Warning("ConversationManager", "load queue full, group %s dropped", groupName);
    return false;
}

void ConversationManager::PostLoadStream()
{
    for (auto& slot : saszLoadQueue)
    {
        // Slots fill from the front, so the first empty one ends the list. Loaded names stay in
        // place until Flush or Shutdown clears them.
        if (!slot[0])
            break;
        if (!_load(slot))
            Qorv::Log::Warning("ConversationManager", "conversation group %s not loaded", slot);
    }
}

void ConversationManager::PostInit()
{
    if (!spConversationHash)
        return;
    for (Qorv::HashTableIterator<ConversationTable> it(*spConversationHash); !it.IsDone(); it.Advance())
        it.GetValue()->PostInit();
}

bool ConversationManager::BuildPath(const char* groupName, char (&path)[kPathSize])
{
    // With path "conv", language "eng" and group "harbor" this gives "conv\eng\harbor" plus the
    // extension, before the separators are corrected for the platform. A path that does not fit is
    // reported as false, not opened cut short.
    const int length = std::snprintf(path, kPathSize, "%s\\%s\\%s%s", sszConversationsPath, sszLanguage,
                                     groupName ? groupName : "", Qorv::kConversationFileExtension);
    Qorv::FileIO::CorrectFileSeparators(path);
    return length >= 0 && static_cast<unsigned int>(length) < kPathSize;
}

bool ConversationManager::_load(const char* groupName)
{
    char path[kPathSize];
    if (!spConversationHash || !BuildPath(groupName, path))
        return false;
    Qorv::FileSerialData file(1024);
    Qorv::Status status;
    if (!file.Open(path, Qorv::FileSerialData::kRead, &status) || !status.Succeeded())
        return false;
    // Seeking to the end gives the file size, which bounds the counts and lengths read from the
    // file.
    file.Seek(Qorv::SerialData::kSeekEnd, 0, nullptr);
    const uint32_t size = file.GetPosition();
    file.Seek(Qorv::SerialData::kSeekStart, 0, nullptr);
    const bool loaded = _loadEntries(file, size, groupName);
    file.Close(nullptr);
    return loaded;
}

bool ConversationManager::_loadEntries(Qorv::SerialData& file, uint32_t size, const char* groupName)
{
    uint32_t count = 0;
    if (size < 4 || !file.ReadU32(count))
        return false;
    // Rejects a damaged count before any entry is read: 1000 conversations claimed in a file of
    // 104 bytes cannot fit in the 100 bytes after the count. Dividing the size instead of
    // multiplying the count avoids overflow.
    if (count > (size - 4) / Qorv::kConversationMinSize)
    {
        Qorv::Log::Error("ConversationManager", "%s.cnv claims %u conversations in %u bytes", groupName, count, size);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // A broken entry stops the group, because the start of the next one is unknown.
        // Conversations loaded before it stay listed.
        if (!_loadEntry(file, size, groupName))
            return false;
    }
    return true;
}

bool ConversationManager::_loadEntry(Qorv::SerialData& file, uint32_t size, const char* groupName)
{
    uint32_t length = 0;
    // The order of the tests matters: four bytes must remain before the length is read, and the
    // length is then compared with what remains after it.
    if (size - file.GetPosition() < 4 || !file.ReadU32(length) || length > size - file.GetPosition())
    {
        Qorv::Log::Error("ConversationManager", "%s.cnv: bad name length at %u", groupName, file.GetPosition());
        return false;
    }
    // The rest of a name longer than counts is read and dropped.
    char name[Qorv::kConversationNameLength + 1] = {};
    const uint32_t kept = length < Qorv::kConversationNameLength ? length : Qorv::kConversationNameLength;
    char skipped[64];
    bool read = file.ReadBytes(name, kept);
    // The unwanted rest must still be consumed, or the conversation's data would be read from the
    // middle of its name. With 150 characters left, the chunks are 64, 64 and 22.
    for (uint32_t left = length - kept; read && left > 0;)
    {
        const uint32_t chunk = left < sizeof skipped ? left : static_cast<uint32_t>(sizeof skipped);
        read = file.ReadBytes(skipped, chunk);
        left -= chunk;
    }
    if (!read)
        return false;

    CConversation* conversation = nullptr;
    bool created = false;
    CNamedObject* existing =
        CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
    if (existing)
    {
        // Null when the object is of another class, which the scratch branch below handles.
        conversation = static_cast<CConversation*>(existing->GetAs(&CConversation::s_ClassInfo));
    }
    else
    {
        conversation = new CConversation();
        if (!conversation)
            return false;
        conversation->SetName(name);
        // Registered under its name, so a later entry with the same name finds this object instead
        // of creating a second one.
        if (CObjectRegistry::spCurrentManager)
            CObjectRegistry::spCurrentManager->AddObject(conversation);
        created = true;
    }
    if (!conversation)
    {
        // Another kind of object holds the name: its lines are read into a scratch
        // conversation and dropped, so the entries after it stay in step.
        Qorv::Log::Warning("ConversationManager", "%s.cnv: %s is not a conversation", groupName, name);
        CConversation* scratch = new CConversation();
        const bool ok = scratch && scratch->Read(file, size - file.GetPosition());
        delete scratch;
        return ok;
    }
    if (!conversation->Read(file, size - file.GetPosition()) ||
        !spConversationHash->Add(conversation->GetName(), conversation, false))
    {
        Qorv::Log::Warning("ConversationManager", "%s.cnv: conversation %s not loaded", groupName, name);
        // An object that was there before this entry is left alone, even if its lines failed to
        // load.
        if (created)
            delete conversation;
        return false;
    }
    return true;
}

// The running conversation is killed and the queue emptied before any
// conversation is destroyed, so nothing touches a destroyed conversation.
void ConversationManager::Flush()
{
    suFlags &= kFlagInitialised;
    suPauseDepth = 0;
    suQueueCount = 0;
    if (CConversation* running = spActiveConversation)
    {
        running->Kill();
        spActiveConversation = nullptr;
    }
    // Cleared a second time in case the kill set flags through its callbacks.
    suFlags &= kFlagInitialised;
    if (spConversationHash)
    {
        // Conversations are collected first and removed afterwards, because removing one would
        // change the table under the iterator. With 150 to destroy, the passes take 64, 64 and 22,
        // and a fourth finds none. Those placed by the level are not destroyed here and merely
        // leave the table.
        CConversation* created[64];
        for (;;)
        {
            unsigned int n = 0;
            for (Qorv::HashTableIterator<ConversationTable> it(*spConversationHash); !it.IsDone() && n < 64;
                 it.Advance())
            {
                if (!it.GetValue()->IsPlacedByLevel())
                    created[n++] = it.GetValue();
            }
            if (n == 0)
                break;
            for (unsigned int i = 0; i < n; ++i)
            {
                // Removal needs the name, so it comes before the object is destroyed.
                spConversationHash->Remove(created[i]->GetName());
                CGameObject::DestroyObject(created[i]);
            }
        }
        spConversationHash->RemoveAll();
    }
    std::memset(saszLoadQueue, 0, sizeof saszLoadQueue);
    spParams = nullptr;
}

void ConversationManager::Forget(CConversation* conversation)
{
    if (!conversation)
        return;
    if (spActiveConversation == conversation)
    {
        // Resets the manager's state while the conversation still exists, since ending it still
        // calls SetPreload on it.
        ConversationEnded(conversation);
    }
    _removeFromQueue(conversation);
    RemoveFadeWait(conversation);
    // The entry is removed only if it leads to this very object; another conversation listed under
    // the same name keeps its place.
    CConversation* listed = nullptr;
    if (spConversationHash && spConversationHash->Find(conversation->GetName(), listed) && listed == conversation)
        spConversationHash->Remove(conversation->GetName());
}

bool ConversationManager::AddFadeWait(CConversation* conversation)
{
    // All slots are searched for the handle before one is taken. Otherwise a free slot ahead of
    // the existing entry would list the conversation twice.
    for (uint32_t& slot : sauFadeWaits)
    {
        if (slot == conversation->GetHandle())
            return true;
    }
    for (uint32_t& slot : sauFadeWaits)
    {
        // A handle that no longer leads to an object counts as free, so destroyed conversations do
        // not use up the slots.
        if (slot == 0 || !CGameObject::FromHandle(slot))
        {
            slot = conversation->GetHandle();
            return true;
        }
    }
    Qorv::Log::Warning("ConversationManager", "no fade slot left for %s", conversation->GetName());
    return false;
}

void ConversationManager::RemoveFadeWait(CConversation* conversation)
{
    for (uint32_t& slot : sauFadeWaits)
    {
        if (slot == conversation->GetHandle())
            slot = 0;
    }
}

void ConversationManager::_pollFadeWaits()
{
    // The array has a fixed size and each handle is copied, so a conversation may remove its own
    // wait during the walk.
    for (uint32_t slot : sauFadeWaits)
    {
        if (slot == 0)
            continue;
        CGameObject* object = CGameObject::FromHandle(slot);
        auto* conversation = object ? static_cast<CConversation*>(object->GetAs(&CConversation::s_ClassInfo)) : nullptr;
        if (conversation)
            conversation->UpdateFadeWait();
    }
}

void ConversationManager::_startWait(uint32_t durationMs)
{
    suWaitStart = CGameTimer::suGameTimerLowerOrderMilliseconds;
    suWaitDuration = durationMs;
}

bool ConversationManager::_waitOver()
{
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFF00 to
    // 0x00000100 is 0x200, or 512 ms.
    return CGameTimer::suGameTimerLowerOrderMilliseconds - suWaitStart >= suWaitDuration;
}

bool ConversationManager::_pressedThisFrame(unsigned int button)
{
    if (button == kNoButton)
        return false;
    const Qorv::Controls::Controller::SButton* record =
        spButtonSource ? spButtonSource(button) : systemPadButton(button);
    // True only in the frame the button goes down, so holding it does not skip line after line.
    return record && record->miValue != 0 && record->miPrevious == 0;
}

void ConversationManager::Update(float)
{
    _pollFadeWaits();
    // Line timing and ducking wait until the conversation has really started, so time spent
    // waiting for it does not count against its first line. Until then it gets its own update and
    // nothing else happens.
    if (suFlags & kFlagStartPending)
    {
        CConversation* pending = spActiveConversation;
        if (!pending)
        {
            // The conversation ended before it got going; the flag would otherwise outlive it.
            suFlags &= ~kFlagStartPending;
        }
        else if (pending->IsStarted() && !pending->IsPaused())
        {
            suFlags &= ~kFlagStartPending;
            InitConvByAdvanceType(pending);
            DuckSounds(pending);
        }
        else
        {
            pending->Update();
            return;
        }
    }
    if (spActiveConversation)
        _updateActive();
    // Tested after the active update, so a conversation that ended just now makes room for the
    // next in the same tick.
    if (!spActiveConversation)
        _startNextQueued();
}

void ConversationManager::_updateActive()
{
    CConversation* conversation = spActiveConversation;
    conversation->Update();
    // Its own update may have ended or paused it, and then no line may be advanced.
    if (spActiveConversation != conversation || !conversation->IsStarted() || conversation->IsPaused())
        return;
    switch (conversation->GetAdvanceType())
    {
        case kConversationAdvanceScript:
            // A script advance waits for both the request and the end of the line's sound. Both
            // marks are used up here, so the next line needs its own.
            if ((suFlags & kFlagSoundEnded) && sbAdvanceLineCalled)
            {
                suFlags &= ~kFlagSoundEnded;
                sbAdvanceLineCalled = false;
                conversation->SkipLine();
            }
            break;
        case kConversationAdvanceTimed:
            if (_waitOver())
            {
                conversation->SkipLine();
                // The skip may have ended the conversation on its last line; a wait is started
                // only if one is still active.
                if (spActiveConversation)
                    _startWait(lineMilliseconds(spActiveConversation, 1.0f));
            }
            break;
        case kConversationAdvanceSound:
            // The timer is a fallback for a sound end that never arrives: a 3 second line moves on
            // after 15 seconds at the latest.
            if ((suFlags & kFlagSoundEnded) || _waitOver())
            {
                conversation->SkipLine();
                // Cleared after the skip, so a sound end reported while the old line is cut off
                // does not advance the new one.
                suFlags &= ~kFlagSoundEnded;
                if (spActiveConversation)
                    _startWait(lineMilliseconds(spActiveConversation, 5.0f));
            }
            break;
        default:
            break;
    }
    if (spActiveConversation == conversation)
        _checkButtons(conversation);
}

void ConversationManager::_checkButtons(CConversation* conversation)
{
    if (conversation->AllowsLineSkip() && _pressedThisFrame(suSkipLineButton))
        conversation->SkipLine();
    // Read anew because skipping the last line may have ended the conversation.
    if (spActiveConversation && spActiveConversation->AllowsConvSkip() && _pressedThisFrame(suSkipConvButton))
        KillConversation();
}

void ConversationManager::_startNextQueued()
{
    while (suQueueCount > 0)
    {
        CConversation* next = _popHead();
        // It may have been queued twice and have run since, so the single-use test is repeated
        // here and the loop goes on to the next entry.
        if (next->IsSingleUse() && next->IsTriggered())
            continue;
        InitConv(next);
        return;
    }
}

// Writes one entry past the current count, so the caller must have checked QueueHasRoom. Copying
// from the back keeps entries from being overwritten before they have moved.
void ConversationManager::_pushHead(CConversation* conversation)
{
    for (unsigned int i = suQueueCount; i > 0; --i)
        spQueue[i] = spQueue[i - 1];
    spQueue[0] = conversation;
    ++suQueueCount;
}

// The queue must not be empty: the unsigned count would wrap. Both callers test it first.
CConversation* ConversationManager::_popHead()
{
    CConversation* head = spQueue[0];
    for (unsigned int i = 1; i < suQueueCount; ++i)
        spQueue[i - 1] = spQueue[i];
    --suQueueCount;
    return head;
}

void ConversationManager::_removeFromQueue(CConversation* conversation)
{
    // Closes the gaps in place and drops repeats too: removing A from A, B, A, C leaves B, C.
    unsigned int kept = 0;
    for (unsigned int i = 0; i < suQueueCount; ++i)
    {
        if (spQueue[i] != conversation)
            spQueue[kept++] = spQueue[i];
    }
    suQueueCount = kept;
}

bool ConversationManager::TriggerConversation(CConversation* conversation)
{
    if (!conversation || (conversation->IsSingleUse() && conversation->IsTriggered()))
        return false;
    sbAdvanceLineCalled = false;
    // Nothing starts here. The conversation is only queued, and Update starts it when its turn
    // comes.
    return HandleQueueType(conversation, static_cast<EConversationQueueType>(conversation->GetQueueType()));
}

// A full queue reports false: the conversation was not queued.
bool ConversationManager::HandleQueueType(CConversation* conversation, EConversationQueueType queue)
{
    switch (queue)
    {
        case kConversationQueueInterrupt:
            if (spActiveConversation)
            {
                spActiveConversation->Kill();
                // With nothing active and the new conversation at the head, the next Update starts
                // it. Conversations already waiting keep their order behind it.
                spActiveConversation = nullptr;
            }
            break;
        case kConversationQueuePushFront:
        case kConversationQueuePushBack:
            break;
        case kConversationQueueSkipIfBusy:
            // Waiting conversations count as busy too, not just a running one.
            if (spActiveConversation || suQueueCount > 0)
                return false;
            break;
        default:
            return false;
    }
    if (!QueueHasRoom())
    {
        Qorv::Log::Warning("ConversationManager", "queue full, %s dropped", conversation->GetName());
        return false;
    }
    _pushHead(conversation);
    return true;
}

bool ConversationManager::TriggerConversation(const char* name, CTextWindow* subtitleWindow,
                                              EConversationAdvanceType advance, EConversationQueueType queue,
                                              float duckRatio, const char* completionScript)
{
    CConversation* conversation = GetConversationByName(name);
    if (!conversation)
        return false;
    conversation->SetSubtitleWindow(subtitleWindow);
    conversation->SetCompletionCallback(completionScript);
    conversation->SetAdvanceType(advance);
    conversation->SetQueueType(queue);
    conversation->SetDucking(true, duckRatio);
    // Skipping and suspending both follow the button advance type; the other types switch them
    // off, overwriting what the conversation had before.
    const bool button = advance == kConversationAdvanceButton;
    conversation->SetSkipping(button, button);
    conversation->SetSuspend(button);
    // A used-up conversation counts as handled, leaving false for an unknown name or a refusal by
    // the queue.
    if (conversation->IsSingleUse() && conversation->IsTriggered())
        return true;
    return TriggerConversation(conversation);
}

bool ConversationManager::PreloadConversation(CConversation* conversation)
{
    if (!conversation)
        return false;
    // The flag makes InitConv preload instead of trigger, and it is cleared when the conversation
    // ends.
    conversation->SetPreload(true);
    return TriggerConversation(conversation);
}

void ConversationManager::InitConv(CConversation* conversation)
{
    // Set before the start, so a conversation that ends during Trigger is recognised as the
    // running one.
    spActiveConversation = conversation;
    if (conversation->IsPreload())
        conversation->Preload();
    else
        conversation->Trigger();
    // It ended at once or another took its place; locking the priority or marking a pending start
    // now would leave state that belongs to no one.
    if (spActiveConversation != conversation)
        return;
    CAudioStream* stream = conversation->GetLineStreamArch(0);
    if (stream && !sbStreamPriorityLocked)
    {
        SoundManager::LockStreamPriorityLevel(stream->muPriority);
        sbStreamPriorityLocked = true;
    }
    // Update finishes the start once the conversation reports that it is running.
    suFlags |= kFlagStartPending;
}

void ConversationManager::InitConvByAdvanceType(CConversation* conversation)
{
    switch (conversation->GetAdvanceType())
    {
        case kConversationAdvanceTimed:
            _startWait(lineMilliseconds(conversation, 1.0f));
            break;
        case kConversationAdvanceSound:
            // An end left over from earlier sound would skip the first line at once.
            suFlags &= ~kFlagSoundEnded;
            _startWait(lineMilliseconds(conversation, 5.0f));
            break;
        default:
            break;
    }
}

void ConversationManager::DuckSounds(CConversation* conversation)
{
    if (!conversation->IsDucking())
        return;
    for (unsigned int category = 0; category < kCategoryCount; ++category)
    {
        float ratio = conversation->GetDuckRatio(category);
        // A negative ratio means none was set for this category: the level's parameters decide, or
        // 1.0 without them.
        if (ratio < 0.0f)
            ratio = spParams ? spParams->GetRatio(category) : 1.0f;
        // The bit is set only where the sound manager accepted the ducking, so the undo touches no
        // other category. Categories 0 and 2 give the mask 0x5.
        if (SoundManager::DuckVolumeScale(static_cast<SoundManager::ESoundCategory>(category), ratio))
            suSoundCategoryDucked |= 1u << category;
    }
}

// Every category this manager ducked is restored, even if the conversation's
// ducking switch changed while it ran.
void ConversationManager::UnduckSounds(CConversation*)
{
    for (unsigned int category = 0; category < kCategoryCount; ++category)
    {
        if (suSoundCategoryDucked & (1u << category))
            SoundManager::UnduckVolumeScale(static_cast<SoundManager::ESoundCategory>(category));
    }
    suSoundCategoryDucked = 0;
}

// Only the running conversation's end touches the manager's state: a
// conversation killed while another runs must not end that one's timing or ducking.
void ConversationManager::ConversationEnded(CConversation* conversation)
{
    // A null argument passes this test and ends whatever is running.
    if (conversation && spActiveConversation && conversation != spActiveConversation)
        return;
    if (spActiveConversation)
        spActiveConversation->SetPreload(false);
    UnduckSounds(conversation);
    spActiveConversation = nullptr;
    suFlags &= ~(kFlagStartPending | kFlagSoundEnded);
    if (sbStreamPriorityLocked)
    {
        SoundManager::UnlockStreamPriorityLevel();
        sbStreamPriorityLocked = false;
    }
}

void ConversationManager::SoundEndedCallback(CConversation* conversation)
{
    // Just leaves a mark, and the next Update acts on it. Ends reported by other conversations are
    // ignored.
    if (conversation && conversation == spActiveConversation)
        suFlags |= kFlagSoundEnded;
}

void ConversationManager::AdvanceConversation(const char* name, bool force)
{
    CConversation* conversation = spActiveConversation;
    if (!conversation || !name || std::strcmp(conversation->GetName(), name) != 0)
        return;
    // Without force, a script cannot cut off a line that is still sounding: the request is
    // remembered and _updateActive carries it out at the sound's end. In the other cases the line
    // is skipped right away.
    if (conversation->GetAdvanceType() == kConversationAdvanceScript && !force && conversation->HasSound() &&
        !(suFlags & kFlagSoundEnded))
    {
        sbAdvanceLineCalled = true;
        return;
    }
    suFlags &= ~kFlagSoundEnded;
    conversation->SkipLine();
    // The new line needs its own wait, or the remainder of the old one would cut it short.
    if (spActiveConversation && spActiveConversation->GetAdvanceType() == kConversationAdvanceTimed)
        _startWait(lineMilliseconds(spActiveConversation, 1.0f));
}

void ConversationManager::KillConversation()
{
    if (CConversation* running = spActiveConversation)
    {
        running->Kill();
        spActiveConversation = nullptr;
        suFlags &= ~kFlagStartPending;
        return;
    }
    // With nothing running, the call cancels the next conversation in line instead.
    if (suQueueCount > 0)
        _popHead();
}

void ConversationManager::AbortConversation()
{
    if (spActiveConversation)
        spActiveConversation->Abort();
}

void ConversationManager::ClearConversationQueue()
{
    // The running conversation is not affected; resetting the count is enough, as entries beyond
    // it are not read.
    suQueueCount = 0;
}

CConversation* ConversationManager::GetConversationByName(const char* name)
{
    CConversation* conversation = nullptr;
    if (!name || !spConversationHash || !spConversationHash->Find(name, conversation))
        return nullptr;
    return conversation;
}

int ConversationManager::GetAdvanceType(const char* name)
{
    int value = -1;
    if (!name || !spConversationAdvTypeHash || !spConversationAdvTypeHash->Find(name, value))
        return -1;
    return value;
}

int ConversationManager::GetQueueType(const char* name)
{
    int value = -1;
    if (!name || !spConversationQueueTypeHash || !spConversationQueueTypeHash->Find(name, value))
        return -1;
    return value;
}

void ConversationManager::AttachConversationTo(const char* name, CLocatable* target)
{
    if (CConversation* conversation = GetConversationByName(name))
        conversation->AttachTo(target);
}

void ConversationManager::SetConversationLocation(const char* name, const Qorv::Vector3& position)
{
    if (CConversation* conversation = GetConversationByName(name))
        conversation->SetLocation(position);
}

void ConversationManager::SetParams(const CConversationManagerParams* params)
{
    // The first parameters set win until Flush or Shutdown clears them.
    if (!spParams)
        spParams = params;
}

void ConversationManager::PauseConversation()
{
    // Pauses nest: after two pauses, one resume leaves the depth at 1 and the conversation stays
    // paused. The depth rises even when nothing is running.
    ++suPauseDepth;
    CConversation* running = spActiveConversation;
    if (running && running->IsStarted() && !running->IsPaused())
        running->Pause();
}

void ConversationManager::ResumeConversation()
{
    // A resume without a pause is ignored; the unsigned depth would otherwise wrap.
    if (suPauseDepth == 0)
        return;
    if (--suPauseDepth == 0 && spActiveConversation)
        spActiveConversation->Resume();
}

// Leaving mode 0 for 1 pauses; returning from 2 to 0 resumes.
void ConversationManager::_powerModeChanged(int newMode)
{
    // The callback passes just the new mode, so the old one is kept here. The sequence 0, 1, 2, 0
    // gives one pause and one resume, which keeps the depth balanced.
    const int oldMode = siPowerMode;
    siPowerMode = newMode;
    if (oldMode == 0 && newMode == 1)
        PauseConversation();
    else if (oldMode == 2 && newMode == 0)
        ResumeConversation();
}
