/*
 * Runs one slot save or load at a time on the platform storage, and reads or writes the metadata
 * and banner files in a single blocking call. Init must come first, since slot operations start
 * only from the idle state. Save and Load open the shared slot file, leave idle and start a
 * transfer; _onTransferDone posts the result in atomics from the storage thread. Update then
 * reports an error, closes the file, returns to idle and calls the finish hook. A synchronous save
 * that succeeds does all this before Save returns.
 */
#include "engine/core/io/SaveDataManager.h"

#include "platform/HostStorage.h"
#include "platform/Log.h"

#include <cstdio>

namespace Qorv {

namespace {

const char* const kMetaDataName = "metadata";
const char* const kBannerName = "banner.bin";
constexpr unsigned int kHomePathCapacity = 4096;

// The running slot operation's file. Closed as soon as an operation fails, so
// that finishing it later never closes it twice.
Platform::SStorageFile sSlotFile;
// Marks the transfer callback of a read: a slot shorter than the save buffer
// is no save rather than a storage error.
int siReadMarker;

// The file of the operation last started, for its failure's message.
char sacFileName[Platform::kStorageMaxName];

void noteFile(const char* name)
{
    std::snprintf(sacFileName, sizeof(sacFileName), "%s", name ? name : "");
}

void slotName(unsigned int slot, char (&name)[Platform::kStorageMaxName])
{
    std::snprintf(name, sizeof(name), "Slot%u", slot);
    noteFile(name);
}

// Overwrites code with the storage result, so callers that preset an error for bad arguments must
// test those first.
bool homeDirectoryReady(int& code)
{
    char home[kHomePathCapacity];
    code = Platform::StorageGetHomeDir(home, sizeof(home));
    return code == Platform::kStorageOk;
}

// A count that is not the whole transfer becomes a defined failure code.
int transferFailureCode(int result)
{
    return result < 0 ? result : Platform::kStorageShortTransfer;
}

} // namespace

// Not atomic: the transfer callback leaves it alone, and only the calls made by the manager's user
// and Update change it.
int SaveDataManager::seState = kStateNone;
bool SaveDataManager::sbInSave = false;
char SaveDataManager::sacLastSaveError[160] = {};
int SaveDataManager::siLastSaveErrorCode = 0;
bool SaveDataManager::sbSavingEnabled = true;
bool SaveDataManager::sbAsynchronousWrite = true;
bool SaveDataManager::sbLastActionSucceeded = false;
bool SaveDataManager::sbFileOpen = false;
int SaveDataManager::siLastSaveSlot = -1;
int SaveDataManager::siRequestedBytes = 0;
SaveDataManager::InitStruct SaveDataManager::sInit = {0, 0, 0};
void (*SaveDataManager::spFinishHook)(void*) = nullptr;
void* SaveDataManager::spFinishUser = nullptr;
void (*SaveDataManager::spErrorHook)(int) = nullptr;
// From here on are the values the storage thread writes. The flags word holds the busy and
// transfer bits together.
std::atomic<unsigned int> SaveDataManager::suOperationFlags{0};
std::atomic<bool> SaveDataManager::sbOperationComplete{false};
std::atomic<bool> SaveDataManager::sbOperationSucceeded{false};
std::atomic<bool> SaveDataManager::sbErrorPending{false};
std::atomic<int> SaveDataManager::siPendingError{0};
std::atomic<bool> SaveDataManager::sbOperationShort{false};
std::atomic<int> SaveDataManager::siTransferred{0};

void SaveDataManager::Init(InitStruct* init)
{
    if (init)
        sInit = *init;
    // Starting over during an operation lets the storage finish it and closes
    // its slot file: left open, it would refuse every later load or save.
    if (seState == kStateReading || seState == kStateWriting)
        Platform::StorageWaitIdle();
    // The file is closed before the operation's results are cleared. An operation cut off here
    // gets no finish hook, because its completion mark is wiped and the state is idle.
    _closeFile();
    _clearOperation();
    seState = kStateIdle;
    int code = Platform::StorageInit();
    // Replaces the code with the home directory's result, so the one check below covers both
    // steps. The state stays idle even when storage fails.
    if (code == Platform::kStorageOk)
        homeDirectoryReady(code);
    if (code != Platform::kStorageOk)
        _reportError(code);
}

void SaveDataManager::Shutdown()
{
    // The callback and the slot file must be at rest before anything below is reset.
    Platform::StorageWaitIdle();
    _closeFile();
    seState = kStateNone;
    sbSavingEnabled = true;
    sbAsynchronousWrite = true;
    sbLastActionSucceeded = false;
    siLastSaveSlot = -1;
    siRequestedBytes = 0;
    sacLastSaveError[0] = '\0';
    siLastSaveErrorCode = 0;
    sInit = {0, 0, 0};
    spFinishHook = nullptr;
    spFinishUser = nullptr;
    spErrorHook = nullptr;
    // Drops the busy bit too, which _clearOperation would leave set.
    suOperationFlags = 0;
    _clearOperation();
    Platform::StorageShutdown();
}

void SaveDataManager::_clearOperation()
{
    _setTransferRunning(false);
    sbOperationComplete = false;
    sbOperationSucceeded = false;
    sbErrorPending = false;
    siPendingError = 0;
    sbOperationShort = false;
    siTransferred = 0;
}

// A write is reported as kStateReading, so callers see one value for any running transfer.
int SaveDataManager::GetState()
{
    return seState == kStateWriting ? kStateReading : seState;
}

void SaveDataManager::Update(float)
{
    // Read completion first: the callback posts its error before it marks the
    // operation complete, so the error is always reported before the finish.
    const bool complete = sbOperationComplete.load(std::memory_order_acquire);
    // The exchange takes each posted error once, even if Update runs again before the operation
    // completes.
    if (sbErrorPending.exchange(false))
        _reportError(siPendingError.load());
    // A completion counts only while an operation is running. One that _failTransferStart marked
    // also ends here, its error having been reported already.
    if (complete && (seState == kStateReading || seState == kStateWriting))
        _finishOperation();
}

void SaveDataManager::SetFinishHook(void (*hook)(void*), void* user)
{
    spFinishHook = hook;
    spFinishUser = user;
}

void SaveDataManager::SetErrorHook(void (*hook)(int))
{
    spErrorHook = hook;
}

bool SaveDataManager::Save(unsigned int slot, const char* title, const char* description, void* data, int size)
{
    // Cleared before the state check, so even a refused call leaves no earlier success showing.
    sbLastActionSucceeded = false;
    if (!_canStart("Save"))
        return false;
    sacLastSaveError[0] = '\0';
    siLastSaveErrorCode = 0;
    // Failures before the transfer begins happen while the state is still idle; this flag makes
    // _reportError record them as save errors all the same.
    sbInSave = true;
    const bool started = _save(slot, title, description, data, size);
    sbInSave = false;
    return started;
}

bool SaveDataManager::_save(unsigned int slot, const char*, const char*, void* data, int size)
{
    // The preset code is what bad arguments report. The home directory test comes last because it
    // replaces the code.
    int code = Platform::kStorageInvalid;
    if (slot >= kMaxSlots || size < 0 || (!data && size > 0) || !homeDirectoryReady(code))
    {
        _reportError(code);
        return false;
    }
    char name[Platform::kStorageMaxName];
    slotName(slot, name);
    // A new slot exists only once its first write has committed.
    code = Platform::StorageCreate(name);
    // An existing slot is the normal case when saving over an old one, so kStorageExists goes on
    // to the open.
    if (code == Platform::kStorageOk || code == Platform::kStorageExists)
        code = Platform::StorageOpen(name, Platform::kStorageOpenReadWrite, &sSlotFile);
    if (code != Platform::kStorageOk)
    {
        _reportError(code);
        return false;
    }
    // Set only once the open has succeeded, since _closeFile relies on it to know that there is
    // something to close.
    sbFileOpen = true;
    siLastSaveSlot = static_cast<int>(slot);
    // Must precede the start of the write: the callback may run before StorageWriteAsync returns,
    // and it compares its result with the size stored here. A later reset would also wipe its
    // completion mark.
    _beginTransfer(kStateWriting, size);
    if (sbAsynchronousWrite)
    {
        code = Platform::StorageWriteAsync(&sSlotFile, data, static_cast<uint32_t>(size), _onTransferDone, nullptr);
        // On failure Save returns false, but the state stays kStateWriting until the next Update,
        // which then calls the finish hook.
        return code == Platform::kStorageOk || _failTransferStart(code);
    }
    const int written = Platform::StorageWrite(&sSlotFile, data, static_cast<uint32_t>(size));
    if (written != size)
        return _failTransferStart(transferFailureCode(written));
    // The write only replaces the old save when the file is closed.
    code = _closeFile();
    if (code != Platform::kStorageOk)
        return _failTransferStart(code);
    _setTransferRunning(false);
    sbLastActionSucceeded = true;
    // Idle comes before the hook, which runs inside Save here, so no Update is needed to finish.
    seState = kStateIdle;
    if (spFinishHook)
        spFinishHook(spFinishUser);
    return true;
}

bool SaveDataManager::Load(unsigned int slot, void* buffer, int size)
{
    sbLastActionSucceeded = false;
    if (!_canStart("Load"))
        return false;
    int code = Platform::kStorageInvalid;
    if (slot >= kMaxSlots || size < 0 || (!buffer && size > 0) || !homeDirectoryReady(code))
    {
        _reportError(code);
        // Ends the load with the finish hook before Load returns false. A load refused by
        // _canStart gets no hook.
        _endLoadAtOnce();
        return false;
    }
    char name[Platform::kStorageMaxName];
    slotName(slot, name);
    code = Platform::StorageOpen(name, Platform::kStorageOpenRead, &sSlotFile);
    if (code != Platform::kStorageOk)
    {
        if (code != Platform::kStorageNoFile) // an empty slot is not an error
            _reportError(code);
        _endLoadAtOnce();
        return false;
    }
    sbFileOpen = true;
    _beginTransfer(kStateReading, size);
    // The marker tells the callback that this is a read, for which a short result is no error.
    code = Platform::StorageReadAsync(&sSlotFile, buffer, static_cast<uint32_t>(size), _onTransferDone, &siReadMarker);
    if (code != Platform::kStorageOk)
    {
        _setTransferRunning(false);
        _reportError(code);
        // Closed before the hook runs, because the hook may start another operation that reuses
        // the slot file.
        _closeFile();
        _endLoadAtOnce();
        return false;
    }
    // Loads set this as well as saves, but only once the read has started; a load that fails
    // earlier keeps the previous number.
    siLastSaveSlot = static_cast<int>(slot);
    return true;
}

bool SaveDataManager::SaveMetaData(void* data, int size)
{
    return _writeWholeFile(kMetaDataName, data, size);
}

// Returns the bytes read, which may be fewer than size, or -1 on failure. When the file is new,
// the buffer's present contents are written as its first data and size is returned.
int SaveDataManager::LoadOrCreateMetaData(void* buffer, int size)
{
    if (!sbSavingEnabled)
        return -1;
    if (size < 0 || (!buffer && size > 0))
    {
        _reportError(Platform::kStorageInvalid);
        return -1;
    }
    // Creating doubles as the existence test: success means there was no file, and kStorageExists
    // means there is one to read.
    const int created = Platform::StorageCreate(kMetaDataName);
    if (created == Platform::kStorageOk)
        return _writeWholeFile(kMetaDataName, buffer, size) ? size : -1;
    if (created != Platform::kStorageExists)
    {
        _reportError(created);
        return -1;
    }
    Platform::SStorageFile file;
    int code = Platform::StorageOpen(kMetaDataName, Platform::kStorageOpenRead, &file);
    if (code != Platform::kStorageOk)
    {
        _reportError(code);
        return -1;
    }
    const int read = Platform::StorageRead(&file, buffer, static_cast<uint32_t>(size));
    // Closed whether or not the read worked; a read error takes precedence in the report.
    code = Platform::StorageClose(&file);
    if (read < 0 || code != Platform::kStorageOk)
    {
        _reportError(read < 0 ? read : code);
        return -1;
    }
    return read;
}

// Changes only its own bit, and atomically, so a transfer bit cleared on the storage thread at the
// same moment is not lost.
void SaveDataManager::SetBusy(bool busy)
{
    if (busy)
        suOperationFlags.fetch_or(kOperationBusy);
    else
        suOperationFlags.fetch_and(~kOperationBusy);
}

bool SaveDataManager::SlotExists(unsigned int slot)
{
    if (slot >= kMaxSlots)
        return false;
    char name[Platform::kStorageMaxName];
    slotName(slot, name);
    return Platform::StorageExists(name);
}

bool SaveDataManager::BannerExists()
{
    return Platform::StorageExists(kBannerName);
}

bool SaveDataManager::SaveBanner(const void* data, int size)
{
    return _writeWholeFile(kBannerName, data, size);
}

// Refuses quietly (no hook, no error) rather than disturb the running
// operation's file.
bool SaveDataManager::_canStart(const char* operation)
{
    if (seState == kStateIdle)
        return true;
    Log::Warning("SaveDataManager", "%s refused, storage state is %d", operation, GetState());
    return false;
}

void SaveDataManager::_beginTransfer(int state, int size)
{
    seState = state;
    _setTransferRunning(true);
    // A completion mark left from before would make the next Update finish this operation too
    // early.
    sbOperationComplete = false;
    sbOperationSucceeded = false;
    sbLastActionSucceeded = false;
    siRequestedBytes = size;
}

// A write that could not start or did not complete: the file is closed now
// and the next Update ends the operation as failed.
bool SaveDataManager::_failTransferStart(int code)
{
    _setTransferRunning(false);
    // The success flag is still false from _beginTransfer, so Update ends the operation as failed.
    // The state is left alone, which also makes the report below count as a save error.
    sbOperationComplete.store(true, std::memory_order_release);
    _reportError(code);
    _closeFile();
    return false;
}

void SaveDataManager::_endLoadAtOnce()
{
    seState = kStateIdle;
    if (spFinishHook)
        spFinishHook(spFinishUser);
}

// Idle is set before the hook runs, so that the hook may start the next
// operation.
void SaveDataManager::_finishOperation()
{
    // Closing comes before the verdict because a write takes effect only on close: all bytes
    // written but a failed close is still a failed save. A file closed earlier gives kStorageOk
    // here.
    const int closed = _closeFile();
    if (closed != Platform::kStorageOk)
        _reportError(closed);
    sbLastActionSucceeded = sbOperationSucceeded.load() && closed == Platform::kStorageOk;
    if (sbOperationShort.exchange(false))
        Log::Info("SaveDataManager", "Slot%d holds %d of %d bytes: no save", siLastSaveSlot, siTransferred.load(),
                  siRequestedBytes);
    sbOperationComplete = false;
    seState = kStateIdle;
    if (spFinishHook)
        spFinishHook(spFinishUser);
}

int SaveDataManager::_closeFile()
{
    if (!sbFileOpen)
        return Platform::kStorageOk;
    // Cleared before the close, so a failed close is not tried again on the same file.
    sbFileOpen = false;
    return Platform::StorageClose(&sSlotFile);
}

void SaveDataManager::_reportError(int code)
{
    const char* file = sacFileName[0] ? sacFileName : "the save directory";
    // Save errors are kept as text and code and logged only at debug level; others go to the error
    // log. The error hook gets both kinds.
    if (sbInSave || seState == kStateWriting)
    {
        std::snprintf(sacLastSaveError, sizeof(sacLastSaveError), "\"%s\": %s", file, Platform::StorageReason(code));
        siLastSaveErrorCode = code;
        Log::Debug("SaveDataManager", "%s", sacLastSaveError);
    }
    else
        Log::Error("SaveDataManager", "\"%s\": %s", file, Platform::StorageReason(code));
    if (spErrorHook)
        spErrorHook(code);
}

void SaveDataManager::_setTransferRunning(bool running)
{
    if (running)
        suOperationFlags.fetch_or(kOperationTransfer);
    else
        suOperationFlags.fetch_and(~kOperationTransfer);
}

// Uses a file of its own and leaves the state, the slot file and the finish hook alone. It blocks
// until the file is closed.
bool SaveDataManager::_writeWholeFile(const char* name, const void* data, int size)
{
    noteFile(name);
    if (size < 0 || (!data && size > 0))
    {
        _reportError(Platform::kStorageInvalid);
        return false;
    }
    int code = Platform::StorageCreate(name);
    Platform::SStorageFile file;
    if (code == Platform::kStorageOk || code == Platform::kStorageExists)
        code = Platform::StorageOpen(name, Platform::kStorageOpenReadWrite, &file);
    if (code != Platform::kStorageOk)
    {
        _reportError(code);
        return false;
    }
    const int written = Platform::StorageWrite(&file, data, static_cast<uint32_t>(size));
    const int closed = Platform::StorageClose(&file);
    if (written != size || closed != Platform::kStorageOk)
    {
        // A write failure outranks a close failure. With size 100, a result of 40 reports
        // kStorageShortTransfer, while a negative result is reported as it is.
        _reportError(written != size ? transferFailureCode(written) : closed);
        return false;
    }
    return true;
}

// Storage worker thread: flags only. An empty or cut slot file is what a
// save that never completed leaves: it reads as no save, not as an error.
void SaveDataManager::_onTransferDone(int result, void* user)
{
    // For 1000 requested bytes, a read of 400 is short and posts no error, a write of 400 posts
    // kStorageShortTransfer, and a negative result posts its own code.
    const bool succeeded = result == siRequestedBytes;
    const bool shortRead = user == &siReadMarker && result >= 0 && !succeeded;
    _setTransferRunning(false);
    siTransferred = result;
    sbOperationShort = shortRead;
    if (!succeeded && !shortRead)
    {
        // The code is stored before the flag, so an Update that sees the flag finds the matching
        // code.
        siPendingError = transferFailureCode(result);
        sbErrorPending = true;
    }
    sbOperationSucceeded = succeeded;
    // Stored last, with release, so that an Update that sees it also sees every result above.
    sbOperationComplete.store(true, std::memory_order_release);
}

} // namespace Qorv
