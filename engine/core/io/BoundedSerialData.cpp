/*
 * Limits reads to a fixed number of bytes of a parent stream and counts them in muConsumed. _read
 * trims each request to whole elements that still fit, and Finish reads the rest into a scratch
 * buffer so that the parent stands just past the view. Either one sets mbOverrun when bytes are
 * missing.
 */
#include "engine/core/io/BoundedSerialData.h"

#include "engine/core/system/Status.h"

namespace Qorv {

BoundedSerialData::BoundedSerialData(SerialData* parent, unsigned int size) : mpParent(parent), muSize(size)
{
    SetDataByteOrder(parent->GetDataByteOrder());
}

bool BoundedSerialData::Finish()
{
    uint8_t scratch[512];
    while (GetRemaining() > 0)
    {
        unsigned int piece = GetRemaining() < sizeof scratch ? GetRemaining() : sizeof scratch;
        unsigned int got = mpParent->_read(scratch, 1, piece, nullptr);
        muConsumed += got;
        if (got != piece)
        {
            mbOverrun = true;
            return false;
        }
    }
    return true;
}

void BoundedSerialData::Seek(SeekPosition, int, Status* status)
{
    Status(Status::kFailure, kDetailWrongMode).CopyTo(status);
}

unsigned int BoundedSerialData::_write(const void*, unsigned int, unsigned int, Status* status)
{
    Status(Status::kFailure, kDetailWrongMode).CopyTo(status);
    return 0;
}

unsigned int BoundedSerialData::_read(void* destination, unsigned int elementSize, unsigned int count, Status* status)
{
    if (elementSize == 0)
    {
        Status(Status::kFailure, kDetailNoData).CopyTo(status);
        return 0;
    }
    // With 10 bytes left, a request for three 4-byte elements fits two: 2 is returned with a
    // failure status and the overrun mark, and 2 bytes remain for Finish.
    unsigned int fit = GetRemaining() / elementSize;
    unsigned int wanted = count < fit ? count : fit;
    unsigned int got = wanted ? mpParent->_read(destination, elementSize, wanted, nullptr) : 0;
    muConsumed += got * elementSize;
    if (got != count)
        mbOverrun = true;
    if (got == count)
        Status(Status::kSuccess, 0).CopyTo(status);
    else
        Status(Status::kFailure, kDetailNoData).CopyTo(status);
    return got;
}

} // namespace Qorv
