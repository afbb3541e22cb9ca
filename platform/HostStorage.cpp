/*
 * Keeps named files in one host directory so that a save is replaced whole or left as it was.
 * Writes go to a hidden temporary file beside the target; StorageClose flushes it, renames it over
 * the real name and flushes the directory. StorageInit must have opened the directory before names
 * can be used, and the calls find it in the shared sState. Asynchronous reads and writes go
 * through a single job slot, emptied by a worker thread or by StorageRunPending. Injected faults,
 * a forced check answer and a commit gate let a caller steer these paths.
 */
#include "platform/HostStorage.h"
#include "platform/HostTime.h"
#include "platform/Log.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace Qorv {
namespace Platform {

namespace {

// Counts the terminator, so the longest path has 4095 characters.
constexpr unsigned int kPathCapacity = 4096;

struct SStorageState
{
    // Open from StorageInit to StorageShutdown; -1 means not ready.
    int miDirectory = -1;
    char mszHome[kPathCapacity] = {};
    bool mbHomeRefused = false; // the last directory given could not be taken
};

SStorageState sState;
std::atomic<int> siFault{kFaultNone};

// One asynchronous operation at a time, run by a worker thread started on
// first use, or by StorageRunPending in manual mode.
struct SJob
{
    // The handle and the buffers stay the caller's and must live until the job has run.
    SStorageFile* mpFile = nullptr;
    // Target of a read; mpData is the source of a write, and a job sets only one of the two.
    void* mpBuffer = nullptr;
    const void* mpData = nullptr;
    uint32_t muSize = 0;
    bool mbWrite = false;
    StorageCallback mpCallback = nullptr;
    void* mpUser = nullptr;
};

struct SWorker
{
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::thread mThread;
    SJob mJob;
    // Set while mJob holds work nobody has taken; mbRunning takes over until the callback has
    // returned.
    bool mbQueued = false;
    bool mbRunning = false;
    bool mbStop = false;
    bool mbManual = false;

