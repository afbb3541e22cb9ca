/*
 * Reads and writes a caller's memory block through a cursor that moves only on success. Open must
 * come first and Close before another Open; between them the cursor stays within 0 to the size.
 * Each refusal sets a failure status and leaves the cursor where it was.
 */
#include "engine/core/io/MemSerialData.h"

#include "engine/core/system/Status.h"

#include <cstring>

namespace Qorv {

bool MemSerialData::Open(void* block, unsigned int size, Status* status)
{
    if (mbOpen)
    {
        Status(Status::kFailure, kDetailWrongMode).CopyTo(status);
        return false;
    }
    mbOpen = true;
    mpBlock = static_cast<uint8_t*>(block);
    muSize = block ? size : 0;
    muPosition = 0;
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

bool MemSerialData::Close(Status* status)
{
    if (!mbOpen)
    {
        Status(Status::kFailure, kDetailNotOpen).CopyTo(status);
        return false;
    }
    mbOpen = false;
    mpBlock = nullptr;
    muSize = muPosition = 0;
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

void MemSerialData::Seek(SeekPosition from, int offset, Status* status)
{
    // With 64-bit sums no offset can wrap. For size 10 the start accepts 0 to 9, the current
    // position 4 accepts -4 to 5, and the end accepts -9 to 0. An empty block refuses every seek,
    // because 0 < 0 fails.
    int64_t size = muSize;
    int64_t target = -1;
    if (mbOpen && from == kSeekStart && offset >= 0 && offset < size)
        target = offset;
    else if (mbOpen && from == kSeekCurrent && muPosition + int64_t(offset) >= 0 && muPosition + int64_t(offset) < size)
        target = muPosition + int64_t(offset);
    else if (mbOpen && from == kSeekEnd && offset <= 0 && -int64_t(offset) < size)
        target = size + offset;
    if (target < 0)
    {
        Status(Status::kFailure, kDetailNotOpen).CopyTo(status);
        return;
    }
    muPosition = static_cast<unsigned int>(target);
    Status(Status::kSuccess, 0).CopyTo(status);
}

unsigned int MemSerialData::_write(const void* source, unsigned int elementSize, unsigned int count, Status* status)
{
    if (!mbOpen)
    {
        Status(Status::kFailure, kDetailNotOpen).CopyTo(status);
        return 0;
    }
    // The product is taken in 64 bits, so a huge count cannot wrap round to a small size and pass
    // the check below.
    uint64_t bytes = uint64_t(elementSize) * count;
    if (bytes == 0 || bytes > muSize - muPosition)
    {
        Status(Status::kFailure, kDetailNoData).CopyTo(status);
        return 0;
    }
    std::memcpy(mpBlock + muPosition, source, bytes);
    _applyElementRule(mpBlock + muPosition, elementSize, count);
    muPosition += static_cast<unsigned int>(bytes);
    Status(Status::kSuccess, 0).CopyTo(status);
    return count;
}

unsigned int MemSerialData::_read(void* destination, unsigned int elementSize, unsigned int count, Status* status)
{
    if (!mbOpen)
    {
        Status(Status::kFailure, kDetailNotOpen).CopyTo(status);
        return 0;
    }
    // Division drops a partial element: 10 bytes left and elements of 4 give 2, and the last 2
    // bytes stay unread. Zero-sized elements give none, which also avoids dividing by zero.
    unsigned int available = elementSize ? (muSize - muPosition) / elementSize : 0;
    unsigned int elements = count < available ? count : available;
    if (elements == 0)
    {
        Status(Status::kFailure, kDetailNoData).CopyTo(status);
        return 0;
    }
    unsigned int bytes = elements * elementSize;
    std::memcpy(destination, mpBlock + muPosition, bytes);
    _applyElementRule(destination, elementSize, elements);
    muPosition += bytes;
    Status(Status::kSuccess, 0).CopyTo(status);
    return elements;
}

} // namespace Qorv
