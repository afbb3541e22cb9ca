/*
 * Runs the save, load, new-game and autosave flows in two steps: a start function checks the
 * storage and prepares the shared buffer, and a completion runs when the storage is done.
 * startFlow records the completion, onStorageFinished clears and calls it, and _afterRefusal calls
 * it as a failure when the storage will not. The buffer, slot and flags are static and shared by
 * the flows, so a flow starts only while the storage is idle. Autosave changes that arrive while
 * the game is busy wait in siQueuedAction until Update can carry them out.
 */
#include "framework/main/CSaveData.h"

#include "engine/core/io/SaveDataManager.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/MessageDialog.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/core/text/UString.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/Game.h"
#include "framework/media/VideoManager.h"
#include "framework/state/GameState.h"
#include "platform/Log.h"

#include <climits>
#include <cstdio>

namespace {

using Qorv::SaveDataManager;

const char* const kAutosaveDisabledText = "Autosave Disabled (NOT LOCALIZED)";
const char* const kEnableAutosaveText = "Enable Autosave? (NOT LOCALIZED)";
constexpr uint32_t kBufferAlignment = 32;
// Counted in UCS-2 characters, not bytes.
constexpr uint32_t kMessageCapacity = 1024;

// The completion of the flow waiting for the storage; cleared when it runs,
// so that it runs once.
void (*spPendingFinish)(bool) = nullptr;

void onStorageFinished(void*)
{
    // Taken and cleared before the call, because the completion may lead to a new flow that sets
    // the pointer again. It is null when the flow was already ended, for example by Shutdown.
    void (*finish)(bool) = spPendingFinish;
    spPendingFinish = nullptr;
    if (finish)
        finish(SaveDataManager::LastActionSucceeded());
}

void startFlow(void (*finish)(bool))
{
    // Must be set before the storage is called, so that a completion arriving during that call
    // finds it.
    spPendingFinish = finish;
    SaveDataManager::SetFinishHook(onStorageFinished, nullptr);
}

void forwardStorageError(int code)
{
    // Looked up at each call because the hook is not tied to one object; an error that arrives
    // with no current object is dropped.
    if (CSaveData* current = CSaveData::GetCurrent())
        current->HandleNANDError(code);
}

void onMediaStateChanged(int state)
{
    if (state == 0)
        CSaveData::InternalDisableAutosave();
}

// Player messages come from the string tables once they are up.
const char16_t* stringTableText(const char* tag)
{
    // Null until the tables exist, in which case appendText shows the tag itself.
    const Qorv::StringTableManager* tables = Qorv::StringTableManager::Instance();
    return tables ? reinterpret_cast<const char16_t*>(tables->Lookup(tag)) : nullptr;
}

// The message box calls its finish hook with an argument the flows don't use.
template <void (*Hook)()>
void runHook(void*)
{
    Hook();
}

void showMessage(const char* text, bool yesNo)
{
    // The dialog's finish hook is set separately, so callers set or clear it before they come
    // here.
    Qorv::MessageDialog::ShowMessage(const_cast<char*>(text), yesNo, false, false);
}

void onAutosaveMessageDismissed()
{
    // The game hears that a failed autosave is over only when the player has dismissed the
    // message.
    if (CSaveData* current = CSaveData::GetCurrent())
        current->OnAutosaveComplete();
}

// Appends the display text of a tag to a UCS-2 message.
void appendText(char16_t* message, const char* tag, const char16_t* (*source)(const char*))
{
    const char16_t* text = source ? source(tag) : nullptr;
    if (text)
    {
        Qorv::UStrncat(message, text, kMessageCapacity);
        return;
    }
    char16_t fallback[64];
    char cut[64];
    // Cuts the tag to 63 characters, so that its widened copy fits the 64 of fallback.
    std::snprintf(cut, sizeof(cut), "%s", tag);
    Qorv::AsciiToUCS2(fallback, cut);
    Qorv::UStrncat(message, fallback, kMessageCapacity);
}

} // namespace

