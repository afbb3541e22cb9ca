/*
 * Streams data between callers and a file through one heap buffer, which serves either reading or
 * writing while the file is open. After successful calls muPosition equals muBufferStart plus
 * muIndex in both modes, and code that moves bytes has to keep these counts in step. The file's
 * own position can differ: ahead when reading, behind when writing. Open comes first, and written
 * bytes may stay in the buffer until a Flush, Seek or Close sends them on.
 */
#include "engine/core/io/FileSerialData.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"

#include <cstring>

namespace Qorv {

namespace {

Memory::Token sFileSerialToken(Memory::kTransient, "FileSerialData", Memory::kCategoryNone, 0);

} // namespace

// A size of 0 is raised to 1, which leaves 0 free to mean that the allocation failed. Open tests
// for that and refuses to open a stream without a buffer.
FileSerialData::FileSerialData(unsigned int bufferSize) : muBufferSize(bufferSize ? bufferSize : 1)
{
    mpBuffer = static_cast<uint8_t*>(Memory::Malloc(muBufferSize, &sFileSerialToken, 32));
    if (!mpBuffer)
        muBufferSize = 0;
}

FileSerialData::~FileSerialData()
{
    // Closing must come before the free, because in write mode it flushes out of mpBuffer.
    if (mbOpen)
        Close(nullptr);
    Memory::Free(mpBuffer);
}

// Leaves the buffer and its size alone, so the same object can open another file.
void FileSerialData::_reset()
{
    mbOpen = false;
    mpFile = nullptr;
    muPosition = muBufferStart = muValid = muIndex = 0;
}

bool FileSerialData::Open(const char* path, AccessMode mode, Status* status)
{
    if (mbOpen)
    {
        Status(Status::kFailure, kDetailFileOpen).CopyTo(status);
        return false;
    }
    uint32_t flags = mode == kRead    ? FileIO::kOpenFlagsRead
                     : mode == kWrite ? FileIO::kOpenFlagsWrite
                                      : FileIO::kOpenFlagsReadWrite;
    Status local;
    FileIO::File* file = muBufferSize ? FileIO::Open(FileIO::kDevice0, path, flags, &local) : nullptr;
    if (!file)
    {
        // Without a buffer FileIO::Open was not called and local has no outcome from it, so a
        // failure is set here.
        if (!muBufferSize)
            local.SetFailure(kDetailReadFailed);
        local.CopyTo(status);
        return false;
    }
    mpFile = file;
    // Read-write is folded into kWrite, so the methods below only have two modes to tell apart.
    meMode = mode == kRead ? kRead : kWrite;
    mbOpen = true;
    muPosition = muBufferStart = FileIO::GetPosition(file, nullptr);
    muValid = muIndex = 0;
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

bool FileSerialData::Close(Status* status)
{
    if (!_checkAccess(mbOpen, true, status))
        return false;
    Status local(Status::kSuccess, 0);
    // The file is closed even when this flush fails, and the flush's failure is then the one
    // reported.
    if (meMode == kWrite)
        Flush(&local);
    Status closed;
    FileIO::Close(mpFile, &closed);
    if (local.Succeeded())
        local = closed;
    local.CopyTo(status);
    if (local.Succeeded())
        _reset();
    return local.Succeeded();
}

bool FileSerialData::Flush(Status* status)
{
    if (!_checkAccess(mbOpen, meMode == kWrite, status))
        return false;
    unsigned int bytes = muIndex;
    // Cleared before the write, so bytes whose write failed are dropped and not sent again by a
    // later flush.
    muIndex = 0;
    if (bytes && !_writeFile(mpBuffer, bytes, status))
        return false;
    muBufferStart += bytes;
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

void FileSerialData::Seek(SeekPosition from, int offset, Status* status)
{
    if (!_checkAccess(mbOpen, true, status))
        return;
    // Buffered bytes belong at the old file position, so they must be written before it moves.
    if (meMode == kWrite && !Flush(status))
        return;
    Status local;
    // The file may have been read ahead of the logical position, so a relative seek is turned into
    // an absolute one. With a 4096-byte buffer and 10 bytes consumed, the file may stand at 4096;
    // seeking by 5 must reach 15, not 4101.
    if (from == kSeekCurrent)
        FileIO::Seek(mpFile, FileIO::kSeekStart, static_cast<int>(muPosition) + offset, &local);
    else
        FileIO::Seek(mpFile, static_cast<FileIO::SeekPosition>(from), offset, &local);
    // Taken from the file whether or not the seek worked, with the buffer emptied, so the next
    // transfer starts where the file really stands.
    muPosition = muBufferStart = FileIO::GetPosition(mpFile, nullptr);
    muValid = muIndex = 0;
    local.CopyTo(status);
}

bool FileSerialData::_readFile(void* destination, unsigned int bytes, unsigned int& got, Status* status)
{
    Status local;
    got = FileIO::Read(mpFile, destination, bytes, &local);
    if (!local.Succeeded())
    {
        Status(Status::kFailure, kDetailReadFailed).CopyTo(status);
        return false;
    }
    // A short count is still a success here, since the file may simply have ended; _writeFile
    // treats one as a failure.
    return true;
}

bool FileSerialData::_writeFile(const void* source, unsigned int bytes, Status* status)
{
    Status local;
    unsigned int written = FileIO::Write(mpFile, source, bytes, &local);
    if (!local.Succeeded() || written != bytes)
    {
        Status(Status::kFailure, kDetailWriteFailed).CopyTo(status);
        return false;
    }
    return true;
}

// Moves bytes from the buffer and the file; sets failed on a host read failure.
unsigned int FileSerialData::_readBytes(uint8_t* out, unsigned int bytes, Status* status, bool& failed)
{
    unsigned int held = muValid - muIndex;
    unsigned int done = held < bytes ? held : bytes;
    std::memcpy(out, mpBuffer + muIndex, done);
    muIndex += done;
    if (done == bytes)
        return done;
    unsigned int got = 0;
    if (bytes > muBufferSize)
    {
        // Large request: bring the destination to a 4-byte boundary, then read directly.
        unsigned int lead = (4 - (reinterpret_cast<uintptr_t>(out + done) & 3)) & 3;
        // An address that leaves 2 when divided by 4 gives a lead of 2; an aligned one gives 4 & 3
        // = 0. The cap keeps the lead within the bytes still wanted.
        lead = lead < bytes - done ? lead : bytes - done;
        uint8_t temp[4];
        if (lead)
        {
            failed = !_readFile(temp, lead, got, status);
            std::memcpy(out + done, temp, got);
            done += got;
        }
        // With no lead, got is still 0 and matches it, so the main read runs. A short lead read
        // skips the main read.
        if (!failed && got == lead)
        {
            failed = !_readFile(out + done, bytes - done, got, status);
            done += got;
        }
        // done - held is what came straight from the file. With a 4096-byte buffer, start 0, 100
        // valid bytes, index 60 and a request for 5000, held is 40 and 4960 bytes come directly:
        // the new start is 100 + 4960 = 5060, matching the position 60 + 5000.
        muBufferStart = muBufferStart + muValid + (done - held);
        muValid = muIndex = 0;
        return done;
    }
    muBufferStart += muValid;
    muValid = muIndex = 0;
    failed = !_readFile(mpBuffer, muBufferSize, got, status);
    muValid = got;
    // One refill is enough, as the request is no larger than the buffer. If 12 of 16 bytes are
    // used, a request for 8 takes the 4 held, refills, takes 4 more and leaves muIndex at 4.
    unsigned int more = got < bytes - done ? got : bytes - done;
    std::memcpy(out + done, mpBuffer, more);
    muIndex = more;
    return done + more;
}

unsigned int FileSerialData::_read(void* destination, unsigned int elementSize, unsigned int count, Status* status)
{
    unsigned int wanted = 0;
    if (!_checkAccess(mbOpen, meMode == kRead, status) || !_checkTransferSize(elementSize, count, wanted, status))
        return 0;
    bool failed = false;
    unsigned int bytes = _readBytes(static_cast<uint8_t*>(destination), wanted, status, failed);
    // Counts all bytes moved, even a partial last element. With 10 bytes left and 4-byte elements,
    // a request for 3 returns 2 and moves the position by 10.
    muPosition += bytes;
    if (failed)
        return 0;
    unsigned int elements = bytes / elementSize;
    _applyElementRule(destination, elementSize, elements);
    if (elements == 0)
        Status(Status::kFailure, kDetailNoData).CopyTo(status);
    else
        Status(Status::kSuccess, 0).CopyTo(status);
    return elements;
}

bool FileSerialData::_writeReversed(const uint8_t* source, unsigned int elementSize, unsigned int count, Status* status)
{
    while (count > 0)
    {
        // Only whole elements are buffered, so the rule can be applied to the copy and the
        // caller's data stays unchanged. A 10-byte buffer takes two 4-byte elements and is flushed
        // with 8 bytes in it.
        unsigned int fit = (muBufferSize - muIndex) / elementSize;
        if (fit == 0)
        {
            if (!Flush(status))
                return false;
            // A buffer smaller than one element would give a fit of 0 forever, so the loop has to
            // end here.
            if (muBufferSize < elementSize)
            {
                Status(Status::kFailure, kDetailWriteFailed).CopyTo(status);
                return false;
            }
            continue;
        }
        fit = fit < count ? fit : count;
        std::memcpy(mpBuffer + muIndex, source, fit * elementSize);
        _applyElementRule(mpBuffer + muIndex, elementSize, fit);
        muIndex += fit * elementSize;
        source += fit * elementSize;
        count -= fit;
    }
    return true;
}

unsigned int FileSerialData::_write(const void* source, unsigned int elementSize, unsigned int count, Status* status)
{
    unsigned int total = 0;
    if (!_checkAccess(mbOpen, meMode == kWrite, status) || !_checkTransferSize(elementSize, count, total, status))
        return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    bool ok = true;
    if (_needsReversal(elementSize))
    {
        ok = _writeReversed(bytes, elementSize, count, status);
    }
    else if (total > muBufferSize)
    {
        // Earlier bytes are flushed first to keep the file in order; the buffer is then empty and
        // can be bypassed.
        ok = Flush(status) && _writeFile(bytes, total, status);
        muBufferStart += ok ? total : 0;
    }
    else if (total > muBufferSize - muIndex)
    {
        // The buffer is topped up and flushed whole, and the rest fits because total is at most
        // its size. With 12 of 16 bytes used, 8 new bytes split into 4 and 4, leaving muIndex at
        // 4.
        unsigned int top = muBufferSize - muIndex;
        std::memcpy(mpBuffer + muIndex, bytes, top);
        muIndex = muBufferSize;
        ok = Flush(status);
        if (ok)
        {
            std::memcpy(mpBuffer, bytes + top, total - top);
            muIndex = total - top;
        }
    }
    else
    {
        std::memcpy(mpBuffer + muIndex, bytes, total);
        muIndex += total;
    }
    if (!ok)
        return 0;
    muPosition += total;
    Status(Status::kSuccess, 0).CopyTo(status);
    return count;
}

} // namespace Qorv
