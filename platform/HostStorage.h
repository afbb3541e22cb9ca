#pragma once
// The internal-storage stand-in: one host directory per title holding flat
// files ("Slot0", "metadata", "banner.bin"). Names are plain file names, never
// paths: 1 to 31 characters of letters, digits, '.', '_' and '-', not starting
// with '.'.
//
// A file opened for writing is written to a temporary file beside it; closing
// flushes it to the device and renames it over the old file, so a crash at any
// moment leaves either the old or the new file, never a mix. A handle whose
// write failed, or that wrote nothing, leaves the old file as it was. A new
// file takes the same path: creating one only reserves its temporary file, and
// the file appears when its first write is committed, so a crash before that
// leaves no empty file to pass for a saved one. Temporary files a crash left
// behind are removed by StorageInit.
//
// One asynchronous read or write runs at a time on a worker thread; its
// callback runs there too and must only set flags (atomics) for the main
// thread. Everything else is called from the main thread.
#include <cstdint>

namespace Qorv {
namespace Platform {

// Results: 0 or a byte count for success, these negative codes for failure.
enum EStorageResult : int
{
    kStorageOk = 0,
    kStorageAccess = -1,         // permission denied, or a handle used against its mode
    kStorageBusy = -3,           // the device or the worker is busy
    kStorageCorrupt = -4,        // the device failed to read or write
    kStorageExists = -6,         // create: the file exists already
    kStorageInvalid = -8,        // bad name, handle, slot or size
    kStorageNoSpace = -11,       // the device is full
    kStorageNoFile = -12,        // open: no such file
    kStorageShortTransfer = -32, // fewer bytes were read or written than asked for
    kStorageNotReady = -64,      // StorageInit has not succeeded
    kStorageFatal = -128,        // anything else
};

enum EStorageOpenMode : int
{
    kStorageOpenRead = 1,
    kStorageOpenWrite = 2,
    kStorageOpenReadWrite = 3, // as kStorageOpenWrite: the file is replaced at close
};

constexpr unsigned int kStorageMaxName = 32;

// Why a call failed with code, in words: the host's own reason for the last
// host failure that gave that code, else what the code means.
const char* StorageReason(int code);

// An open file. Plain data owned by the caller; valid from a successful
// StorageOpen to StorageClose.
struct SStorageFile
{
    int miDescriptor = -1; // the file read, or the temporary file written
    int miMode = 0;
    bool mbWritten = false; // something was written: close replaces the file
    bool mbFailed = false;  // a write failed: close discards what was written
    char mszName[kStorageMaxName] = {};
};

// Result: the byte count or a negative code. Runs on the worker thread (or in
// StorageRunPending).
using StorageCallback = void (*)(int result, void* user);

// The title's directory. Null directory: "<data home>/qorv/<title>", the data
// home being $XDG_DATA_HOME or ~/.local/share. Takes effect at the next
// StorageInit. A path longer than the host allows is refused (kStorageInvalid,
// with a message), never cut short, and StorageInit fails until another is set.
int StorageSetHomeDirectory(const char* directory, const char* title);
// Creates the directory (owner only) when missing, opens it, logs where it is
// (the one line that tells a player where the saves go) and removes the
// temporary files of writes that never committed.
int StorageInit();
// Waits for the running asynchronous operation, then closes the directory.
void StorageShutdown();
// The host path of the directory; kStorageNotReady before StorageInit.
int StorageGetHomeDir(char* path, uint32_t capacity);

// Reserves a new file (owner read and write): it can then be opened for
// writing, and exists once that write is committed. kStorageExists when the
// file is there already.
int StorageCreate(const char* name);
// The file must exist, or be reserved for writing (kStorageNoFile).
int StorageOpen(const char* name, int mode, SStorageFile* file);
// Byte count (short at the end of the file) or a negative code.
int StorageRead(SStorageFile* file, void* buffer, uint32_t size);
int StorageWrite(SStorageFile* file, const void* data, uint32_t size);
// Commits a write (flush, close, rename over the old file, flush the
// directory); a failure of any step is the result, and a failure before the
// rename keeps the old file. The handle is closed whatever the result.
int StorageClose(SStorageFile* file);
int StorageDelete(const char* name);
bool StorageExists(const char* name);

// kStorageOk when started; the callback follows. kStorageBusy while another
// asynchronous operation runs. Under virtual time (a headless run) the
// operation has finished when the call returns.
int StorageReadAsync(SStorageFile* file, void* buffer, uint32_t size, StorageCallback callback, void* user);
int StorageWriteAsync(SStorageFile* file, const void* data, uint32_t size, StorageCallback callback, void* user);

// Whether the storage has room for a title's saves: the free 16 KiB blocks and
// the free files of the directory's file system against what is asked. The
// answer holds kNANDCheckNoBlocks and kNANDCheckNoFiles for what is short;
// the result is kStorageOk, or a failure of the check itself.
enum ENANDCheckAnswer : uint32_t
{
    kNANDCheckNoBlocks = 0x4,
    kNANDCheckNoFiles = 0x8,
};
constexpr uint32_t kNANDBlockSize = 16384;
int NANDCheck(uint32_t blocks, uint32_t files, uint32_t* answer);
// Test seam: a non-negative value is the answer of every later check.
void StorageSetCheckAnswer(int answer);

// For an exit that skips the shutdown: waits for a file being replaced to be
// committed and holds every later commit back (they wait), so the process can
// end at once and still leave each file old or new. Release lets them go on.
void StorageHoldCommits();
void StorageReleaseCommits();

// Test seams.
enum EStorageFault : int
{
    kFaultNone,
    kFaultBusy,               // every call answers kStorageBusy
    kFaultWriteFails,         // writes fail with kStorageCorrupt, nothing written
    kFaultWriteShort,         // writes stop halfway and report the short count
    kFaultCrashBeforeRename,  // a commit stops after the temporary file is flushed, as a crash would
    kFaultCloseFails,         // closing a file reports an I/O error
    kFaultDirectorySyncFails, // flushing the directory after a rename reports an I/O error
};
void StorageSetFault(EStorageFault fault);
// Manual: asynchronous operations wait for StorageRunPending instead of the worker.
void StorageSetManualCompletion(bool manual);
// Runs the waiting asynchronous operation on this thread; false when none waits.
bool StorageRunPending();
// Blocks until no asynchronous operation is waiting or running on the worker.
void StorageWaitIdle();

} // namespace Platform
} // namespace Qorv