CSaveData* CSaveData::spCurrent = nullptr;
bool CSaveData::sbAutosaveEnabled = true;
int CSaveData::siAutosaveSlot = CSaveData::kNoSlot;
// When false, a load restores the data but requests no level.
bool CSaveData::sbAutoLoadStream = true;
bool CSaveData::sbAutosaving = false;
bool CSaveData::sbEnableAutosaveOnSuccessfulSave = false;
bool CSaveData::sbShowAutosaveDisabledWarning = false;
int CSaveData::siQueuedAction = CSaveData::kQueuedNone;
unsigned char* CSaveData::spBuffer = nullptr;
unsigned int CSaveData::suBufferSize = 0;
// The slot of the flow in progress. Completions are given only success or failure, so they read
// the slot here.
unsigned int CSaveData::suFlowSlot = 0;
const char16_t* (*CSaveData::spTextSource)(const char*) = nullptr;

CSaveData::CSaveData()
{
    spCurrent = this;
    SaveDataManager::SetErrorHook(forwardStorageError);
}

CSaveData::~CSaveData()
{
    // An older object destroyed after a newer one was made must not clear the newer one's
    // registration.
    if (spCurrent == this)
        spCurrent = nullptr;
}

void CSaveData::Init()
{
    // A text source that is already set is kept.
    if (!spTextSource)
        spTextSource = stringTableText;
    SaveDataManager::SetMediaStateCallback(onMediaStateChanged);
    // The callback reports changes only, so the state at start-up has to be asked for.
    if (SaveDataManager::GetMediaState() == 0)
        InternalDisableAutosave();
}

void CSaveData::Update()
{
    if (_isGameBusy())
        return;
    // InternalDisableAutosave clears the queued action itself, since the game was just found not
    // busy.
    if (siQueuedAction == kQueuedDisableAutosave)
        InternalDisableAutosave();
    else if (siQueuedAction == kQueuedAskEnableAutosave)
    {
        // Cleared before asking so that the question is put once; it is dropped when autosave has
        // been turned on in the meantime.
        siQueuedAction = kQueuedNone;
        if (!sbAutosaveEnabled)
            _askEnableAutosave();
    }
}

void CSaveData::Shutdown()
{
    _releaseBuffer();
    // A storage callback that arrives after this finds no completion and does nothing.
    spPendingFinish = nullptr;
    sbAutosaveEnabled = true;
    siAutosaveSlot = kNoSlot;
    sbAutoLoadStream = true;
    sbAutosaving = false;
    sbEnableAutosaveOnSuccessfulSave = false;
    sbShowAutosaveDisabledWarning = false;
    siQueuedAction = kQueuedNone;
    suFlowSlot = 0;
    spTextSource = nullptr;
}

void CSaveData::EnableAutosave(bool on, unsigned int slot, bool saveFirst)
{
    // The slot changes even when the on/off setting does not. Turning autosave off with kNoSlot
    // forgets the slot, so a later request to turn it on with kNoSlot finds no previous slot
    // either and falls back to the minimum slot number.
    const int previousSlot = siAutosaveSlot;
    siAutosaveSlot = static_cast<int>(slot);
    if (on == sbAutosaveEnabled)
        return;
    if (!on || !saveFirst || !GameSpecific::IsSavingEnabled())
    {
        sbAutosaveEnabled = on;
        OnAutosaveSettingChanged();
        return;
    }
    // A save to no slot cannot succeed: keep the slot autosave used so far, or
    // take the first usable one.
    if (siAutosaveSlot == kNoSlot)
        siAutosaveSlot = previousSlot != kNoSlot ? previousSlot : static_cast<int>(GetMinSlotNumber());
    // Set before Save, which clears it on a refusal; _finishSave clears it on completion and turns
    // autosave on only after a success.
    sbEnableAutosaveOnSuccessfulSave = true;
    Save(static_cast<unsigned int>(siAutosaveSlot));
}

// Returns the storage's state while it is busy, 1 when the new game or its first save has started,
// and 0 when that was refused. With autosave on, the save comes first and _finishNewGame starts
// the game.
int CSaveData::New()
{
    const int state = SaveDataManager::GetState();
    if (state != SaveDataManager::kStateIdle)
        return state;
    if (!spCurrent)
        return 0;
    if (!sbAutosaveEnabled)
    {
        _startNewGame();
        return 1;
    }
    startFlow(_finishNewGame);
    sbAutosaving = true;
    if (_encodeAndSave(static_cast<unsigned int>(siAutosaveSlot)))
        return 1;
    // A refusal does not lose the new game: with no autosave slot, for instance, _finishNewGame
    // runs as a failure, turns autosave off and starts the game once its message is dismissed.
    _afterRefusal(_finishNewGame);
    return 0;
}

