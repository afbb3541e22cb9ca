/*
 * Serves files and directories of the host disc from two fixed pools of handles. Init builds the
 * pools and must succeed before Open or OpenDir, which search them without a null test. Open and
 * OpenDir claim a free slot under mPoolMutex, and Close and CloseDir release it. Read works
 * through a per-handle cache window or straight into the caller's buffer, while ReadAsync queues
 * the handle's one command, whose state GetAsyncStatus reports. Operations that would change the
 * disc fail.
 */
#include "engine/core/io/DiscDevice.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "platform/HostDisc.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <new>

namespace Qorv {
namespace FileIO {

namespace {

// Calendar time in UTC; all zero when the host cannot tell.
DateAndTime modifiedTime(int entry)
{
    DateAndTime out;
    int64_t seconds = 0;
    int32_t nanoseconds = 0;
    if (!Platform::DiscEntryModified(entry, &seconds, &nanoseconds))
        return out;
    const std::time_t stamp = static_cast<std::time_t>(seconds);
    std::tm calendar = {};
    if (!gmtime_r(&stamp, &calendar))
        return out;
    // The C calendar counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become
    // 2024 and 1. Milliseconds are cut, not rounded: 250999999 ns gives 250.
    out.muYear = static_cast<uint32_t>(calendar.tm_year + 1900);
    out.muMonth = static_cast<uint32_t>(calendar.tm_mon + 1);
    out.muDay = static_cast<uint32_t>(calendar.tm_mday);
    out.muHour = static_cast<uint32_t>(calendar.tm_hour);
    out.muMinute = static_cast<uint32_t>(calendar.tm_min);
    out.muSecond = static_cast<uint32_t>(calendar.tm_sec);
    out.muMilliSecond = static_cast<uint32_t>(nanoseconds / 1000000);
    return out;
}

} // namespace

// One slot of the file pool. The cache holds the file bytes from windowStart up to windowStart +
// windowLength, and position is independent of that window. The handle has a single command, so it
// carries one asynchronous read at a time.
struct DiscDevice::FileInfo : public File
{
    // The 32 extra bytes leave room to move the start up to a 32-byte boundary.
    uint8_t cacheStorage[kCacheSize + 32];
    uint8_t* cache = nullptr; // 32-byte aligned inside cacheStorage
    uint32_t windowStart = 0;
    uint32_t windowLength = 0;
    uint32_t position = 0;
    uint32_t size = 0;
    int descriptor = -1;
    Platform::SDiscCommand command;
    bool open = false;
    bool asyncIssued = false;
    std::atomic<bool> asyncCompleted{false};
};

// One slot of the directory pool: entry is the open directory and cursor the number of the child
// that ReadDir returns next.
struct DiscDevice::DirInfo : public Dir
{
    int entry = -1;
    int cursor = 0;
    bool inUse = false;
};

namespace {

Memory::Token sFileIOToken(Memory::kPermanent, "FileIO", Memory::kCategoryNone, 0);

void _onAsyncDone(long, void* user)
{
    static_cast<DiscDevice::FileInfo*>(user)->asyncCompleted.store(true);
}

// Cancels a queued read and waits out one the disc worker has already started.
void _settleAsync(DiscDevice::FileInfo* info)
{
    Platform::DiscCancel(&info->command);
    Platform::DiscWait(&info->command);
}

} // namespace

DiscDevice::DiscDevice(unsigned int maxFiles, unsigned int maxDirs) : muMaxFiles(maxFiles), muMaxDirs(maxDirs)
{}

bool DiscDevice::Init(Status* status)
{
    // A repeated call keeps the existing pools and any handles open in them.
    if (!mpFiles)
    {
        void* files = Memory::Malloc(sizeof(FileInfo) * muMaxFiles, &sFileIOToken, 32);
        void* dirs = Memory::Malloc(sizeof(DirInfo) * muMaxDirs, &sFileIOToken, alignof(DirInfo));
        if (!files || !dirs)
        {
            // Both pools or none: the one that was obtained is released, and mpFiles stays null so
            // that Init can be tried again.
            Memory::Free(files);
            Memory::Free(dirs);
            Status(Status::kFailure, kDetailNoFileHandle).CopyTo(status);
            return false;
        }
        mpFiles = static_cast<FileInfo*>(files);
        mpDirs = static_cast<DirInfo*>(dirs);
        for (unsigned int i = 0; i < muMaxFiles; ++i)
        {
            FileInfo* info = new (&mpFiles[i]) FileInfo;
            uintptr_t base = reinterpret_cast<uintptr_t>(info->cacheStorage);
            // Rounds up to the next 32-byte boundary: an address ending in 8 modulo 32 moves by
            // 24, an aligned one by 0 thanks to the outer mask.
            info->cache = info->cacheStorage + ((32 - (base & 31)) & 31);
            info->SetDevice(this);
        }
        for (unsigned int i = 0; i < muMaxDirs; ++i)
            new (&mpDirs[i]) DirInfo;
        for (unsigned int i = 0; i < muMaxDirs; ++i)
            mpDirs[i].SetDevice(this);
    }
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

unsigned int DiscDevice::GetDeviceSpecificFileNameLength(const char* name)
{
    return name ? static_cast<unsigned int>(std::strlen(name)) : 0;
}

bool DiscDevice::GetDeviceSpecificFileName(const char* name, char* out, unsigned int capacity, Status* status)
{
    // A length equal to the capacity is refused too, since the terminator needs a byte: a name of
    // 7 characters needs a capacity of 8.
    if (!name || !out || GetDeviceSpecificFileNameLength(name) >= capacity)
    {
        Status(Status::kFailure, kDetailNotFound).CopyTo(status);
        return false;
    }
    std::memcpy(out, name, std::strlen(name) + 1);
    return true;
}

File* DiscDevice::Open(const char* path, uint32_t, Status* status)
{
    // Held from the search until the slot is marked open, so two threads cannot claim the same
    // one.
    std::lock_guard<std::mutex> lock(mPoolMutex);
    FileInfo* info = nullptr;
    for (unsigned int i = 0; i < muMaxFiles && !info; ++i)
    {
        if (!mpFiles[i].open)
            info = &mpFiles[i];
    }
    if (!info)
    {
        Status(Status::kFailure, kDetailNoFileHandle).CopyTo(status);
        return nullptr;
    }
    int entry = Platform::DiscLookup(path);
    // A missing path and a directory both give -1 and are reported alike as not found. The slot
    // has not been marked yet, so it stays free.
    int descriptor = entry < 0 || Platform::DiscEntryIsDir(entry) ? -1 : Platform::DiscOpen(entry);
    if (descriptor < 0)
    {
        Status(Status::kFailure, kDetailNotFound).CopyTo(status);
        return nullptr;
    }
    info->descriptor = descriptor;
    info->size = Platform::DiscEntrySize(entry);
    info->open = true;
    // The empty window makes the first read fetch from the disc instead of matching bytes of the
    // slot's previous file.
    info->windowStart = info->windowLength = info->position = 0;
    // A reused handle must not report the previous file's asynchronous read.
    info->asyncIssued = false;
    info->asyncCompleted.store(false);
    ++muOpenFiles;
    return info;
}

void DiscDevice::Close(File* file, Status*)
{
    FileInfo* info = static_cast<FileInfo*>(file);
    // A second Close stops here, before it could close the descriptor or lower the count again.
    if (!info->open)
        return;
    // Must come before DiscClose, or a running read would lose its descriptor. It is done outside
    // the lock so that other threads can open files during the wait.
    _settleAsync(info);
    std::lock_guard<std::mutex> lock(mPoolMutex);
    Platform::DiscClose(info->descriptor);
    info->descriptor = -1;
    info->open = false;
    --muOpenFiles;
}

void DiscDevice::Seek(File* file, SeekPosition from, int offset, Status*)
{
    FileInfo* info = static_cast<FileInfo*>(file);
    // Signed 64-bit, so a negative offset or a large sum does not wrap before the clamp to
    // 0..size. In a file of 100 bytes, -120 from the end gives 0. The cache window is kept, and a
    // seek inside it costs no disc read.
    int64_t position = info->position;
    if (from == kSeekStart)
        position = offset;
    else if (from == kSeekCurrent)
        position += offset;
    else if (from == kSeekEnd)
        position = static_cast<int64_t>(info->size) + offset;
    if (position < 0)
        position = 0;
    if (position > info->size)
        position = info->size;
    info->position = static_cast<uint32_t>(position);
}

uint32_t DiscDevice::GetSize(File* file, Status*)
{
    return static_cast<FileInfo*>(file)->size;
}

uint32_t DiscDevice::GetPosition(File* file, Status*)
{
    return static_cast<FileInfo*>(file)->position;
}

bool DiscDevice::_fillCache(FileInfo* info, Status* status)
{
    // The disc is read from a multiple of 4: position 10 starts the window at 8. The caller makes
    // sure that position is below size, so the subtraction on the next line cannot wrap.
    uint32_t aligned = info->position & ~3u;
    uint32_t chunk = info->size - aligned < kCacheSize ? info->size - aligned : kCacheSize;
    long got = Platform::DiscRead(info->descriptor, info->cache, chunk, aligned);
    info->windowStart = aligned;
    info->windowLength = got > 0 ? static_cast<uint32_t>(got) : 0;
    // The window must reach past the position, or the read loop could not advance.
    return info->windowLength > info->position - aligned;
}

// Each round first copies what the window holds at the position, then returns if the request is
// met or the file has ended, and otherwise reads directly or refills the window. Reaching the end
// is no failure: the shorter count is returned and status is not written.
uint32_t DiscDevice::Read(File* file, void* buffer, uint32_t count, Status* status)
{
    FileInfo* info = static_cast<FileInfo*>(file);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t start = info->position;
    uint32_t delivered = 0;
    for (;;)
    {
        uint32_t windowEnd = info->windowStart + info->windowLength;
        if (count > 0 && info->position >= info->windowStart && info->position < windowEnd)
        {
            uint32_t n = windowEnd - info->position < count ? windowEnd - info->position : count;
            std::memcpy(out, info->cache + (info->position - info->windowStart), n);
            info->position += n, out += n, count -= n, delivered += n;
        }
        if (count == 0 || info->position >= info->size)
            return delivered;
        uint32_t left = info->size - info->position;
        // The cap is the rest of the file rounded up to 32, which keeps a multiple of 32 possible
        // for the direct path. With 100 bytes left, a request for 4096 becomes 128.
        uint32_t capped = (left + 31) & ~31u;
        if (count > capped)
            count = capped;
        // Skipping the cache takes a 32-byte aligned destination, a count that is a multiple of 32
        // and a position that is a multiple of 4. This is tested anew each round, as copying from
        // the window shifts all three.
        bool direct = (reinterpret_cast<uintptr_t>(out) & 31) == 0 && (count & 31) == 0 && (info->position & 3) == 0;
        if (direct)
        {
            long got = Platform::DiscRead(info->descriptor, out, count, info->position);
            if (got <= 0)
                break;
            // Never report bytes past the end of the file as delivered.
            uint32_t n = static_cast<uint32_t>(got) < left ? static_cast<uint32_t>(got) : left;
            info->position += n, out += n, count -= n, delivered += n;
        }
        else if (!_fillCache(info, status))
        {
            break;
        }
    }
    // A failed or empty host read inside the file: nothing counts as delivered.
    info->position = start;
    // Dropping the window makes a retry fetch from the disc again. Bytes may already have reached
    // the buffer, but with the position restored the whole request can be repeated.
    info->windowLength = 0;
    Status(Status::kFailure, kDetailReadFailed).CopyTo(status);
    return 0;
}

// Nothing can be written to the disc, so this fails without looking at the file or the data.
uint32_t DiscDevice::Write(File*, const void*, uint32_t, Status* status)
{
    Status(Status::kFailure, kDetailNotFound).CopyTo(status);
    return 0;
}

void DiscDevice::ReadAsync(File* file, void* buffer, uint32_t count, Status* status)
{
    FileInfo* info = static_cast<FileInfo*>(file);
    // The worker may still be reading into the previous request's buffer.
    if (Platform::DiscCommandPending(&info->command))
    {
        Status(Status::kFailure, kDetailReadFailed).CopyTo(status);
        return;
    }
    info->command.descriptor = info->descriptor;
    info->command.destination = buffer;
    info->command.count = count;
    // The read starts at the current position but does not advance it: a caller that reads a file
    // in pieces must Seek between requests.
    info->command.offset = info->position;
    info->command.done = _onAsyncDone;
    info->command.user = info;
    // Cleared before the command is queued, because the callback may set it as soon as the disc
    // worker has the command.
    info->asyncCompleted.store(false);
    if (!Platform::DiscReadAsync(&info->command))
    {
        Status(Status::kFailure, kDetailReadFailed).CopyTo(status);
        return;
    }
    info->asyncIssued = true;
}

void DiscDevice::WriteAsync(File*, const void*, uint32_t, Status* status)
{
    Status(Status::kFailure, kDetailNotFound).CopyTo(status);
}

// A queued read is cancelled; one already started is waited out, so the
// buffer is free to reuse on return.
void DiscDevice::CancelAsyncOperation(File* file, Status*)
{
    FileInfo* info = static_cast<FileInfo*>(file);
    if (info->asyncIssued)
        _settleAsync(info);
}

uint32_t DiscDevice::GetAsyncStatus(File* file, Status*)
{
    FileInfo* info = static_cast<FileInfo*>(file);
    // The mark is cleared by Open and not by completion, so a finished read keeps reporting its
    // result until the next request or the next Open.
    if (!info->asyncIssued)
        return kAsyncNotIssued;
    switch (info->command.state.load())
    {
        case Platform::kCommandDone:
            return kAsyncDone;
        case Platform::kCommandFatal:
            return kAsyncFailed;
        case Platform::kCommandCanceled:
            return kAsyncCanceled;
        // Whatever is not an end state counts as busy.
        default:
            return kAsyncBusy;
    }
}

Dir* DiscDevice::OpenDir(const char* path, Status* status)
{
    // As in Open, the lock covers both the search and the claim of the slot.
    std::lock_guard<std::mutex> lock(mPoolMutex);
    DirInfo* info = nullptr;
    for (unsigned int i = 0; i < muMaxDirs && !info; ++i)
    {
        if (!mpDirs[i].inUse)
            info = &mpDirs[i];
    }
    if (!info)
    {
        Status(Status::kFailure, kDetailNoDirHandle).CopyTo(status);
        return nullptr;
    }
    int entry = Platform::DiscLookup(path);
    if (entry < 0 || !Platform::DiscEntryIsDir(entry))
    {
        Status(Status::kFailure, kDetailNotFound).CopyTo(status);
        return nullptr;
    }
    info->entry = entry;
    info->cursor = 0;
    info->inUse = true;
    ++muOpenDirs;
    return info;
}

void DiscDevice::CloseDir(Dir* dir, Status*)
{
    DirInfo* info = static_cast<DirInfo*>(dir);
    std::lock_guard<std::mutex> lock(mPoolMutex);
    // The test keeps a second CloseDir from lowering the count twice.
    if (info->inUse)
    {
        info->inUse = false;
        --muOpenDirs;
    }
}

bool DiscDevice::ReadDir(Dir* dir, DirEntry* entry, Status* status)
{
    DirInfo* info = static_cast<DirInfo*>(dir);
    // Children are numbered from 0 by the cursor. A negative child means the listing is over, so
    // the failure below is also how a caller's loop ends.
    int child = info->inUse ? Platform::DiscDirChild(info->entry, info->cursor) : -1;
    if (child < 0 || !entry)
    {
        Status(Status::kFailure, kDetailNotFound).CopyTo(status);
        return false;
    }
    ++info->cursor;
    // strncpy writes no terminator when the name fills the space, so the next line sets one and a
    // long name is cut.
    std::strncpy(entry->name, Platform::DiscEntryName(child), sizeof entry->name - 1);
    entry->name[sizeof entry->name - 1] = '\0';
    return true;
}

void DiscDevice::CreateDir(const char*, Status* status)
{
    Status(Status::kFailure, kDetailNotFound).CopyTo(status);
}

void DiscDevice::Stat(const char* path, StatInfo* info, Status* status)
{
    // Failure is stored first and replaced at the end, so the early return needs no report of its
    // own. A modification time the host cannot give does not count as a failure: it stays all
    // zero.
    Status(Status::kFailure, kDetailNotFound).CopyTo(status);
    int entry = Platform::DiscLookup(path);
    if (entry < 0 || !info)
        return;
    bool isDir = Platform::DiscEntryIsDir(entry);
    info->type = isDir ? 1 : 0;
    info->size = isDir ? 0 : Platform::DiscEntrySize(entry);
    info->modified = modifiedTime(entry);
    Status(Status::kSuccess, 0).CopyTo(status);
}

void DiscDevice::FileDelete(const char*, Status* status)
{
    Status(Status::kFailure, kDetailNotFound).CopyTo(status);
}

} // namespace FileIO
} // namespace Qorv
