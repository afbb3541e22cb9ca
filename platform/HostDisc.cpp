/*
 * Presents a host directory as a numbered, read-only file tree and reads its files directly or
 * through one background thread. DiscSetRoot walks the directory once into a flat vector; an
 * entry's number is its position there, 0 is the root, and a map from lower-case paths serves
 * lookups. Numbers hold only until the root is set or cleared again. DiscOpen turns a number into
 * a descriptor, which DiscRead uses on the calling thread and DiscReadAsync passes to the worker
 * in a caller-owned command. The index and the worker have a mutex each, and no function here
 * holds both.
 */
#include "platform/HostDisc.h"

#include "platform/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace Qorv {
namespace Platform {

namespace {

namespace fs = std::filesystem;

struct SEntry
{
    std::string name;     // as on the host
    std::string hostPath; // relative to the root, host letter case
    bool isDir = false;
    uint32_t size = 0;
    // Entry numbers rather than pointers, since the vector that holds the entries moves them as it
    // grows.
    std::vector<int> children;
};

struct SDiscIndex
{
    std::mutex mutex;
    std::string root;
    std::vector<SEntry> entries;
    // Keys have no leading slash; the root's key is the empty string.
    std::unordered_map<std::string, int> byLowerPath;
};

// The mutex guards the queue, both flags and every change of a command's state, so a thread
// waiting on settled cannot miss a change between its test and its sleep.
struct SDiscWorker
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable settled; // a command's state turned final
    std::deque<SDiscCommand*> queue;
    bool started = false;
    // Needed beside the queue: while the last command is being read the queue is already empty,
    // yet DiscWaitIdle must go on waiting.
    bool busy = false; // the worker holds a command taken off the queue
};

// Created on first use and never destroyed: the worker thread may still be
// blocked on it at exit.
SDiscIndex& _index()
{
    static SDiscIndex* index = new SDiscIndex;
    return *index;
}

SDiscWorker& _worker()
{
    static SDiscWorker* worker = new SDiscWorker;
    return *worker;
}

// Holds whatever was last set; the reads below neither change nor consult it.
std::atomic<int> sDriveStatus{kDriveIdle};
std::atomic<uint64_t> suReadCount{0};
std::atomic<bool> sbReadFailure{false};

std::string _lower(const std::string& text)
{
    std::string out = text;
    // tolower is undefined for negative values other than EOF, which bytes above 127 become where
    // char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Adds the accepted items of one directory and descends into each subdirectory right after adding
// it. The caller holds the index mutex. The root's items are at depth 0; a directory found at
// depth 64 is still listed but gets no children.
void _addChildren(SDiscIndex& index, int parent, const fs::path& hostDir, int depth)
{
    std::error_code ec;
    std::vector<fs::directory_entry> items;
    // The error code forms do not throw, so a directory that cannot be listed ends up with the
    // items read so far, or none.
    for (fs::directory_iterator it(hostDir, ec), end; !ec && it != end; it.increment(ec))
        items.push_back(*it);
    // The host lists in no particular order. Sorting makes the numbers repeatable and settles
    // which of two names that differ in case is kept: "README" sorts before "readme" and wins.
    std::sort(items.begin(), items.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& item : items)
    {
        SEntry entry;
        entry.name = item.path().filename().string();
        // This reference must not be used after the push_back below, which may move the entries.
        const std::string& parentPath = index.entries[parent].hostPath;
        entry.hostPath = parentPath.empty() ? entry.name : parentPath + "/" + entry.name;
        fs::file_status st = item.symlink_status(ec);
        if (ec)
            continue;
        if (fs::is_symlink(st))
        {
            // A link could lead out of the root.
            Log::Warning("HostDisc", "'%s' is a symbolic link; skipped", entry.hostPath.c_str());
            continue;
        }
        bool isDir = fs::is_directory(st);
        // Pipes, sockets and devices are left out.
        if (!isDir && !fs::is_regular_file(st))
            continue;
        uintmax_t size = isDir ? 0 : item.file_size(ec);
        // Sizes and read offsets have 32 bits, so a file of 4 GiB or more is not listed.
        if (ec || size > 0xFFFFFFFFu)
            continue;
        entry.isDir = isDir;
        entry.size = static_cast<uint32_t>(size);
        std::string key = _lower(entry.hostPath);
        if (index.byLowerPath.count(key))
        {
            Log::Warning("HostDisc", "'%s' differs from another entry only in letter case; ignored",
                         entry.hostPath.c_str());
            continue;
        }
        int number = static_cast<int>(index.entries.size());
        index.entries.push_back(entry);
        index.byLowerPath[key] = number;
        // Looks the parent up again by number, since the push_back may have moved it.
        index.entries[parent].children.push_back(number);
        if (isDir && depth < 64)
            _addChildren(index, number, item.path(), depth + 1);
    }
}

// Splits a path into confined components; false for an absolute path or "..".
bool _confinedKey(const char* path, std::string& key)
{
    if (!path || path[0] == '/')
        return false;
    key.clear();
    std::string part;
    for (const char* p = path;; ++p)
    {
        if (*p == '/' || *p == '\0')
        {
            if (part == "..")
                return false;
            // Empty and "." parts are dropped, so "Sound//./Main.bin" becomes "sound/main.bin",
            // and "" or "." gives the root's key. A ".." is refused above even where it would stay
            // inside, as in "a/../b".
            if (!part.empty() && part != ".")
                key += (key.empty() ? "" : "/") + _lower(part);
            part.clear();
            if (*p == '\0')
                break;
        }
        else
        {
            part += *p;
        }
    }
    return true;
}

bool _validEntry(const SDiscIndex& index, int entry)
{
    return entry >= 0 && entry < static_cast<int>(index.entries.size());
}

bool _pending(int state)
{
    return state == kCommandBusy || state == kCommandWaiting;
}

void _workerMain()
{
    SDiscWorker& worker = _worker();
    for (;;)
    {
        // The fields are copied one by one because a struct with an atomic member cannot be copied
        // whole.
        SDiscCommand request;
        SDiscCommand* command = nullptr;
        {
            std::unique_lock<std::mutex> lock(worker.mutex);
            worker.wake.wait(lock, [&] { return !worker.queue.empty(); });
            command = worker.queue.front();
            worker.queue.pop_front();
            // Set under the same lock as the removal, so no waiter sees an empty queue and an idle
            // worker in between.
            worker.busy = true;
            request.descriptor = command->descriptor;
            request.destination = command->destination;
            request.count = command->count;
            request.offset = command->offset;
            request.done = command->done;
            request.user = command->user;
            command->state.store(kCommandBusy);
        }
        // Runs without the lock, so other threads can queue and cancel during a slow read.
        long result = DiscRead(request.descriptor, request.destination, request.count, request.offset);
        // The lock is free here too, so the callback may queue other commands. Its own command is
        // still busy, and DiscReadAsync would refuse it.
        if (request.done)
            request.done(result, request.user);
        {
            // The owner may reuse the command as soon as it sees the final
            // state, so nothing of it is touched after this.
            std::lock_guard<std::mutex> lock(worker.mutex);
            command->result = result;
            command->state.store(result < 0 ? kCommandFatal : kCommandDone);
            // Cleared only after the callback, so anything the callback queued is already in the
            // queue when DiscWaitIdle looks.
            worker.busy = false;
        }
        worker.settled.notify_all();
    }
}

} // namespace

bool DiscSetRoot(const char* directory)
{
    SDiscIndex& index = _index();
    std::lock_guard<std::mutex> lock(index.mutex);
    // The old index goes first, so a call that fails leaves no disc at all.
    index.entries.clear();
    index.byLowerPath.clear();
    index.root.clear();
    std::error_code ec;
    if (!directory || !fs::is_directory(directory, ec))
    {
        Log::Error("HostDisc", "'%s' is not a directory", directory ? directory : "(null)");
        return false;
    }
    index.root = directory;
    // The root must be entry 0 before the walk, which hangs its first items on that number.
    index.entries.push_back(SEntry{"", "", true, 0, {}});
    index.byLowerPath[""] = 0;
    _addChildren(index, 0, fs::path(directory), 0);
    return true;
}

void DiscClearRoot()
{
    SDiscIndex& index = _index();
    std::lock_guard<std::mutex> lock(index.mutex);
    index.entries.clear();
    index.byLowerPath.clear();
    index.root.clear();
}

// The text belongs to the index and lasts only until the root is next set or cleared.
const char* DiscGetRoot()
{
    return _index().root.c_str();
}

int DiscLookup(const char* path)
{
    SDiscIndex& index = _index();
    std::string key;
    if (!_confinedKey(path, key))
        return -1;
    std::lock_guard<std::mutex> lock(index.mutex);
    if (index.entries.empty())
        return -1;
    auto it = index.byLowerPath.find(key);
    return it == index.byLowerPath.end() ? -1 : it->second;
}

bool DiscEntryIsDir(int entry)
{
    SDiscIndex& index = _index();
    std::lock_guard<std::mutex> lock(index.mutex);
    return _validEntry(index, entry) && index.entries[entry].isDir;
}

uint32_t DiscEntrySize(int entry)
{
    SDiscIndex& index = _index();
    std::lock_guard<std::mutex> lock(index.mutex);
    return _validEntry(index, entry) ? index.entries[entry].size : 0;
}

int DiscDirChildCount(int entry)
{
    SDiscIndex& index = _index();
    std::lock_guard<std::mutex> lock(index.mutex);
    return _validEntry(index, entry) ? static_cast<int>(index.entries[entry].children.size()) : 0;
}

int DiscDirChild(int entry, int child)
{
    SDiscIndex& index = _index();
    std::lock_guard<std::mutex> lock(index.mutex);
    if (!_validEntry(index, entry) || child < 0 || child >= static_cast<int>(index.entries[entry].children.size()))
        return -1;
    return index.entries[entry].children[child];
}

// The name points into the index, so it must be copied if it is to outlive a change of root.
const char* DiscEntryName(int entry)
{
    SDiscIndex& index = _index();
    std::lock_guard<std::mutex> lock(index.mutex);
    return _validEntry(index, entry) ? index.entries[entry].name.c_str() : "";
}

bool DiscEntryModified(int entry, int64_t* seconds, int32_t* nanoseconds)
{
    SDiscIndex& index = _index();
    std::string full;
    {
        std::lock_guard<std::mutex> lock(index.mutex);
        if (!_validEntry(index, entry))
            return false;
        // Copying the path lets the host call run without the lock.
        full = index.root + "/" + index.entries[entry].hostPath;
    }
    struct stat status;
    if (::lstat(full.c_str(), &status) != 0)
        return false;
    *seconds = static_cast<int64_t>(status.st_mtim.tv_sec);
    *nanoseconds = static_cast<int32_t>(status.st_mtim.tv_nsec);
    return true;
}

int DiscOpen(int entry)
{
    SDiscIndex& index = _index();
    std::string full;
    {
        std::lock_guard<std::mutex> lock(index.mutex);
        if (!_validEntry(index, entry) || index.entries[entry].isDir)
            return -1;
        full = index.root + "/" + index.entries[entry].hostPath;
    }
    // O_NOFOLLOW makes the open fail if the file was replaced by a symbolic link after indexing.
    return ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

void DiscClose(int descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
}

long DiscRead(int descriptor, void* destination, uint32_t count, uint32_t offset)
{
    // Counts calls, including those refused below, and not the host reads of the loop.
    suReadCount.fetch_add(1);
    if (sbReadFailure.load() || descriptor < 0)
        return -1;
    uint32_t done = 0;
    while (done < count)
    {
        // pread leaves the descriptor's own position alone, so threads can share one. The offset
        // is widened before the sum: 0xFFFFF000 plus 0x2000 would wrap to 0x1000 in 32 bits.
        ssize_t got = ::pread(descriptor, static_cast<char*>(destination) + done, count - done,
                              static_cast<off_t>(offset) + done);
        if (got < 0 && errno == EINTR)
            continue; // a signal (the power button) interrupted the read
        // An error after some bytes have arrived fails the whole read; the partial count is not
        // returned.
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<uint32_t>(got);
    }
    return static_cast<long>(done);
}

bool DiscCommandPending(const SDiscCommand* command)
{
    return _pending(command->state.load());
}

bool DiscReadAsync(SDiscCommand* command)
{
    SDiscWorker& worker = _worker();
    {
        std::lock_guard<std::mutex> lock(worker.mutex);
        // Tested under the lock, so two threads cannot queue the same command twice.
        if (_pending(command->state.load()))
            return false;
        if (!worker.started)
        {
            std::thread(_workerMain).detach();
            worker.started = true;
        }
        command->state.store(kCommandWaiting);
        command->result = 0;
        worker.queue.push_back(command);
    }
    worker.wake.notify_one();
    return true;
}

// The worker takes commands off under the same mutex, so a command is either still queued and
// removed here, or already taken and left to finish. The callback of a cancelled command does not
// run.
bool DiscCancel(SDiscCommand* command)
{
    SDiscWorker& worker = _worker();
    {
        std::lock_guard<std::mutex> lock(worker.mutex);
        auto it = std::find(worker.queue.begin(), worker.queue.end(), command);
        if (it == worker.queue.end())
            return false;
        worker.queue.erase(it);
        command->state.store(kCommandCanceled);
    }
    worker.settled.notify_all();
    return true;
}

// Must not be called from a done callback for a command the worker has yet to finish: the worker
// would wait for itself.
void DiscWait(const SDiscCommand* command)
{
    SDiscWorker& worker = _worker();
    std::unique_lock<std::mutex> lock(worker.mutex);
    worker.settled.wait(lock, [&] { return !_pending(command->state.load()); });
}

// Must not be called from a done callback, as busy stays set until the callback returns.
void DiscWaitIdle()
{
    SDiscWorker& worker = _worker();
    std::unique_lock<std::mutex> lock(worker.mutex);
    worker.settled.wait(lock, [&] { return worker.queue.empty() && !worker.busy; });
}

int DiscGetDriveStatus()
{
    return sDriveStatus.load();
}

void DiscSetDriveStatus(int status)
{
    sDriveStatus.store(status);
}

uint64_t DiscReadCount()
{
    return suReadCount.load();
}

void DiscSetReadFailure(bool fail)
{
    sbReadFailure.store(fail);
}

} // namespace Platform
} // namespace Qorv