int CSaveData::Load(unsigned int slot)
{
    const int state = SaveDataManager::GetState();
    if (state != SaveDataManager::kStateIdle)
        return state;
    if (!spCurrent)
        return 0;
    const unsigned int size = spCurrent->GetSizeOfSaveBuffer();
    // The storage takes the size as an int, so a larger one is refused before it could turn
    // negative.
    if (size > INT_MAX || !_allocateBuffer(size))
        return 0;
    suFlowSlot = slot;
    startFlow(_finishLoad);
    // The storage fills spBuffer, which has to stay allocated until _finishLoad has decoded it.
    if (SaveDataManager::Load(slot, spBuffer, static_cast<int>(size)))
        return 1;
    _afterRefusal(_finishLoad);
    return 0;
}

// A save refused before it starts also drops a pending "turn autosave on
// after this save": no completion will come to clear it.
int CSaveData::Save(unsigned int slot)
{
    const int state = SaveDataManager::GetState();
    const bool allowed = SaveDataManager::SavingIsEnabled() && state == SaveDataManager::kStateIdle &&
                         GameSpecific::IsSavingEnabled() && spCurrent;
    if (!allowed)
    {
        sbEnableAutosaveOnSuccessfulSave = false;
        // A busy storage is reported by its state; the other refusals give 0.
        return SaveDataManager::SavingIsEnabled() && state != SaveDataManager::kStateIdle ? state : 0;
    }
    startFlow(_finishSave);
    // Marks this as a player's save: a request to disable autosave while the game is busy is then
    // queued instead of applied at once.
    sbAutosaving = false;
    if (_encodeAndSave(slot))
        return 1;
    _afterRefusal(_finishSave);
    return 0;
}

int CSaveData::AutoSave()
{
    const int state = SaveDataManager::GetState();
    if (!spCurrent)
        return 0;
    if (!SaveDataManager::SavingIsEnabled() || state != SaveDataManager::kStateIdle ||
        !GameSpecific::IsSavingEnabled() || !sbAutosaveEnabled)
    {
        // Start and completion are reported even when nothing is saved, so the game gets the same
        // pair of calls as for a real autosave.
        spCurrent->OnAutosaveStart();
        spCurrent->OnAutosaveComplete();
        return state == SaveDataManager::kStateIdle ? 0 : state;
    }
    spCurrent->OnAutosaveStart();
    startFlow(_finishAutoSave);
    sbAutosaving = true;
    if (_encodeAndSave(static_cast<unsigned int>(siAutosaveSlot)))
        return 1;
    _afterRefusal(_finishAutoSave);
    return 0;
}

// A flow still waiting for the storage keeps its finish hook.
void CSaveData::Delete()
{
    if (!spPendingFinish)
        SaveDataManager::SetFinishHook(nullptr, nullptr);
    SaveDataManager::DeleteList();
}

// This storage answers the free-space query at once and calls no hook, so the
// flow ends with the query and the buffer is released at once.
void CSaveData::InitialAutosaveFlow()
{
    if (!spCurrent)
        return;
    const unsigned int size = spCurrent->GetSizeOfSaveBuffer();
    // A buffer of its own, because spBuffer may hold the record of a flow still waiting for the
    // storage.
    auto* buffer =
        static_cast<unsigned char*>(Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken, kBufferAlignment));
    if (!buffer || size > INT_MAX)
    {
        Qorv::Memory::Free(buffer);
        return;
    }
    unsigned int encoded = size;
    spCurrent->SaveAsBinary(static_cast<unsigned int>(siAutosaveSlot), buffer, encoded);
    if (!spPendingFinish)
        SaveDataManager::SetFinishHook(nullptr, nullptr);
    // The size asked about is capped at the buffer's, as encoded may come back larger.
    SaveDataManager::QueryFreeSpace(buffer, static_cast<int>(encoded < size ? encoded : size));
    Qorv::Memory::Free(buffer);
}

