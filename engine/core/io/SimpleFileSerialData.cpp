/*
 * Ties a stream to one FileIO handle that Open obtains and Close gives up. Between the two, each
 * operation first checks that the stream is open and in a fitting mode. Open, Close, reads and
 * writes collect the file layer's result in a local Status, because they need the outcome even
 * when the caller passes null. muPosition follows the file: reads and writes add the bytes moved,
 * and Seek asks the file layer again.
 */
#include "engine/core/io/SimpleFileSerialData.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"

#include <cstring>

namespace Qorv {

namespace {

Memory::Token sSimpleFileToken(Memory::kTemporary, "SimpleFileSerialData", Memory::kCategoryNone, 0);

} // namespace

SimpleFileSerialData::~SimpleFileSerialData()
{
    // A failure to close here goes unreported; an owner that needs the result calls Close first.
    if (mbOpen)
        Close(nullptr);
}

bool SimpleFileSerialData::Open(const char* path, AccessMode mode, Status* status)
{
    if (mbOpen)
    {
        Status(Status::kFailure, kDetailFileOpen).CopyTo(status);
        return false;
    }
    Status local;
    const uint32_t flags = mode == kRead    ? FileIO::kOpenFlagsRead
                           : mode == kWrite ? FileIO::kOpenFlagsWrite
                                            : FileIO::kOpenFlagsReadWrite;
    FileIO::File* file = FileIO::Open(FileIO::kDevice0, path, flags, &local);
    if (!file)
    {
        local.CopyTo(status);
        return false;
    }
    mpFile = file;
    // Only two modes are stored: a kReadWrite stream becomes kWrite, so _read refuses it with
    // kDetailWrongMode.
    meMode = mode == kRead ? kRead : kWrite;
    mbOpen = true;
    muPosition = FileIO::GetPosition(file, nullptr);
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

bool SimpleFileSerialData::Close(Status* status)
{
    if (!_checkAccess(mbOpen, true, status))
        return false;
    Status local;
    FileIO::Close(mpFile, &local);
    local.CopyTo(status);
    // Cleared even when the file layer reports a failure, so the handle is not used again and a
    // new Open is possible.
    mbOpen = false;
    mpFile = nullptr;
    muPosition = 0;
    return local.Succeeded();
}

bool SimpleFileSerialData::Flush(Status* status)
{
    if (!_checkAccess(mbOpen, meMode == kWrite, status))
        return false;
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

unsigned int SimpleFileSerialData::GetSize(Status* status)
{
    if (!_checkAccess(mbOpen, true, status))
        return 0;
    return FileIO::GetSize(mpFile, status);
}

void SimpleFileSerialData::Seek(SeekPosition from, int offset, Status* status)
{
    if (!_checkAccess(mbOpen, true, status))
        return;
    // The cast needs FileIO::SeekPosition to number start, current and end as the stream's enum
    // does.
    FileIO::Seek(mpFile, static_cast<FileIO::SeekPosition>(from), offset, status);
    muPosition = FileIO::GetPosition(mpFile, nullptr);
}

unsigned int SimpleFileSerialData::_read(void* destination, unsigned int elementSize, unsigned int count,
                                         Status* status)
{
    unsigned int wanted = 0;
    if (!_checkAccess(mbOpen, meMode == kRead, status) || !_checkTransferSize(elementSize, count, wanted, status))
        return 0;
    Status local;
    unsigned int got = FileIO::Read(mpFile, destination, wanted, &local);
    if (!local.Succeeded())
    {
        Status(Status::kFailure, kDetailReadFailed).CopyTo(status);
        return 0;
    }
    muPosition += got;
    // If 10 of 12 wanted bytes arrive, 4-byte elements give 2, and the position still moves by 10.
    // One whole element is enough for success, so callers find a short read by the count.
    unsigned int elements = got / elementSize;
    _applyElementRule(destination, elementSize, elements);
    Status(elements ? Status::kSuccess : Status::kFailure, 0).CopyTo(status);
    return elements;
}

unsigned int SimpleFileSerialData::_write(const void* source, unsigned int elementSize, unsigned int count,
                                          Status* status)
{
    unsigned int wanted = 0;
    if (!_checkAccess(mbOpen, meMode == kWrite, status) || !_checkTransferSize(elementSize, count, wanted, status))
        return 0;
    // Reversal happens in a copy: the caller's source stays as it was.
    const void* data = source;
    void* copy = nullptr;
    // Without a reversal the source is written directly and copy stays null, which the Free below
    // also receives.
    if (_needsReversal(elementSize))
    {
        copy = Memory::Malloc(wanted, &sSimpleFileToken, 4);
        if (!copy)
        {
            Status(Status::kFailure, kDetailWriteFailed).CopyTo(status);
            return 0;
        }
        std::memcpy(copy, source, wanted);
        _applyElementRule(copy, elementSize, count);
        data = copy;
    }
    Status local;
    unsigned int written = FileIO::Write(mpFile, data, wanted, &local);
    Memory::Free(copy);
    if (!local.Succeeded())
    {
        Status(Status::kFailure, kDetailWriteFailed).CopyTo(status);
        return 0;
    }
    muPosition += written;
    Status(Status::kSuccess, 0).CopyTo(status);
    return written / elementSize;
}

} // namespace Qorv