    // Destroying a std::thread that is still joinable ends the program, so the worker is joined
    // first.
    ~SWorker() { Stop(); }
    void Stop();
};

SWorker& worker()
{
    static SWorker sWorker;
    return sWorker;
}

int fault()
{
    return siFault.load();
}

// The last host error and the code it became, for StorageReason (calls run on the worker too).
std::atomic<int> siLastErrno{0};
// Kept beside the error so that StorageReason can tell whether the last host error belongs to the
// code it is asked about.
std::atomic<int> siLastErrnoCode{0};

int codeFromErrno(int error)
{
    switch (error)
    {
        case ENOENT:
            return kStorageNoFile;
        case EACCES:
        case EPERM:
        case EROFS:
            return kStorageAccess;
        case ENOSPC:
        // A used-up quota is reported like a full device.
        case EDQUOT:
            return kStorageNoSpace;
        case EIO:
            return kStorageCorrupt;
        case EEXIST:
            return kStorageExists;
        case EBUSY:
            return kStorageBusy;
        default:
            return kStorageFatal;
    }
}

// Takes the error as an argument, so the caller reads errno before another call can change it.
int resultFromErrno(int error)
{
    const int code = codeFromErrno(error);
    siLastErrno.store(error);
    siLastErrnoCode.store(code);
    return code;
}

// Without '/' and without a leading '.', a name can neither leave the directory, nor be "." or
// "..", nor match a temporary file. The length limit leaves room for a terminator in
// kStorageMaxName bytes.
bool isValidName(const char* name)
{
    if (!name || name[0] == '\0' || name[0] == '.')
        return false;
    size_t length = 0;
    for (const char* c = name; *c; ++c, ++length)
    {
        const bool allowed = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                             *c == '.' || *c == '_' || *c == '-';
        if (!allowed)
            return false;
    }
    return length < kStorageMaxName;
}

// The temporary file of a write: names never start with '.', so it cannot
// collide with a stored file.
void temporaryName(const char* name, char (&out)[kStorageMaxName + 8])
{
    // The dot, ".tmp" and the terminator add six bytes to the name, within the eight spare ones.
    std::snprintf(out, sizeof(out), ".%s.tmp", name);
}

bool isOpen(const SStorageFile* file)
{
    return file && file->miDescriptor >= 0;
}

bool isWriteMode(int mode)
{
    return mode == kStorageOpenWrite || mode == kStorageOpenReadWrite;
}

void resetHandle(SStorageFile* file)
{
    *file = SStorageFile();
}

// Reads on from the descriptor's current position. The result is below size only at the end of the
// file; after an error the code is returned in place of the count.
int readAll(int descriptor, void* buffer, uint32_t size)
{
    uint32_t done = 0;
    while (done < size)
    {
        const ssize_t count = ::read(descriptor, static_cast<char*>(buffer) + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return resultFromErrno(errno);
        if (count == 0)
            break;
        done += static_cast<uint32_t>(count);
    }
    return static_cast<int>(done);
}

int writeAll(int descriptor, const void* data, uint32_t size)
{
    const int injected = fault();
    if (injected == kFaultWriteFails)
        return kStorageCorrupt;
    // The short-write fault really writes the first half, 50 of 101 bytes, and the count returned
    // then makes writeToHandle mark the handle as failed.
    const uint32_t limit = injected == kFaultWriteShort ? size / 2 : size;
    uint32_t done = 0;
    while (done < limit)
    {
        const ssize_t count = ::write(descriptor, static_cast<const char*>(data) + done, limit - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return resultFromErrno(errno);
        done += static_cast<uint32_t>(count);
    }
    return static_cast<int>(done);
}

// Writes and records the outcome on the handle; a short or failed write
// poisons it so that close keeps the old file.
int writeToHandle(SStorageFile* file, const void* data, uint32_t size, bool flush)
{
    int result = writeAll(file->miDescriptor, data, size);
    // A failed flush replaces the byte count with an error code, so the comparison below marks the
    // handle as failed for that too.
    if (result == static_cast<int>(size) && flush && ::fdatasync(file->miDescriptor) != 0)
        result = resultFromErrno(errno);
    if (result == static_cast<int>(size))
        file->mbWritten = true;
    else
        file->mbFailed = true;
    return result;
}

void runJob(const SJob& job)
{
    // An asynchronous write is flushed before its callback reports it; StorageWrite leaves the
    // flush to the close.
    const int result = job.mbWrite ? writeToHandle(job.mpFile, job.mpData, job.muSize, true)
                                   : readAll(job.mpFile->miDescriptor, job.mpBuffer, job.muSize);
    if (job.mpCallback)
        job.mpCallback(result, job.mpUser);
}

// Set on the worker: an operation started from a callback must not wait for
// the worker on the worker.
thread_local bool tlbOnStorageWorker = false;

// Holds the lock except while a job runs, so callers can look at the flags during slow transfers.
void workerMain(SWorker* w)
{
    tlbOnStorageWorker = true;
    std::unique_lock<std::mutex> lock(w->mMutex);
    for (;;)
    {
        w->mWake.wait(lock, [w] { return w->mbStop || (w->mbQueued && !w->mbManual); });
        // A job still queued when Stop comes is run first and the loop ends on the next pass. In
        // manual mode it is left alone, and Stop drops it.
        if (!w->mbQueued || w->mbManual)
            break; // stopping with nothing to finish
        const SJob job = w->mJob;
        w->mbQueued = false;
        // Both flags change under one lock, so StorageWaitIdle cannot see a gap between queued and
        // running.
        w->mbRunning = true;
        lock.unlock();
        runJob(job);
        lock.lock();
        w->mbRunning = false;
        w->mIdle.notify_all();
    }
}

void SWorker::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mbStop = true;
    }
    mWake.notify_all();
    // Joined without the lock, which the worker needs to finish its job and leave the loop.
    if (mThread.joinable())
        mThread.join();
    // Clearing the flags allows a fresh start: after the join the thread is no longer joinable, so
    // the next enqueue creates a new one.
    std::lock_guard<std::mutex> lock(mMutex);
    mbStop = false;
    mbQueued = false;
}

int enqueue(const SJob& job)
{
    // Results are returned as int, hence the limit of 0x7FFFFFFF bytes. A null buffer is accepted
    // only with size 0.
    if (!isOpen(job.mpFile) || job.muSize > 0x7FFFFFFFu || (job.muSize > 0 && !job.mpBuffer && !job.mpData))
        return kStorageInvalid;
    if (job.mbWrite != isWriteMode(job.mpFile->miMode))
        return kStorageAccess;
    if (fault() == kFaultBusy)
        return kStorageBusy;
    SWorker& w = worker();
    bool manual = false;
    {
        std::lock_guard<std::mutex> lock(w.mMutex);
        // mbRunning is still set during a callback, so an operation started from one gets
        // kStorageBusy.
        if (w.mbQueued || w.mbRunning)
            return kStorageBusy;
        // Remembered for the test after the lock is gone: in manual mode nothing would finish the
        // job.
        manual = w.mbManual;
        w.mJob = job;
        w.mbQueued = true;
        // The thread starts with the first job and is kept for later ones; in manual mode none is
        // needed.
        if (!w.mbManual && !w.mThread.joinable())
            w.mThread = std::thread(workerMain, &w);
    }
    w.mWake.notify_all();
    // Under virtual time the operation takes no time: it is done when this
    // returns, so a headless run sees it finish at the same point every time.
    if (IsVirtualTime() && !manual && !tlbOnStorageWorker)
        StorageWaitIdle();
    return kStorageOk;
}

// Creates each level by cutting the path at every '/' in turn, then restoring it: "/a/b" makes
// "/a", then "/a/b". The buffer must therefore be writable. Levels that exist are accepted, and
// new ones are open to the owner only.
bool makeDirectories(char* path)
{
    // Starts past the first character, so a leading '/' does not leave an empty path to create.
    for (char* c = path + 1; *c; ++c)
    {
        if (*c != '/')
            continue;
        *c = '\0';
        const bool made = ::mkdir(path, 0700) == 0 || errno == EEXIST;
        *c = '/';
        if (!made)
            return false;
    }
    return ::mkdir(path, 0700) == 0 || errno == EEXIST;
}

// The length of the full path, which does not fit when it reaches the
// capacity: a cut path could name another directory.
size_t defaultHome(const char* title, char (&path)[kPathCapacity])
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    int length = 0;
    // A relative XDG_DATA_HOME is ignored in favour of HOME.
    if (dataHome && dataHome[0] == '/')
        length = std::snprintf(path, sizeof(path), "%s/qorv/%s", dataHome, title);
    else
    {
        const char* home = std::getenv("HOME");
        length = std::snprintf(path, sizeof(path), "%s/.local/share/qorv/%s", home && home[0] ? home : ".", title);
    }
    // A formatting error is returned as the full capacity, which the caller treats as too long.
    return length < 0 ? sizeof(path) : static_cast<size_t>(length);
}

// Opens without blocking (a FIFO would wait for a writer, or a reader) and
// takes regular files only: anything else is refused with kStorageAccess.
int openRegular(const char* name, int flags)
{
    const int descriptor = ::openat(sState.miDirectory, name, flags | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
    {
        // ENXIO: a FIFO without a reader; EISDIR: a directory opened to write.
        return errno == ENXIO || errno == EISDIR ? kStorageAccess : resultFromErrno(errno);
    }
    struct stat status;
    int result = kStorageOk;
    // Examines the open descriptor rather than the name, so the file checked is the file used.
    if (::fstat(descriptor, &status) != 0)
        result = resultFromErrno(errno);
    else if (!S_ISREG(status.st_mode))
        result = kStorageAccess;
    if (result != kStorageOk)
    {
        ::close(descriptor);
        return result;
    }
    // Non-blocking mode served only the open; the transfers that follow expect ordinary blocking
    // calls.
    const int modes = ::fcntl(descriptor, F_GETFL);
    if (modes < 0 || ::fcntl(descriptor, F_SETFL, modes & ~O_NONBLOCK) != 0)
    {
        result = resultFromErrno(errno);
        ::close(descriptor);
        return result;
    }
    // Callers tell a descriptor from an error code by its sign.
    return descriptor;
}

int checkReady(const char* name)
{
    if (sState.miDirectory < 0)
        return kStorageNotReady;
    if (!isValidName(name))
        return kStorageInvalid;
    return fault() == kFaultBusy ? kStorageBusy : kStorageOk;
}

bool isTemporaryName(const char* name)
{
    const size_t length = std::strlen(name);
    // The shortest name temporaryName can make is ".a.tmp", six characters, so ".tmp" and "..tmp"
    // are left alone.
    return name[0] == '.' && length > 5 && std::strcmp(name + length - 4, ".tmp") == 0;
}

// Temporary files are writes that never committed (a crash cut them short):
// nothing may read them.
void removeLeftoverTemporaries()
{
    // closedir closes the descriptor it was given, so it gets a duplicate and the directory stays
    // open. Duplicates share one read position, hence the rewind.
    const int descriptor = ::dup(sState.miDirectory);
    DIR* directory = descriptor >= 0 ? ::fdopendir(descriptor) : nullptr;
    if (!directory)
    {
        if (descriptor >= 0)
            ::close(descriptor);
        Log::Warning("Storage", "cannot list \"%s\": %s", sState.mszHome, std::strerror(errno));
        return;
    }
    ::rewinddir(directory);
    unsigned int removed = 0;
    while (const dirent* entry = ::readdir(directory))
    {
        if (!isTemporaryName(entry->d_name))
            continue;
        if (::unlinkat(sState.miDirectory, entry->d_name, 0) == 0)
            ++removed;
        else
            Log::Warning("Storage", "cannot remove \"%s\": %s", entry->d_name, std::strerror(errno));
    }
    ::closedir(directory);
    if (removed != 0)
        Log::Info("Storage", "removed %u unfinished write%s", removed, removed == 1 ? "" : "s");
}

int closeDescriptor(int descriptor)
{
    const int closed = ::close(descriptor);
    // The fault is applied after the real close, so even a test of failure leaks no descriptor.
    if (fault() == kFaultCloseFails)
        return kStorageCorrupt;
    // The descriptor is gone even when close reports an error: never retried.
    return closed == 0 || errno == EINTR ? kStorageOk : resultFromErrno(errno);
}

// On POSIX systems a rename is sure to last through a crash only once the directory itself has
// been flushed.
int syncDirectory()
{
    if (::fsync(sState.miDirectory) != 0)
        return resultFromErrno(errno);
    return fault() == kFaultDirectorySyncFails ? kStorageCorrupt : kStorageOk;
}

// Commits run one at a time past this gate, which a forced exit closes.
struct SCommitGate
{
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mbCommitting = false;
    bool mbHeld = false;
};

SCommitGate& commitGate()
{
    static SCommitGate sGate;
    return sGate;
}

int commitWriteNow(SStorageFile* file);

int commitWrite(SStorageFile* file)
{
    SCommitGate& gate = commitGate();
    {
        std::unique_lock<std::mutex> lock(gate.mMutex);
        // Waits for a running commit as well as for a hold. The mutex is released before the
        // commit itself, so StorageHoldCommits can take it meanwhile.
        gate.mChanged.wait(lock, [&gate] { return !gate.mbHeld && !gate.mbCommitting; });
        gate.mbCommitting = true;
    }
    const int result = commitWriteNow(file);
    {
        std::lock_guard<std::mutex> lock(gate.mMutex);
        gate.mbCommitting = false;
    }
    // Wakes both other commits in line and a holder waiting for this one to end.
    gate.mChanged.notify_all();
    return result;
}

// The data reach the device before the rename, and the rename before success
// is reported: a write that reports success survives a crash.
int commitWriteNow(SStorageFile* file)
{
    char temporary[kStorageMaxName + 8];
    temporaryName(file->mszName, temporary);
    // A handle closed without a write leaves the old file alone. A successful write of 0 bytes
    // does count, and commits an empty file.
    const bool commit = file->mbWritten && !file->mbFailed;
    int result = kStorageOk;
    if (commit && ::fsync(file->miDescriptor) != 0)
        result = resultFromErrno(errno);
    // Closed whatever fsync said, so the descriptor is not leaked; the earlier error takes
    // precedence.
    const int closed = closeDescriptor(file->miDescriptor);
    if (result == kStorageOk)
        result = closed;
    if (!commit || result != kStorageOk)
    {
        ::unlinkat(sState.miDirectory, temporary, 0);
        // For an abandoned write this is only the outcome of the close; the write call has already
        // returned its own failure.
        return result;
    }
    if (fault() == kFaultCrashBeforeRename)
        return kStorageFatal; // the temporary file stays, as after a crash
    // The rename swaps the file in one step, so a reader finds either the old contents or the new.
    if (::renameat(sState.miDirectory, temporary, sState.miDirectory, file->mszName) != 0)
    {
        result = resultFromErrno(errno);
        ::unlinkat(sState.miDirectory, temporary, 0);
        return result;
    }
    result = syncDirectory();
    if (result != kStorageOk)
        Log::Error("Storage", "\"%s\" was replaced but the directory could not be flushed", file->mszName);
    return result;
}

} // namespace

// Only records the path; StorageInit creates and opens it. The title becomes part of the default
// path, so one that is no valid name is replaced by "default".
int StorageSetHomeDirectory(const char* directory, const char* title)
{
    sState.mbHomeRefused = false;
    size_t length = 0;
    if (directory && directory[0])
    {
        length = std::strlen(directory);
        if (length < kPathCapacity)
            std::memcpy(sState.mszHome, directory, length + 1);
    }
    else
        length = defaultHome(isValidName(title) ? title : "default", sState.mszHome);
    // Covers both branches: the length leaves out the terminator, so a length equal to the
    // capacity is already too long.
    if (length < kPathCapacity)
        return kStorageOk;
    Log::Error("Storage", "the save directory path is longer than the host allows (%zu characters, at most %u)", length,
               kPathCapacity - 1);
    sState.mszHome[0] = '\0';
    sState.mbHomeRefused = true;
    return kStorageInvalid;
}

int StorageInit()
{
    if (sState.miDirectory >= 0)
        return kStorageOk;
    // A refused directory must not quietly turn into the default one, although the path is empty
    // in both cases.
    if (sState.mbHomeRefused)
        return kStorageInvalid;
    if (sState.mszHome[0] == '\0' && StorageSetHomeDirectory(nullptr, nullptr) != kStorageOk)
        return kStorageInvalid;
    // makeDirectories changes its argument while it works, so it gets a copy.
    char path[kPathCapacity];
    std::snprintf(path, sizeof(path), "%s", sState.mszHome);
    if (!makeDirectories(path))
    {
        // Taken before the logging, which may change errno.
        const int result = resultFromErrno(errno);
        Log::Error("Storage", "cannot create \"%s\": %s", sState.mszHome, std::strerror(errno));
        return result;
    }
    sState.miDirectory = ::open(sState.mszHome, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sState.miDirectory < 0)
    {
        Log::Error("Storage", "cannot open \"%s\": %s", sState.mszHome, std::strerror(errno));
        return resultFromErrno(errno);
    }
    Log::Info("Storage", "saves go to \"%s\"", sState.mszHome);
    // Also drops names that StorageCreate reserved but nobody wrote to, since those exist only as
    // temporary files.
    removeLeftoverTemporaries();
    return kStorageOk;
}

// The order matters: running jobs still use the directory, so it is closed last. A job queued in
// manual mode is not waited for; Stop discards it without its callback.
void StorageShutdown()
{
    StorageWaitIdle();
    worker().Stop();
    if (sState.miDirectory >= 0)
        ::close(sState.miDirectory);
    sState.miDirectory = -1;
}

int StorageGetHomeDir(char* path, uint32_t capacity)
{
    if (sState.miDirectory < 0)
        return kStorageNotReady;
    // The terminator must fit too, so a capacity equal to the path's length is refused.
    if (!path || std::strlen(sState.mszHome) >= capacity)
        return kStorageInvalid;
    std::memcpy(path, sState.mszHome, std::strlen(sState.mszHome) + 1);
    return kStorageOk;
}

// Reserves a name by leaving an empty temporary file, which a later StorageOpen for writing
// accepts. StorageExists stays false until the first commit.
int StorageCreate(const char* name)
{
    const int ready = checkReady(name);
    if (ready != kStorageOk)
        return ready;
    struct stat status;
    if (::fstatat(sState.miDirectory, name, &status, AT_SYMLINK_NOFOLLOW) == 0)
        return kStorageExists;
    if (errno != ENOENT)
        return resultFromErrno(errno);
    // Only the temporary file: the file itself appears when its first write commits.
    char temporary[kStorageMaxName + 8];
    temporaryName(name, temporary);
    const int descriptor = openRegular(temporary, O_WRONLY | O_CREAT);
    if (descriptor < 0)
        return descriptor;
    return closeDescriptor(descriptor);
}

// Reading opens the stored file itself. Both write modes open an emptied temporary file, so the
// old contents stay readable until the close and a save must be written whole.
int StorageOpen(const char* name, int mode, SStorageFile* file)
{
    if (!file || isOpen(file) || (mode != kStorageOpenRead && !isWriteMode(mode)))
        return kStorageInvalid;
    const int ready = checkReady(name);
    if (ready != kStorageOk)
        return ready;
    int descriptor = -1;
    if (mode == kStorageOpenRead)
        descriptor = openRegular(name, O_RDONLY);
    else
    {
        char temporary[kStorageMaxName + 8];
        temporaryName(name, temporary);
        struct stat status;
        const bool present = ::fstatat(sState.miDirectory, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
        // Either the file or its reservation must exist, and status describes whichever was found
        // for the type check below.
        if (!present &&
            (errno != ENOENT || ::fstatat(sState.miDirectory, temporary, &status, AT_SYMLINK_NOFOLLOW) != 0))
            return resultFromErrno(errno); // neither there nor reserved
        if (!S_ISREG(status.st_mode))
            return kStorageAccess;
        descriptor = openRegular(temporary, O_WRONLY | O_CREAT | O_TRUNC);
    }
    if (descriptor < 0)
        return descriptor;
    // Done only after everything has succeeded, so a failed open leaves the caller's handle as it
    // was.
    resetHandle(file);
    file->miDescriptor = descriptor;
    file->miMode = mode;
    std::snprintf(file->mszName, sizeof(file->mszName), "%s", name);
    return kStorageOk;
}

int StorageRead(SStorageFile* file, void* buffer, uint32_t size)
{
    if (!isOpen(file) || size > 0x7FFFFFFFu || (size > 0 && !buffer))
        return kStorageInvalid;
    if (file->miMode != kStorageOpenRead)
        return kStorageAccess;
    if (fault() == kFaultBusy)
        return kStorageBusy;
    return readAll(file->miDescriptor, buffer, size);
}

int StorageWrite(SStorageFile* file, const void* data, uint32_t size)
{
    if (!isOpen(file) || size > 0x7FFFFFFFu || (size > 0 && !data))
        return kStorageInvalid;
    if (!isWriteMode(file->miMode))
        return kStorageAccess;
    if (fault() == kFaultBusy)
        return kStorageBusy;
    // Not flushed here; commitWriteNow flushes once for all the writes of the handle.
    return writeToHandle(file, data, size, false);
}

// Commits a write handle and simply closes a read handle. The handle is reset even on failure, so
// a commit cannot be retried through it. It can block while commits are held, and must not be
// called while an asynchronous job still uses the handle.
int StorageClose(SStorageFile* file)
{
    if (!isOpen(file))
        return kStorageInvalid;
    int result = kStorageOk;
    if (isWriteMode(file->miMode))
        result = commitWrite(file);
    else
        result = closeDescriptor(file->miDescriptor);
    resetHandle(file);
    return result;
}

// Removes the committed file only; a pending temporary file stays. A missing file gives
// kStorageNoFile.
int StorageDelete(const char* name)
{
    const int ready = checkReady(name);
    if (ready != kStorageOk)
        return ready;
    if (::unlinkat(sState.miDirectory, name, 0) != 0)
        return resultFromErrno(errno);
    return kStorageOk;
}

bool StorageExists(const char* name)
{
    if (sState.miDirectory < 0 || !isValidName(name))
        return false;
    struct stat status;
    return ::fstatat(sState.miDirectory, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

int StorageReadAsync(SStorageFile* file, void* buffer, uint32_t size, StorageCallback callback, void* user)
{
    SJob job;
    job.mpFile = file;
    job.mpBuffer = buffer;
    job.muSize = size;
    job.mpCallback = callback;
    job.mpUser = user;
    // kStorageOk means the job was accepted; the byte count or error goes to the callback. A
    // refused job never calls it.
    return enqueue(job);
}

int StorageWriteAsync(SStorageFile* file, const void* data, uint32_t size, StorageCallback callback, void* user)
{
    SJob job;
    job.mpFile = file;
    job.mpData = data;
    job.muSize = size;
    job.mbWrite = true;
    job.mpCallback = callback;
    job.mpUser = user;
    return enqueue(job);
}

namespace {
// A negative value means that no answer is forced and the host is asked.
std::atomic<int> siCheckAnswer{-1};
}

// The return value says whether the check could be made, and the bits in answer say what is
// lacking; 0 there means there is room.
int NANDCheck(uint32_t blocks, uint32_t files, uint32_t* answer)
{
    if (!answer)
        return kStorageInvalid;
    if (sState.miDirectory < 0)
        return kStorageNotReady;
    const int injected = siCheckAnswer.load();
    if (injected >= 0)
    {
        *answer = static_cast<uint32_t>(injected);
        return kStorageOk;
    }
    struct statvfs space;
    if (::fstatvfs(sState.miDirectory, &space) != 0)
        return resultFromErrno(errno);
    *answer = 0;
    const unsigned long long freeBytes =
        static_cast<unsigned long long>(space.f_bavail) * static_cast<unsigned long long>(space.f_frsize);
    // The division rounds down, so a partly free block does not count: with two and a half blocks
    // free, a request for three sets the bit.
    if (freeBytes / kNANDBlockSize < blocks)
        *answer |= kNANDCheckNoBlocks;
    // File systems without a file table report no files at all: no limit.
    if (space.f_files != 0 && space.f_favail < files)
        *answer |= kNANDCheckNoFiles;
    return kStorageOk;
}

void StorageSetCheckAnswer(int answer)
{
    siCheckAnswer.store(answer);
}

// Closes the gate first and then waits for the commit in progress, so none can slip in between. On
// return no commit is running, and new ones block until StorageReleaseCommits.
void StorageHoldCommits()
{
    SCommitGate& gate = commitGate();
    std::unique_lock<std::mutex> lock(gate.mMutex);
    gate.mbHeld = true;
    gate.mChanged.wait(lock, [&gate] { return !gate.mbCommitting; });
}

void StorageReleaseCommits()
{
    SCommitGate& gate = commitGate();
    {
        std::lock_guard<std::mutex> lock(gate.mMutex);
        gate.mbHeld = false;
    }
    gate.mChanged.notify_all();
}

void StorageSetFault(EStorageFault injected)
{
    siFault.store(injected);
}

void StorageSetManualCompletion(bool manual)
{
    SWorker& w = worker();
    {
        std::lock_guard<std::mutex> lock(w.mMutex);
        w.mbManual = manual;
        // Leaving manual mode hands a waiting job to the worker, which may never have been
        // started.
        if (!manual && w.mbQueued && !w.mThread.joinable())
            w.mThread = std::thread(workerMain, &w);
    }
    w.mWake.notify_all();
}

// Runs the queued job and its callback on the calling thread, with the same flag changes as the
// worker; false when nothing is queued.
bool StorageRunPending()
{
    SWorker& w = worker();
    SJob job;
    {
        std::lock_guard<std::mutex> lock(w.mMutex);
        if (!w.mbQueued)
            return false;
        job = w.mJob;
        w.mbQueued = false;
        w.mbRunning = true;
    }
    runJob(job);
    {
        std::lock_guard<std::mutex> lock(w.mMutex);
        w.mbRunning = false;
    }
    w.mIdle.notify_all();
    return true;
}

void StorageWaitIdle()
{
    SWorker& w = worker();
    std::unique_lock<std::mutex> lock(w.mMutex);
    // In manual mode a queued job does not count, since this wait could otherwise last until
    // someone else ran it.
    w.mIdle.wait(lock, [&w] { return !w.mbRunning && (!w.mbQueued || w.mbManual); });
}

const char* StorageReason(int code)
{
    // The host's own text is used only when the last recorded error became this very code;
    // otherwise the fixed texts below apply, as for codes that came from a check and not from the
    // host.
    if (code != kStorageOk && siLastErrno.load() != 0 && siLastErrnoCode.load() == code)
        return std::strerror(siLastErrno.load());
    switch (code)
    {
        case kStorageOk:
            return "no error";
        case kStorageAccess:
            return "access refused";
        case kStorageBusy:
            return "the device is busy";
        case kStorageCorrupt:
            return "the device failed to read or write";
        case kStorageExists:
            return "the file exists already";
        case kStorageInvalid:
            return "bad name, handle, slot or size";
        case kStorageNoSpace:
            return "the device is full";
        case kStorageNoFile:
            return "no such file";
        case kStorageShortTransfer:
            return "fewer bytes moved than asked for";
        case kStorageNotReady:
            return "storage is not started";
        default:
            return "the host failed";
    }
}

} // namespace Platform
} // namespace Qorv
