#pragma once
// A read-ahead stream: a worker thread reads the parent in blocks of the
// buffer size into a ring of buffers while the consumer inflates or parses
// what is already there. Each buffer belongs to one side at a time, handed
// over through its fill count: the worker fills an empty one and publishes the
// count; the consumer drains it and stores 0. Neither side ever waits for the
// other to finish with a buffer it is not going to use: the consumer sleeps
// on a semaphore the worker signals as soon as a buffer fills, the worker on
// one the consumer signals when it drains a buffer, so neither side polls
// and a full ring hands buffers back without a round of waking each other.
// The parent belongs to the worker while the stream exists: shut the stream
// down before the parent is closed.
#include "engine/core/io/SerialData.h"

#include <atomic>
#include <memory>

namespace Qorv {

class Thread;
class Semaphore;

class AsyncSerialData : public SerialData
{
public:
    AsyncSerialData(SerialData* parent, unsigned int bufferSize, unsigned int bufferCount);
    ~AsyncSerialData() override;

    // Allocates the buffers and starts the worker; false when out of memory.
    bool Init(unsigned int bufferSize, unsigned int bufferCount);
    // Stops the worker, waits for it and frees everything; idempotent.
    void Shutdown();

    // Does nothing: the stream only moves forward.
    void Seek(SeekPosition from, int offset, Status* status) override;
    unsigned int GetPosition() const override { return muPosition; }
    unsigned int _write(const void* source, unsigned int elementSize, unsigned int count, Status* status) override;
    // Code 1 exactly when every element was delivered.
    unsigned int _read(void* destination, unsigned int elementSize, unsigned int count, Status* status) override;
    // Lends the unread bytes of the next filled buffer in place, waiting for
    // the worker as a read does, and gives back the buffer lent before; 0 at
    // the end of the data. The bytes count as read and stay valid until the
    // next Lend, _read or Shutdown. Spares a reader that parses in place the
    // copy a read makes.
    unsigned int Lend(const uint8_t*& data);

    struct SBuffer;

private:
    static int _workerMain(void* self);
    void _work();
    unsigned int _getAsyncData(uint8_t* destination, unsigned int bytes);
    void _returnLent();

    SerialData* mpParent;
    bool mbRunning = false;
    std::atomic<bool> mbEndOfData{false};
    std::atomic<bool> mbStop{false};
    unsigned int muPosition = 0;
    unsigned int muBufferSize = 0;
    unsigned int muBufferCount = 0;
    SBuffer* mpBuffers = nullptr;
    unsigned int muCurrent = 0;
    bool mbLent = false; // the current buffer is lent to the consumer
    Semaphore* mpDataReady = nullptr;
    Semaphore* mpSpaceFree = nullptr;
    std::unique_ptr<Thread> mpWorker;
};

} // namespace Qorv
