/*
 * Reads queued chunks from files one at a time, in the order they were enqueued. Enqueue takes a
 * chunk from a fixed pool and starts the head's read if none runs; Pump polls that read and, once
 * it is done, frees the chunk, calls its callback and starts the next. spCurrentFile is set only
 * while a read is under way, so null with a chunk queued means the head must be started.
 */
#include "engine/core/io/Streaming.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/system/Status.h"

namespace Qorv {
namespace Streaming {

namespace {

StreamedChunk saChunks[kMaxChunks];
unsigned int saFree[kMaxChunks];
unsigned int suFreeCount = 0;
bool sbPoolReady = false;
StreamedChunk* spHead = nullptr;
StreamedChunk* spTail = nullptr;
FileIO::File* spCurrentFile = nullptr;

void _preparePool()
{
    if (sbPoolReady)
        return;
    // Filled backwards so that the first index taken from the end is 0.
    for (unsigned int i = 0; i < kMaxChunks; ++i)
        saFree[i] = kMaxChunks - 1 - i;
    suFreeCount = kMaxChunks;
    sbPoolReady = true;
}

void _startHead()
{
    if (!spHead)
        return;
    Status status;
    FileIO::Seek(spHead->file, FileIO::kSeekStart, static_cast<int>(spHead->fileOffset), &status);
    FileIO::ReadAsync(spHead->file, spHead->destination, spHead->byteCount, &status);
    spCurrentFile = status.Succeeded() ? spHead->file : nullptr;
}

void _releaseHead()
{
    StreamedChunk* done = spHead;
    spHead = done->next;
    if (!spHead)
        spTail = nullptr;
    saFree[suFreeCount++] = static_cast<unsigned int>(done - saChunks);
}

} // namespace

void Init()
{}

bool Enqueue(void* destination, FileIO::File* file, uint32_t fileOffset, uint32_t byteCount, void (*callback)(void*),
             void* argument)
{
    _preparePool();
    if (suFreeCount == 0 || !file)
        return false;
    StreamedChunk* chunk = &saChunks[saFree[--suFreeCount]];
    *chunk = StreamedChunk{destination, file, fileOffset, byteCount, callback, argument, nullptr};
    if (spTail)
        spTail->next = chunk;
    else
        spHead = chunk;
    spTail = chunk;
    if (!spCurrentFile)
        _startHead();
    return true;
}

void Pump()
{
    if (!spHead)
        return;
    if (!spCurrentFile)
    {
        _startHead(); // a failed or refused start is retried on the next frame
        return;
    }
    uint32_t progress = FileIO::GetAsyncStatus(spCurrentFile, nullptr);
    if (progress == FileIO::kAsyncFailed)
    {
        // The chunk stays at the head, so the next Pump reads it again from its start.
        spCurrentFile = nullptr;
        return;
    }
    if (progress != FileIO::kAsyncDone && progress != FileIO::kAsyncCanceled)
        return;
    // Saved first: the callback may call Enqueue, which reuses the slot just freed.
    void (*callback)(void*) = spHead->callback;
    void* argument = spHead->argument;
    _releaseHead();
    spCurrentFile = nullptr;
    if (progress == FileIO::kAsyncDone && callback)
        callback(argument);
    // An Enqueue inside the callback may already have started the next read.
    if (!spCurrentFile)
        _startHead();
}

void Reset()
{
    if (spCurrentFile)
        FileIO::CancelAsyncOperation(spCurrentFile, nullptr);
    // Chunks dropped here do not get their callbacks.
    while (spHead)
        _releaseHead();
    spCurrentFile = nullptr;
}

} // namespace Streaming
} // namespace Qorv
