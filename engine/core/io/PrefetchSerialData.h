#pragma once
// A read-ahead stream that does not wait for its reader: a worker reads the
// whole parent into a chain of blocks as fast as the parent delivers, so the
// parent's work (inflating a chunk) is done on another core while the reader
// is still busy elsewhere. The reader takes the blocks in order, in place or
// by copy, and each block is freed once read. The worker stops to wait for the
// reader when it holds the most blocks it may, or when memory runs out while
// the reader still has blocks to free; with no block held and no memory it
// ends the stream early (and says so).
//
// The parent belongs to the worker while the stream runs: shut the stream down
// before the parent is read again, closed or destroyed.
#include "engine/core/io/BlockLender.h"
#include "engine/core/io/SerialData.h"

#include <atomic>
#include <memory>

namespace Qorv {

class Thread;
class Semaphore;

class PrefetchSerialData : public SerialData, public BlockLender
{
public:
    // The worker starts at once; without memory or a thread the stream reads
    // as ended.
    PrefetchSerialData(SerialData* parent, unsigned int blockSize, unsigned int maxBlocks);
    ~PrefetchSerialData() override;

    // Stops the worker, waits for it and frees every block; idempotent.
    void Shutdown();
    // The worker is running or has read the parent (false: it could not start).
    bool IsRunning() const { return mbRunning; }
    // The worker stopped early for want of memory (the stream is cut short).
    bool RanOutOfMemory() const { return mbNoMemory.load(std::memory_order_acquire); }

    // Does nothing: the stream only moves forward.
    void Seek(SeekPosition from, int offset, Status* status) override;
    unsigned int GetPosition() const override { return muPosition; }
    unsigned int _write(const void* source, unsigned int elementSize, unsigned int count, Status* status) override;
    // Code 1 exactly when every element was delivered.
    unsigned int _read(void* destination, unsigned int elementSize, unsigned int count, Status* status) override;
    // The unread bytes of the next block, waiting for the worker as a read
    // does; 0 at the end. They stay valid until the next Lend, _read or
    // Shutdown.
    unsigned int Lend(const uint8_t*& data) override;

    struct SBlock;

private:
    static int _workerMain(void* self);
    void _work();
    void _publish(SBlock* block);
    // The next block with unread bytes, freeing the ones read; null at the end.
    SBlock* _current();
    void _freeChain();

    SerialData* mpParent;
    unsigned int muBlockSize;
    unsigned int muMaxBlocks;
    bool mbRunning = false;
    std::atomic<bool> mbStop{false};
    std::atomic<bool> mbEnded{false};
    std::atomic<bool> mbNoMemory{false};
    std::atomic<unsigned int> muHeld{0}; // blocks allocated and not yet freed
    // The reader stands on mpHead, the last block it took (at first the empty
    // sentinel); the worker appends after mpTail. A block is freed only once
    // the reader has moved past it, so the worker never links onto a freed one.
    SBlock* mpSentinel = nullptr;
    SBlock* mpHead = nullptr;
    SBlock* mpTail = nullptr;
    unsigned int muPosition = 0;
    Semaphore* mpDataReady = nullptr;
    Semaphore* mpSpaceFree = nullptr;
    std::unique_ptr<Thread> mpWorker;
};

} // namespace Qorv
