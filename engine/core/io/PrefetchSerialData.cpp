/*
 * Runs a worker thread that reads a parent stream into a linked chain of blocks, which the reader
 * consumes in order. _work fills a block and _publish links it; _current finds the reader's next
 * unread bytes for both _read and Lend and frees the blocks it leaves behind. The worker owns the
 * tail and the reader owns the head, so they share only the next links, a few atomics and two
 * semaphores: one signals data or the end, the other space.
 */
#include "engine/core/io/PrefetchSerialData.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/system/Semaphore.h"
#include "engine/core/system/Status.h"
#include "engine/core/system/Thread.h"
#include "platform/Log.h"

#include <cstring>
#include <new>

namespace Qorv {

struct PrefetchSerialData::SBlock
{
    // Written once by the worker when it links the next block on.
    std::atomic<SBlock*> next{nullptr};
    // Set before the block is linked and not changed afterwards, so the reader needs no lock for
    // it.
    unsigned int size = 0; // bytes the block holds
    unsigned int read = 0; // the reader's

    // The bytes follow the record, 64-byte aligned.
    static constexpr unsigned int kHeaderSize = 64;
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this) + kHeaderSize; }
};

namespace {

Memory::Token sPrefetchToken(Memory::kTemporary, "PrefetchSerialData", Memory::kCategoryNone, 0);

constexpr unsigned int kPrefetchStackSize = 4096;

Semaphore* NewSemaphore()
{
    void* memory = Memory::Malloc(sizeof(Semaphore), &sPrefetchToken, alignof(Semaphore));
    return memory ? new (memory) Semaphore(0, 0x7FFFFFFF, 0) : nullptr;
}

// Nulls the caller's pointer, so a second Shutdown finds nothing to delete. The memory came from
// Memory::Malloc with placement new, hence the explicit destructor call.
void DeleteSemaphore(Semaphore*& semaphore)
{
    if (!semaphore)
        return;
    semaphore->~Semaphore();
    Memory::Free(semaphore);
    semaphore = nullptr;
}

} // namespace

PrefetchSerialData::PrefetchSerialData(SerialData* parent, unsigned int blockSize, unsigned int maxBlocks)
    : mpParent(parent), muBlockSize(blockSize), muMaxBlocks(maxBlocks ? maxBlocks : 1)
{
    static_assert(sizeof(SBlock) <= SBlock::kHeaderSize, "a block's record fits before its bytes");
    mbEnded.store(true); // until the worker runs
    if (!parent || blockSize == 0)
        return;
    void* sentinel = Memory::Malloc(sizeof(SBlock), &sPrefetchToken, alignof(SBlock));
    mpSentinel = sentinel ? new (sentinel) SBlock : nullptr;
    mpHead = mpTail = mpSentinel;
    mpDataReady = NewSemaphore();
    mpSpaceFree = NewSemaphore();
    if (mpSentinel && mpDataReady && mpSpaceFree)
        mpWorker.reset(Thread::Create(&sPrefetchToken, _workerMain, this, kPrefetchStackSize));
    if (!mpWorker)
    {
        Log::Error("PrefetchSerialData", "cannot start the worker");
        Shutdown();
        return;
    }
    // Must precede Start: a worker with a very short parent could flag the end at once, and a
    // later store here would erase it and leave the reader waiting.
    mbEnded.store(false);
    mbRunning = true;
    mpWorker->Start();
}

PrefetchSerialData::~PrefetchSerialData()
{
    Shutdown();
}

void PrefetchSerialData::Shutdown()
{
    // Set before the signal below, so a worker woken from its wait sees the stop when it tests the
    // loop condition again.
    mbStop.store(true);
    if (mpWorker)
    {
        mpSpaceFree->Signal();
        // A parent read already under way is not interrupted, only waited for. The chain and the
        // semaphores may go only after this, since the worker uses both.
        mpWorker->WaitForCompletion();
        mpWorker.reset();
    }
    _freeChain();
    DeleteSemaphore(mpDataReady);
    DeleteSemaphore(mpSpaceFree);
    mbEnded.store(true);
}

void PrefetchSerialData::_freeChain()
{
    // Blocks before the head were freed as the reader passed them. The sentinel may already be
    // behind the head, so it is skipped in the walk and freed once below.
    SBlock* block = mpHead;
    while (block)
    {
        SBlock* next = block->next.load(std::memory_order_acquire);
        if (block != mpSentinel)
            Memory::Free(block);
        block = next;
    }
    if (mpSentinel)
    {
        mpSentinel->~SBlock();
        Memory::Free(mpSentinel);
    }
    // With a null head, _current reports the end instead of waiting on a deleted semaphore.
    mpSentinel = mpHead = mpTail = nullptr;
    muHeld.store(0);
}

int PrefetchSerialData::_workerMain(void* self)
{
    static_cast<PrefetchSerialData*>(self)->_work();
    return 0;
}