void CSaveData::InternalDisableAutosave()
{
    if (_isGameBusy())
    {
        // During an autosave the setting changes at once; otherwise it waits for Update. The
        // saveFirst argument has no effect when turning autosave off.
        if (sbAutosaving && spCurrent)
            spCurrent->EnableAutosave(false, static_cast<unsigned int>(kNoSlot), true);
        else
            siQueuedAction = kQueuedDisableAutosave;
        return;
    }
    siQueuedAction = kQueuedNone;
    if (!sbAutosaveEnabled || !spCurrent)
        return;
    spCurrent->EnableAutosave(false, static_cast<unsigned int>(kNoSlot), true);
    if (sbShowAutosaveDisabledWarning)
    {
        // Clears the hook of an earlier message, which would otherwise run when this one is
        // dismissed.
        Qorv::MessageDialog::SetFinishHook(nullptr, nullptr);
        showMessage(kAutosaveDisabledText, false);
    }
}

bool CSaveData::_isGameBusy()
{
    // Having no level counts as busy, so queued actions wait until one is present.
    return GameState::SysUtilsActive() || VideoManager::IsPlaying() || !GameState::IsLevelPresent() ||
           Game::IsLevelQueuedForLoad();
}

bool CSaveData::_allocateBuffer(unsigned int size)
{
    // The old buffer goes first, so two are not held at once. Callers must know that the storage
    // has finished with it.
    _releaseBuffer();
    spBuffer = static_cast<unsigned char*>(Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken, kBufferAlignment));
    suBufferSize = spBuffer ? size : 0;
    if (!spBuffer)
        Qorv::Log::Error("CSaveData", "no memory for a save buffer of %u bytes", size);
    return spBuffer != nullptr;
}

void CSaveData::_releaseBuffer()
{
    Qorv::Memory::Free(spBuffer);
    spBuffer = nullptr;
    suBufferSize = 0;
}

// Encodes the game for a slot and hands the record to the storage. False when
// anything refused it; the storage's finish hook may still follow (see
// _afterRefusal).
bool CSaveData::_encodeAndSave(unsigned int slot)
{
    // Set ahead of the checks, so that a completion run after a refusal still names the slot that
    // was meant.
    suFlowSlot = slot;
    // kNoSlot reaches this function cast to unsigned, and is cast back for the comparison.
    if (static_cast<int>(slot) == kNoSlot)
    {
        Qorv::Log::Warning("CSaveData", "no slot to save to");
        return false;
    }
    const unsigned int size = spCurrent->GetSizeOfSaveBuffer();
    if (size > INT_MAX || !_allocateBuffer(size))
        return false;
    // Goes in as the buffer's size and comes back as the record's length; a length above the
    // buffer's size is treated as a failure.
    unsigned int encoded = size;
    if (!spCurrent->SaveAsBinary(slot, spBuffer, encoded) || encoded > size)
    {
        Qorv::Log::Error("CSaveData", "the record for slot %u could not be encoded (%u of %u bytes)", slot, encoded,
                         size);
        return false;
    }
    char title[kTextSize] = {};
    char description[kTextSize] = {};
    spCurrent->GetSaveTitle(title);
    spCurrent->GetSaveDescription(description);
    // The overridable getters fill these arrays, so the last character is forced to be a
    // terminator.
    title[kTextSize - 1] = '\0';
    description[kTextSize - 1] = '\0';
    return SaveDataManager::Save(slot, title, description, spBuffer, static_cast<int>(encoded));
}

// After a refused start: when the storage will not call the finish hook (it is
// idle again) and the completion has not run yet, it runs now as a failure, so
// the buffer is released and the flow takes its failure path.
void CSaveData::_afterRefusal(void (*finish)(bool))
{
    // A different pointer means the completion has already run, and a storage that is not idle
    // will still call it; running it here would end the flow twice.
    if (spPendingFinish != finish || SaveDataManager::GetState() != SaveDataManager::kStateIdle)
        return;
    spPendingFinish = nullptr;
    finish(false);
}

void CSaveData::_startNewGame()
{
    if (!spCurrent)
        return;
    // The reset comes before the stream name is read, so the level requested is the one in force
    // after the reset.
    spCurrent->ResetGameData();
    char name[kTextSize] = {};
    spCurrent->GetCurrentStream(name);
    name[kTextSize - 1] = '\0';
    Game::RequestLoadLevel(name, nullptr, false);
    spCurrent->OnNew();
}

