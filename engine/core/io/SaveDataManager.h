#pragma once
// Save-file storage: each save slot is one file ("Slot0" to "Slot7") in the
// title's storage directory, beside one shared "metadata" file. The game's
// buffer is the file: no header, size or checksum is added.
//
// One slot operation runs at a time; callers test GetState() == 1 first.
// Slot writes are asynchronous by default: the storage worker reports the end
// of the transfer by setting flags, and the next Update (main thread) closes
// the file, calls the finish hook and returns to idle. While a transfer runs
// IsOperationInProgress() is true, so that reset and power wait for the save.
// Every storage failure code goes to the error hook.
#include <atomic>

namespace Qorv {

class SaveDataManager
{
public:
    struct InitStruct
    {
        int miNumSaveSlots;
        int miSaveBufferSize;
        int miNumBannerIcons;
    };
    enum EState : int
    {
        kStateNone = 0,
        kStateIdle = 1,
        kStateReading = 2,
        kStateWriting = 3
    };
    static constexpr unsigned int kMaxSlots = 8;

    // Stores the values and opens the storage directory; failures go to the
    // error hook. Hooks set before Init are kept.
    static void Init(InitStruct* init);
    // Forgets everything, hooks included (host shutdown and tests).
    static void Shutdown();
    // 0 before Init, 1 idle, 2 while a read or a write is unfinished.
    static int GetState();
    // Once per frame on the main thread: reports a pending error, then
    // finishes a completed operation.
    static void Update(float runTime);

    // The finish hook runs once at the end of every Save or Load that got past
    // its checks (see Save and Load). It stays installed until replaced.
    static void SetFinishHook(void (*hook)(void*), void* user);
    static void SetErrorHook(void (*hook)(int code));

    // Title and description are not stored. False when refused at once (no
    // finish hook follows) or when the write failed (the finish hook follows
    // in the next Update, with LastActionSucceeded() false). A blocking write
    // that succeeds calls the finish hook before returning true.
    static bool Save(unsigned int slot, const char* title, const char* description, void* data, int size);
    // Always asynchronous. False: the finish hook has already run. A missing,
    // empty or short slot file is no save: the load fails without an error. Refused without the hook only
    // when another operation runs or Init has not been called.
    static bool Load(unsigned int slot, void* buffer, int size);
    // Blocking, with a handle of their own; state and finish hook untouched.
    static bool SaveMetaData(void* data, int size);
    // Reads the metadata into buffer (bytes read), or when it does not exist
    // yet writes buffer as its first content (size). -1 on failure or when
    // saving is disabled.
    static int LoadOrCreateMetaData(void* buffer, int size);

    static bool LastActionSucceeded() { return sbLastActionSucceeded; }
    // Why the last slot save failed ("\"Slot1\": Permission denied") and its
    // storage code; "" and 0 when it failed without a storage error. A slot
    // save's storage error is logged at the debug level only: the save flow
    // that asked for it tells the player, and the log, itself.
    static const char* GetLastSaveError() { return sacLastSaveError; }
    static int GetLastSaveErrorCode() { return siLastSaveErrorCode; }
    static int GetLastSaveSlot() { return siLastSaveSlot; } // -1: none yet

    static void DisableSaving() { sbSavingEnabled = false; } // for the rest of the run
    static bool SavingIsEnabled() { return sbSavingEnabled; }
    static void SetAsynchronousWrite(bool asynchronous) { sbAsynchronousWrite = asynchronous; }
    // The game marks longer storage work (several files) as one operation.
    static void SetBusy(bool busy);
    // True while a transfer runs or the game is busy. Any thread.
    static bool IsOperationInProgress() { return suOperationFlags.load() != 0; }

    // Answers of this storage: always present, always room, nothing to delete.
    static int GetMediaState() { return 1; }
    static void SetMediaStateCallback(void (*)(int)) {}
    static bool QueryFreeSpace(void*, int) { return true; } // answers at once, calls no hook
    static bool IsSpaceSufficient() { return true; }
    static bool DeleteList() { return true; }
    static const char* GetDataSizeString() { return "data size unknown"; }

    // Blocking helpers for the game's first-run set-up.
    static bool SlotExists(unsigned int slot);
    static bool BannerExists();
    // Writes "banner.bin" whole; failures go to the error hook.
    static bool SaveBanner(const void* data, int size);

private:
    static bool _save(unsigned int slot, const char* title, const char* description, void* data, int size);
    static bool _canStart(const char* operation);
    static void _beginTransfer(int state, int size);
    static bool _failTransferStart(int code);
    static void _endLoadAtOnce();
    static void _finishOperation();
    static int _closeFile();
    // Forgets a running operation's transfer and completion state.
    static void _clearOperation();
    static void _reportError(int code);
    static void _setTransferRunning(bool running);
    static bool _writeWholeFile(const char* name, const void* data, int size);
    static void _onTransferDone(int result, void* user);

    static int seState;
    static bool sbInSave; // inside Save: its storage errors are the flow's to tell
    static char sacLastSaveError[160];
    static int siLastSaveErrorCode;
    static bool sbSavingEnabled;
    static bool sbAsynchronousWrite;
    static bool sbLastActionSucceeded;
    static bool sbFileOpen;
    static int siLastSaveSlot;
    static int siRequestedBytes;
    static InitStruct sInit;
    static void (*spFinishHook)(void*);
    static void* spFinishUser;
    static void (*spErrorHook)(int);
    // Written by the storage worker's callback, read by Update.
    enum : unsigned int
    {
        kOperationBusy = 0x1,
        kOperationTransfer = 0x2
    };
    static std::atomic<unsigned int> suOperationFlags;
    static std::atomic<bool> sbOperationComplete;
    static std::atomic<bool> sbOperationSucceeded;
    static std::atomic<bool> sbErrorPending;
    static std::atomic<int> siPendingError;
    static std::atomic<bool> sbOperationShort; // a read found fewer bytes than a save holds
    static std::atomic<int> siTransferred;
};

} // namespace Qorv
