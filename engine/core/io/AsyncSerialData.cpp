/*
 * Reads a parent stream ahead on a worker thread and passes the blocks to one consumer through a
 * ring of records. Init allocates the ring and the semaphores and starts _work, which fills the
 * records in order. On the consumer's side _read copies bytes out through _getAsyncData, while
 * Lend exposes a record's memory directly; both first take back a lent record and both advance
 * muCurrent around the ring. The worker ends after its first short read, and Shutdown joins it
 * before anything is freed.
 */
#include "engine/core/io/AsyncSerialData.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/system/Semaphore.h"
#include "engine/core/system/Status.h"
#include "engine/core/system/Thread.h"

#include <atomic>
#include <cstring>
#include <new>

namespace Qorv {

struct AsyncSerialData::SBuffer
{
    uint8_t* data = nullptr; // buffer size bytes, 64-byte aligned
    unsigned int size = 0;
    // The record's guard: 0 while the worker owns the record (empty or being
    // filled), the bytes it holds once handed to the consumer, which gives it
    // back by storing 0 when it has drained it.
    std::atomic<unsigned int> filled{0};
    unsigned int readPos = 0; // the consumer's
};

namespace {

Memory::Token sAsyncToken(Memory::kTemporary, "AsyncSerialData", Memory::kCategoryNone, 0);

constexpr unsigned int kWorkerStackSize = 4096;

} // namespace

AsyncSerialData::AsyncSerialData(SerialData* parent, unsigned int bufferSize, unsigned int bufferCount)
    : mpParent(parent)
{
    Init(bufferSize, bufferCount);
}

AsyncSerialData::~AsyncSerialData()
{
    Shutdown();
}

bool AsyncSerialData::Init(unsigned int bufferSize, unsigned int bufferCount)
{
    if (mbRunning || !mpParent || bufferSize == 0 || bufferCount == 0)
        return false;
    muBufferSize = bufferSize;
    muBufferCount = bufferCount;
    muCurrent = 0;
    mbLent = false;
    mbEndOfData.store(false);
    mbStop.store(false);
    mbRunning = true; // from here on Shutdown frees whatever was taken
    void* records = Memory::Malloc(sizeof(SBuffer) * bufferCount, &sAsyncToken, 8);
    if (!records)
    {
        Shutdown();
        return false;
    }
    mpBuffers = static_cast<SBuffer*>(records);
    bool ok = true;
    // The loop carries on after a failed allocation so that every record is constructed: Shutdown
    // reads the data pointer of all bufferCount records and destroys them.
    for (unsigned int i = 0; i < bufferCount; ++i)
    {
        SBuffer* buffer = new (&mpBuffers[i]) SBuffer;
        buffer->data = static_cast<uint8_t*>(Memory::Malloc(bufferSize, &sAsyncToken, 64));
        buffer->size = bufferSize;
        ok = ok && buffer->data;
    }
    void* ready = Memory::Malloc(sizeof(Semaphore), &sAsyncToken, 8);
    void* space = Memory::Malloc(sizeof(Semaphore), &sAsyncToken, 8);
    mpDataReady = ready ? new (ready) Semaphore(0, 0x7FFFFFFF, 0) : nullptr;
    mpSpaceFree = space ? new (space) Semaphore(0, 0x7FFFFFFF, 0) : nullptr;
    ok = ok && mpDataReady && mpSpaceFree;
    // The worker uses the records and both semaphores without testing them, so it is created only
    // when all of them exist.
    mpWorker.reset(ok ? Thread::Create(&sAsyncToken, _workerMain, this, kWorkerStackSize) : nullptr);
    if (!mpWorker)
    {
        Shutdown();
        return false;
    }
    mpWorker->Start();
    return true;
}

void AsyncSerialData::Shutdown()
{
    if (!mbRunning)
        return;
    // The flag must be set before the signal: a worker asleep on mpSpaceFree then wakes, returns
    // to its loop test and sees it. A worker inside the parent's _read finishes that read first,
    // and the wait below lasts as long.
    mbStop.store(true);
    if (mpWorker)
    {
        mpSpaceFree->Signal();
        mpWorker->WaitForCompletion();
        mpWorker.reset();
    }
    for (unsigned int i = 0; mpBuffers && i < muBufferCount; ++i)
    {
        Memory::Free(mpBuffers[i].data);
        mpBuffers[i].~SBuffer();
    }
    Memory::Free(mpBuffers);
    mpBuffers = nullptr;
    mbLent = false;
    for (Semaphore** semaphore : {&mpDataReady, &mpSpaceFree})
    {
        if (*semaphore)
        {
            (*semaphore)->~Semaphore();
            Memory::Free(*semaphore);
            *semaphore = nullptr;
        }
    }
    mbRunning = false;
}

int AsyncSerialData::_workerMain(void* self)
{
    static_cast<AsyncSerialData*>(self)->_work();
    return 0;
}

void AsyncSerialData::_work()
{
    unsigned int index = 0;
    while (!mbStop.load())
    {
        SBuffer& buffer = mpBuffers[index];
        if (buffer.filled.load(std::memory_order_acquire) != 0)
        {
            // Every record is full: sleep until the consumer drains one (or
            // Shutdown wakes this thread).
            mpSpaceFree->Wait();
            continue;
        }
        // The record is the worker's until it is handed over: the consumer,
        // which reads the records in order, waits for it without touching it.
        unsigned int got = mpParent->_read(buffer.data, 1, muBufferSize, nullptr);
        // A short read marks the end. With 1000-byte records and 2500 bytes in the parent the
        // reads give 1000, 1000 and 500, and the third ends the work. With exactly 2000 bytes the
        // third gives 0, so its record stays empty and the end flag alone tells the consumer.
        bool shortRead = got < muBufferSize;
        buffer.filled.store(got, std::memory_order_release);
        if (shortRead)
            mbEndOfData.store(true);
        // Comes after the end flag, so a consumer woken by the final signal finds the flag already
        // set.
        mpDataReady->Signal();
        if (shortRead)
            return;
        index = (index + 1) % muBufferCount;
    }
}

void AsyncSerialData::_returnLent()
{
    if (!mbLent)
        return;
    // While a record is lent, muCurrent still names it; it moves on only here. Lend left readPos
    // at the end of the record, so it goes back to 0 for the next filling.
    mbLent = false;
    SBuffer& buffer = mpBuffers[muCurrent];
    buffer.readPos = 0;
    buffer.filled.store(0, std::memory_order_release);
    muCurrent = (muCurrent + 1) % muBufferCount;
    mpSpaceFree->Signal();
}

unsigned int AsyncSerialData::Lend(const uint8_t*& data)
{
    data = nullptr;
    if (!mbRunning || !mpWorker)
        return 0;
    _returnLent();
    for (;;)
    {
        SBuffer& buffer = mpBuffers[muCurrent];
        const unsigned int filled = buffer.filled.load(std::memory_order_acquire);
        if (filled > 0)
        {
            // A drained buffer is given back at once, so one handed over
            // always has unread bytes.
            data = buffer.data + buffer.readPos;
            // Only the unread part is lent: if _read took 300 of 1000 bytes before, the lender
            // hands out the other 700.
            const unsigned int lent = filled - buffer.readPos;
            buffer.readPos = filled;
            mbLent = true;
            muPosition += lent;
            return lent;
        }
        // The count is loaded again after the flag because the worker may have filled this record
        // and ended between the first load and the flag test.
        if (mbEndOfData.load() && buffer.filled.load(std::memory_order_acquire) == 0)
            return 0;
        // A signal may be left over from a record that was consumed without waiting, so waking
        // proves nothing and the loop tests the record again.
        mpDataReady->Wait();
    }
}

unsigned int AsyncSerialData::_getAsyncData(uint8_t* destination, unsigned int bytes)
{
    _returnLent();
    unsigned int delivered = 0;
    while (delivered < bytes)
    {
        SBuffer& buffer = mpBuffers[muCurrent];
        const unsigned int filled = buffer.filled.load(std::memory_order_acquire);
        if (filled > 0)
        {
            unsigned int available = filled - buffer.readPos;
            unsigned int n = available < bytes - delivered ? available : bytes - delivered;
            std::memcpy(destination + delivered, buffer.data + buffer.readPos, n);
            buffer.readPos += n;
            delivered += n;
            // A drained record goes back at once and the copy continues in the next one. A partly
            // read record keeps its place in readPos for the next call.
            if (buffer.readPos == filled)
            {
                buffer.readPos = 0;
                buffer.filled.store(0, std::memory_order_release);
                muCurrent = (muCurrent + 1) % muBufferCount;
                mpSpaceFree->Signal();
            }
            continue;
        }
        // The end flag is set after the last record is handed over: with the
        // flag seen, an empty current record stays empty.
        if (mbEndOfData.load() && buffer.filled.load(std::memory_order_acquire) == 0)
            break;
        mpDataReady->Wait();
    }
    return delivered;
}

void AsyncSerialData::Seek(SeekPosition, int, Status*)
{}

unsigned int AsyncSerialData::_write(const void*, unsigned int, unsigned int, Status* status)
{
    Status(Status::kFailure, 0).CopyTo(status);
    return 0;
}

unsigned int AsyncSerialData::_read(void* destination, unsigned int elementSize, unsigned int count, Status* status)
{
    // Multiplied in 64 bits so that the range test sees the true size: 65536 elements of 65536
    // bytes would wrap to 0 in 32 bits.
    uint64_t wanted = uint64_t(elementSize) * count;
    if (!mbRunning || !mpWorker || wanted == 0 || wanted > 0x7FFFFFFFu)
    {
        Status(Status::kFailure, 0).CopyTo(status);
        return 0;
    }
    unsigned int got = _getAsyncData(static_cast<uint8_t*>(destination), static_cast<unsigned int>(wanted));
    muPosition += got;
    return _deliverElements(destination, elementSize, count, got, status);
}

} // namespace Qorv
