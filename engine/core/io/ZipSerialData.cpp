/*
 * Inflates zlib data pulled from a parent stream and hands it out in whatever sizes the caller
 * asks for. _read checks the request and passes it to _readZipBuffer, which first uses up output
 * left from the step before, then alternates _fillInput and _inflate until the request is met, the
 * input runs out or a step fails. mbNeedInput, mbEnded and mbFailed carry the state from one call
 * to the next. Until the destructor settles it, the parent's position can be ahead of the inflated
 * data by up to one input buffer.
 */
#include "engine/core/io/ZipSerialData.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "platform/Log.h"

#include <climits>
#include <cstring>
#include <new>
#include <zlib.h>

namespace Qorv {

namespace {

Memory::Token sZipBufferToken(Memory::kTemporary, "ZipSerialData", Memory::kCategoryNone, 0);
Memory::Token sZipInflateToken(Memory::kTemporary, "ZipSerialData", Memory::kCategoryNone, 0);

voidpf _zlibAlloc(voidpf, uInt items, uInt size)
{
    // Tested before multiplying because unsigned long can be 32 bits wide: 65536 items of 65536
    // bytes would wrap to 0, but 65536 exceeds UINT_MAX / 65536 = 65535, so zlib gets Z_NULL,
    // which it takes as out of memory.
    if (size != 0 && items > UINT_MAX / size)
        return Z_NULL;
    return Memory::Malloc(static_cast<unsigned long>(items) * size, &sZipInflateToken, 4);
}

void _zlibFree(voidpf, voidpf address)
{
    Memory::Free(address);
}

} // namespace

ZipSerialData::ZipSerialData(SerialData* parent, unsigned int compressedSize, EReadMode mode)
    : mpParent(parent), muCompressedSize(compressedSize), meMode(mode)
{
    void* stream = Memory::Malloc(sizeof(z_stream), &sZipBufferToken, 8);
    mpInput = static_cast<uint8_t*>(Memory::Malloc(kInputSize, &sZipBufferToken, 32));
    mpOutput = static_cast<uint8_t*>(Memory::Malloc(kOutputSize, &sZipBufferToken, 32));
    if (!stream || !mpInput || !mpOutput || !parent)
    {
        // mpStream is still null here, which makes _read fail and the destructor skip inflateEnd;
        // the two buffers are left for the destructor to free.
        Memory::Free(stream);
        mbFailed = true;
        return;
    }
    mpStream = new (stream) z_stream;
    // inflateInit looks at the input and allocator fields, so they must hold valid values before
    // the call.
    std::memset(mpStream, 0, sizeof(z_stream));
    mpStream->zalloc = _zlibAlloc;
    mpStream->zfree = _zlibFree;
    if (inflateInit(mpStream) != Z_OK)
    {
        Memory::Free(mpStream);
        mpStream = nullptr;
        mbFailed = true;
    }
}

ZipSerialData::~ZipSerialData()
{
    if (mpParent && muCompressedSize)
    {
        // muConsumed already counts what sits in the input buffer, so reading on until it reaches
        // the size puts the parent at the end of the data, however much of it was inflated. A
        // parent that delivers nothing ends the loop early.
        while (muConsumed < muCompressedSize && mpInput)
        {
            unsigned int want = muCompressedSize - muConsumed < kInputSize ? muCompressedSize - muConsumed : kInputSize;
            unsigned int got = mpParent->_read(mpInput, 1, want, nullptr);
            if (got == 0)
                break;
            muConsumed += got;
        }
    }
    else if (mpParent && mpStream && mpStream->avail_in)
    {
        mpParent->Seek(kSeekCurrent, -static_cast<int>(mpStream->avail_in), nullptr);
    }
    if (mpStream)
    {
        inflateEnd(mpStream);
        Memory::Free(mpStream);
    }
    Memory::Free(mpInput);
    Memory::Free(mpOutput);
}

void ZipSerialData::Seek(SeekPosition, int, Status*)
{}

unsigned int ZipSerialData::_write(const void*, unsigned int, unsigned int, Status* status)
{
    Status(Status::kFailure, 0).CopyTo(status);
    return 0;
}

bool ZipSerialData::_fillInput()
{
    unsigned int want = kInputSize;
    // A size of 5000 is taken as 2048, 2048 and 904 bytes when the parent delivers in full.
    if (muCompressedSize && muCompressedSize - muConsumed < want)
        want = muCompressedSize - muConsumed;
    unsigned int got = want ? mpParent->_read(mpInput, 1, want, nullptr) : 0;
    if (got == 0)
        return false;
    muConsumed += got;
    mpStream->next_in = mpInput;
    mpStream->avail_in = got;
    mbNeedInput = false;
    return true;
}

// One inflate step; false on damaged data.
bool ZipSerialData::_inflate(uint8_t* out, unsigned int room, unsigned int& produced)
{
    mpStream->next_out = out;
    mpStream->avail_out = room;
    int result = inflate(mpStream, Z_NO_FLUSH);
    produced = room - mpStream->avail_out;
    if (result == Z_STREAM_END)
        mbEnded = true;
    else if (result != Z_OK)
    {
        Log::Error("ZipSerialData", "inflate failed (%d) after %u compressed bytes", result, muConsumed);
        mbFailed = true;
        return false;
    }
    if (mpStream->avail_in == 0)
        mbNeedInput = true;
    return true;
}

// Bytes delivered; damaged is set when an inflate step failed.
unsigned int ZipSerialData::_readZipBuffer(uint8_t* destination, unsigned int bytes, bool& damaged)
{
    damaged = false;
    unsigned int delivered = 0;
    while (delivered < bytes)
    {
        if (muOutLeft == 0)
        {
            if (mbEnded || (mbNeedInput && !_fillInput()))
                break;
            // Large requests inflate straight into the caller's memory. In
            // steps, each step gets exactly the room the output buffer has,
            // so the steps are those of a reader of small elements.
            unsigned int rest = bytes - delivered;
            // With 40000 bytes wanted in kReadInSteps, and steps that fill their room, two steps
            // of 16384 go straight to the destination; the last 7232 bytes come through mpOutput,
            // which keeps 9152 for the next read.
            bool direct = rest >= kOutputSize;
            unsigned int room = direct && meMode == kReadAsRequested ? rest : kOutputSize;
            unsigned int produced = 0;
            if (!_inflate(direct ? destination + delivered : mpOutput, room, produced))
            {
                damaged = true;
                break;
            }
            if (direct)
            {
                delivered += produced;
                continue;
            }
            mpOutRead = mpOutput;
            muOutLeft = produced;
        }
        unsigned int n = muOutLeft < bytes - delivered ? muOutLeft : bytes - delivered;
        std::memcpy(destination + delivered, mpOutRead, n);
        mpOutRead += n;
        muOutLeft -= n;
        delivered += n;
    }
    return delivered;
}

unsigned int ZipSerialData::_read(void* destination, unsigned int elementSize, unsigned int count, Status* status)
{
    // Multiplied in 64 bits so that a large size times a large count cannot wrap and slip under
    // the limit.
    uint64_t wanted = uint64_t(elementSize) * count;
    if (mbFailed || !mpStream || wanted == 0 || wanted > 0x7FFFFFFFu)
    {
        Status(Status::kFailure, 0).CopyTo(status);
        return 0;
    }
    bool damaged = false;
    unsigned int got = _readZipBuffer(static_cast<uint8_t*>(destination), static_cast<unsigned int>(wanted), damaged);
    // The destination may already hold bytes from earlier steps; they are not reported, and
    // muPosition stays where it was.
    if (damaged && meMode == kReadAsRequested)
    {
        Status(Status::kFailure, 0).CopyTo(status);
        return 0;
    }
    muPosition += got;
    return _deliverElements(destination, elementSize, count, got, status);
}

} // namespace Qorv