void PrefetchSerialData::_work()
{
    while (!mbStop.load())
    {
        // A wake-up does not prove there is space, because signals can be left over from earlier;
        // the count is tested again on each pass.
        if (muHeld.load(std::memory_order_acquire) >= muMaxBlocks)
        {
            mpSpaceFree->Wait();
            continue;
        }
        void* memory = Memory::Malloc(SBlock::kHeaderSize + muBlockSize, &sPrefetchToken, 64);
        if (!memory)
        {
            // The reader frees what it has read; with nothing held there is
            // nothing to wait for.
            if (muHeld.load(std::memory_order_acquire) > 0)
            {
                mpSpaceFree->Wait();
                continue;
            }
            Log::Error("PrefetchSerialData", "no memory for a block of %u bytes: the stream ends early", muBlockSize);
            mbNoMemory.store(true, std::memory_order_release);
            break;
        }
        SBlock* block = new (memory) SBlock;
        // Counted before it is filled, so the limit covers the block being read as well as the
        // linked ones.
        muHeld.fetch_add(1, std::memory_order_acq_rel);
        unsigned int got = mpParent->_read(block->Data(), 1, muBlockSize, nullptr);
        if (got == 0)
        {
            // The block was never linked, so the reader cannot have seen it.
            Memory::Free(block);
            muHeld.fetch_sub(1, std::memory_order_acq_rel);
            break;
        }
        block->size = got;
        _publish(block);
        // Elements are one byte, so a short count is taken as the parent's end: with blocks of 64,
        // a parent of 150 bytes gives 64, 64 and 22.
        if (got < muBlockSize)
            break;
    }
    mbEnded.store(true, std::memory_order_release);
    // Wakes a reader that found no next block and is waiting; without it, that reader would never
    // see the end.
    mpDataReady->Signal();
}

void PrefetchSerialData::_publish(SBlock* block)
{
    // The release store pairs with the reader's acquire load, making the block's size and bytes
    // visible with the link. Nothing may be written to them after this.
    mpTail->next.store(block, std::memory_order_release);
    mpTail = block;
    mpDataReady->Signal();
}

// Runs on the reader's thread only. It returns the head while it has unread bytes, otherwise steps
// to the next block, waits for one, or returns null at the end.
PrefetchSerialData::SBlock* PrefetchSerialData::_current()
{
    if (!mpHead)
        return nullptr;
    for (;;)
    {
        if (mpHead != mpSentinel && mpHead->read < mpHead->size)
            return mpHead;
        SBlock* next = mpHead->next.load(std::memory_order_acquire);
        if (next)
        {
            // The worker has linked past the head, so it is free to go.
            if (mpHead != mpSentinel)
            {
                Memory::Free(mpHead);
                muHeld.fetch_sub(1, std::memory_order_acq_rel);
                mpSpaceFree->Signal();
            }
            mpHead = next;
            continue;
        }
        // The last block is linked before the end is flagged: look once more.
        if (mbEnded.load(std::memory_order_acquire))
        {
            if (mpHead->next.load(std::memory_order_acquire))
                continue;
            return nullptr;
        }
        mpDataReady->Wait();
    }
}

unsigned int PrefetchSerialData::Lend(const uint8_t*& data)
{
    data = nullptr;
    SBlock* block = _current();
    if (!block)
        return 0;
    data = block->Data() + block->read;
    unsigned int lent = block->size - block->read;
    // The whole block counts as read now, but its memory stays until a later _current call moves
    // past it, which keeps the lent pointer valid.
    block->read = block->size;
    muPosition += lent;
    return lent;
}

void PrefetchSerialData::Seek(SeekPosition, int, Status*)
{}

unsigned int PrefetchSerialData::_write(const void*, unsigned int, unsigned int, Status* status)
{
    Status(Status::kFailure, 0).CopyTo(status);
    return 0;
}

unsigned int PrefetchSerialData::_read(void* destination, unsigned int elementSize, unsigned int count, Status* status)
{
    // The product is 64-bit so that oversized requests are refused rather than wrapped.
    uint64_t wanted = uint64_t(elementSize) * count;
    if (wanted == 0 || wanted > 0x7FFFFFFFu)
    {
        Status(Status::kFailure, 0).CopyTo(status);
        return 0;
    }
    auto* out = static_cast<uint8_t*>(destination);
    unsigned int delivered = 0;
    while (delivered < wanted)
    {
        SBlock* block = _current();
        if (!block)
            break;
        // One read may span blocks: 100 bytes from blocks of 64 take 64, then 36.
        unsigned int available = block->size - block->read;
        unsigned int n = available < wanted - delivered ? available : static_cast<unsigned int>(wanted - delivered);
        std::memcpy(out + delivered, block->Data() + block->read, n);
        block->read += n;
        delivered += n;
    }
    // Counts the bytes handed to the reader, not how far the worker has got in the parent.
    muPosition += delivered;
    return _deliverElements(destination, elementSize, count, delivered, status);
}

} // namespace Qorv
