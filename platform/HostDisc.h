#pragma once
// The disc stand-in: a read-only host directory. The whole tree is indexed when
// the root is set, so lookups are case-insensitive like the console's disc file
// system. Every path is relative to the root: an absolute path, a ".."
// component or a symbolic link in the tree never resolves.
#include <atomic>
#include <cstdint>

namespace Qorv {
namespace Platform {

// Drive states, as the console's drive reports them.
enum EDiscDriveStatus : int
{
    kDriveFatal = -1,
    kDriveIdle = 0,
    kDriveBusy = 1,
    kDriveWaiting = 2,
    kDriveCoverClosed = 3,
    kDriveNoDisc = 4,
    kDriveCoverOpen = 5,
    kDriveWrongDisc = 6,
    kDriveMotorStopped = 7,
    kDrivePausing = 8,
    kDriveIgnored = 9,
    kDriveCanceled = 10,
    kDriveRetry = 11,
};

// States of an asynchronous read command.
enum EDiscCommandState : int
{
    kCommandFatal = -1,
    kCommandDone = 0,
    kCommandBusy = 1,
    kCommandWaiting = 2,
    kCommandCanceled = 10,
};

// One asynchronous read. Owned by the caller; must outlive the command. The
// caller fills the request fields only while the command is idle (not busy or
// waiting): the worker copies them when it takes the command, runs the
// callback, and touches the command no more once its state is final.
struct SDiscCommand
{
    std::atomic<int> state{kCommandDone};
    int descriptor = -1;
    void* destination = nullptr;
    uint32_t count = 0;
    uint32_t offset = 0;
    long result = 0; // valid once the state is final
    // Runs on the disc worker thread with the bytes read (or -1), before the
    // state turns final.
    void (*done)(long result, void* user) = nullptr;
    void* user = nullptr;
};

// Sets the disc root and indexes it. False (and no disc) when it is not a
// readable directory.
bool DiscSetRoot(const char* directory);
// No disc: forgets the root and its index, as before the first root was set.
void DiscClearRoot();
// The root set last, "" before (and after DiscClearRoot).
const char* DiscGetRoot();

// Entry number of a path (separators "/"), -1 when absent or not confined.
int DiscLookup(const char* path);
bool DiscEntryIsDir(int entry);
uint32_t DiscEntrySize(int entry);
// Children of a directory entry in name order.
int DiscDirChildCount(int entry);
int DiscDirChild(int entry, int index);
// The entry's own name as on the host ("" for the root).
const char* DiscEntryName(int entry);

// The modification time of an entry as the host has it now (seconds and
// nanoseconds since 1970); the index keeps only what it saw when it was built.
// False when the entry is gone from the host.
bool DiscEntryModified(int entry, int64_t* seconds, int32_t* nanoseconds);

// Opens a file entry; a descriptor, or -1.
int DiscOpen(int entry);
void DiscClose(int descriptor);
// Reads at an offset; bytes read (0 at the end) or -1 on failure.
long DiscRead(int descriptor, void* destination, uint32_t count, uint32_t offset);

// True while the command is queued or being read.
bool DiscCommandPending(const SDiscCommand* command);
// Queues a read on the disc worker thread. False when the command is pending.
bool DiscReadAsync(SDiscCommand* command);
// Cancels a command that has not started; true when it was cancelled.
bool DiscCancel(SDiscCommand* command);
// Blocks until the command is no longer pending.
void DiscWait(const SDiscCommand* command);
// Blocks until no command is queued or being read, including reads that the
// finished ones' callbacks queued.
void DiscWaitIdle();

int DiscGetDriveStatus();
void DiscSetDriveStatus(int status);

// Test seams: host reads issued so far, and a switch that makes every read fail.
uint64_t DiscReadCount();
void DiscSetReadFailure(bool fail);

} // namespace Platform
} // namespace Qorv
