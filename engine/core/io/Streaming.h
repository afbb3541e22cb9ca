#pragma once
// The asynchronous chunk pump: queued chunks are read one after another with
// the file layer's asynchronous reads, and each completed chunk's callback
// runs on the main thread in Pump, which the frame loop calls once a frame.
#include <cstdint>

namespace Qorv {

namespace FileIO {
class File;
}

namespace Streaming {

struct StreamedChunk
{
    void* destination;
    FileIO::File* file;
    uint32_t fileOffset;
    uint32_t byteCount;
    void (*callback)(void*);
    void* argument;
    StreamedChunk* next;
};

constexpr unsigned int kMaxChunks = 8;

void Init();
// Advances the current read; runs at most one completion per call. A read that
// failed or could not start is started again on the next call.
void Pump();
// Queues a chunk; false when all 8 chunks are queued.
bool Enqueue(void* destination, FileIO::File* file, uint32_t fileOffset, uint32_t byteCount, void (*callback)(void*),
             void* argument);
// Cancels or waits out the current read and drops every queued chunk without
// running callbacks.
void Reset();

} // namespace Streaming
} // namespace Qorv
