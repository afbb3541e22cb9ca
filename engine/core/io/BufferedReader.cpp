/*
 * Serves small reads from a window of bytes already fetched and goes back to the parent when the
 * window is empty. The window lies in the reader's own block or, with a lender, in the lent
 * buffer; _refill opens the next one. _read drains it first, then refills or reads straight into
 * the destination, and converts the elements once at the end.
 */
#include "engine/core/io/BufferedReader.h"

#include "engine/core/io/AsyncSerialData.h"
#include "engine/core/memory/Memory.h"

namespace Qorv {

namespace {

Memory::Token sReaderToken(Memory::kTemporary, "BufferedReader", Memory::kCategoryNone, 0);

} // namespace

BufferedReader::BufferedReader(SerialData* parent, unsigned int blockSize) : mpParent(parent), muBlockSize(blockSize)
{
    if (parent)
        SetDataByteOrder(parent->GetDataByteOrder());
    if (blockSize)
        mpBlock = static_cast<uint8_t*>(Memory::Malloc(blockSize, &sReaderToken, 16));
}

BufferedReader::BufferedReader(AsyncSerialData* lender) : mpParent(lender), mpLender(lender), muBlockSize(0)
{
    if (lender)
        SetDataByteOrder(lender->GetDataByteOrder());
}

BufferedReader::~BufferedReader()
{
    Memory::Free(mpBlock);
}

void BufferedReader::Seek(SeekPosition, int, Status* status)
{
    Status(Status::kFailure, kDetailWrongMode).CopyTo(status);
}

unsigned int BufferedReader::GetPosition() const
{
    // What was received minus what is still unread: with 16384 bytes taken and 16284 left in the
    // window the position is 100. Reads that just move mpWindow are thereby counted too.
    return muTaken - static_cast<unsigned int>(mpWindowEnd - mpWindow);
}

unsigned int BufferedReader::_write(const void*, unsigned int, unsigned int, Status* status)
{
    Status(Status::kFailure, kDetailWrongMode).CopyTo(status);
    return 0;
}

bool BufferedReader::_refill()
{
    if (mpLender)
    {
        if (mbParentEnded)
            return false;
        // Lend takes back the previous buffer, which is fine here because _read refills only when
        // the window is used up.
        const uint8_t* window = nullptr;
        unsigned int got = mpLender->Lend(window);
        mbParentEnded = got == 0;
        muTaken += got;
        mpWindow = window;
        mpWindowEnd = window ? window + got : nullptr;
        return got > 0;
    }
    if (mbParentEnded || !mpBlock || !mpParent)
        return false;
    unsigned int got = mpParent->_read(mpBlock, 1, muBlockSize, nullptr);
    // A parent that delivers less than asked has ended (or failed): asking
    // again would only wait for nothing.
    mbParentEnded = got < muBlockSize;
    muTaken += got;
    mpWindow = mpBlock;
    mpWindowEnd = mpBlock + got;
    return got > 0;
}

unsigned int BufferedReader::_read(void* destination, unsigned int elementSize, unsigned int count, Status* status)
{
    uint64_t wanted = uint64_t(elementSize) * count;
    if (wanted == 0 || wanted > 0x7FFFFFFFu || !mpParent)
    {
        Status(Status::kFailure, kDetailNoData).CopyTo(status);
        return 0;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    unsigned int bytes = static_cast<unsigned int>(wanted);
    unsigned int delivered = 0;
    while (delivered < bytes)
    {
        unsigned int inWindow = static_cast<unsigned int>(mpWindowEnd - mpWindow);
        if (inWindow == 0)
        {
            unsigned int rest = bytes - delivered;
            // Large requests skip the block. With a block of 16384 and 100 bytes in the window, a
            // request for 20000 copies the 100 and reads the other 19900 directly.
            if (!mpLender && (!mpBlock || rest >= muBlockSize))
            {
                if (mbParentEnded)
                    break;
                unsigned int got = mpParent->_read(out + delivered, 1, rest, nullptr);
                muTaken += got;
                delivered += got;
                mbParentEnded = got < rest;
                break;
            }
            if (!_refill())
                break;
            continue;
        }
        unsigned int n = inWindow < bytes - delivered ? inWindow : bytes - delivered;
        std::memcpy(out + delivered, mpWindow, n);
        mpWindow += n;
        delivered += n;
    }
    unsigned int elements = delivered / elementSize;
    // The bytes were fetched with element size 1, so the element rule is applied here, once an
    // element split between two windows has been joined. Ten bytes delivered for 4-byte elements
    // count as two.
    _applyElementRule(destination, elementSize, elements);
    if (elements == count)
        Status(Status::kSuccess, 0).CopyTo(status);
    else
        Status(Status::kFailure, kDetailNoData).CopyTo(status);
    return elements;
}

} // namespace Qorv