void CSaveData::_finishNewGame(bool succeeded)
{
    _releaseBuffer();
    // Still autosaving while the game hears of the save: the flow tells a failure itself.
    if (spCurrent)
        spCurrent->OnSaveFinished(suFlowSlot, succeeded);
    sbAutosaving = false;
    // Tested again because OnSaveFinished is the game's code and may have destroyed the object.
    if (!spCurrent)
        return;
    if (succeeded)
    {
        siAutosaveSlot = SaveDataManager::GetLastSaveSlot();
        _startNewGame();
        return;
    }
    spCurrent->EnableAutosave(false, static_cast<unsigned int>(kNoSlot), true);
    // On a failure the new game starts from the dialog's hook, after the player has seen that
    // autosave is off.
    Qorv::MessageDialog::SetFinishHook(runHook<_startNewGame>, nullptr);
    showMessage(kAutosaveDisabledText, false);
}

void CSaveData::_finishLoad(bool succeeded)
{
    if (succeeded && spCurrent)
    {
        // Later autosaves go to the slot that was loaded. This is set even if the record then
        // fails to decode.
        siAutosaveSlot = static_cast<int>(suFlowSlot);
        if (spCurrent->LoadAsBinary(spBuffer) && sbAutoLoadStream)
        {
            char name[kTextSize] = {};
            spCurrent->GetCurrentStream(name);
            name[kTextSize - 1] = '\0';
            Game::RequestLoadLevel(name, nullptr, false);
        }
    }
    // Released last because LoadAsBinary reads the buffer; the save completions no longer need it
    // and release it first.
    _releaseBuffer();
}

void CSaveData::_finishSave(bool succeeded)
{
    _releaseBuffer();
    if (!spCurrent)
        return;
    spCurrent->OnSaveFinished(suFlowSlot, succeeded);
    if (!sbEnableAutosaveOnSuccessfulSave)
        return;
    sbEnableAutosaveOnSuccessfulSave = false;
    if (succeeded)
    {
        sbAutosaveEnabled = true;
        siAutosaveSlot = SaveDataManager::GetLastSaveSlot();
    }
    // Told after a failure as well, so the game can show that the setting stayed as it was.
    spCurrent->OnAutosaveSettingChanged();
}

void CSaveData::_finishAutoSave(bool succeeded)
{
    _releaseBuffer();
    // Still autosaving while the game hears of the save: the flow tells a failure itself.
    if (spCurrent)
        spCurrent->OnSaveFinished(suFlowSlot, succeeded);
    sbAutosaving = false;
    if (!spCurrent)
        return;
    if (succeeded)
        spCurrent->OnAutosaveComplete();
    else
        _showAutosaveFailed();
}

void CSaveData::_showAutosaveFailed()
{
    char16_t message[kMessageCapacity] = {};
    appendText(message, "MS_AUTOSAVE_FAIL_RETRY", spTextSource);
    Qorv::UStrncat(message, u"\n\n", kMessageCapacity);
    appendText(message, "MS_AUTOSAVE_DISABLED", spTextSource);
    // One UCS-2 character takes at most three bytes in UTF-8, so 1024 of them fit in 3072 bytes.
    char utf8[kMessageCapacity * 3];
    Qorv::UCS2ToUTF8(utf8, message, sizeof(utf8));
    Qorv::MessageDialog::SetFinishHook(runHook<onAutosaveMessageDismissed>, nullptr);
    showMessage(utf8, false);
}

void CSaveData::_askEnableAutosave()
{
    Qorv::MessageDialog::SetFinishHook(runHook<_onEnableQuestionAnswered>, nullptr);
    showMessage(kEnableAutosaveText, true);
}

void CSaveData::_onEnableQuestionAnswered()
{
    if (siQueuedAction == kQueuedAskEnableAutosave)
        siQueuedAction = kQueuedNone;
    // A result of 0 is the answer that turns autosave on. With kNoSlot, EnableAutosave picks the
    // slot, and the setting changes only once the first save succeeds, if saving is allowed.
    if (spCurrent && Qorv::MessageDialog::GetLastYesNoResult() == 0)
        spCurrent->EnableAutosave(true, static_cast<unsigned int>(kNoSlot), true);
}
