/*
 * Serves the parts of a stream that do not depend on where its bytes come from: byte order, the
 * checks before a transfer and bulk reads from the window. ReadElements and Skip use the window
 * when they can and otherwise call the virtual _read. Window bytes are still in the data's order,
 * so ReadElements reverses them itself, while _read hands over elements already reversed.
 */
#include "engine/core/io/SerialData.h"

#include "engine/core/system/Status.h"

#include <algorithm>
#include <cstring>

namespace Qorv {

namespace {

SerialData::ByteOrder _hostOrder()
{
    // The value 1 is stored as bytes 01 00 on a little-endian host and as 00 01 on a big-endian
    // one.
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first ? SerialData::kLittleEndian : SerialData::kBigEndian;
}

} // namespace

// The initialisers run in the order the fields are declared, so mbSwap must stay the last of the
// three: it compares the other two.
SerialData::SerialData() : meHostOrder(_hostOrder()), meDataOrder(kBigEndian), mbSwap(meDataOrder != meHostOrder)
{}

SerialData::~SerialData() = default;

void SerialData::SetDataByteOrder(ByteOrder order)
{
    meDataOrder = order == kHostOrder ? meHostOrder : order;
    mbSwap = meDataOrder != meHostOrder;
}

bool SerialData::_checkAccess(bool open, bool modeFits, Status* status)
{
    if (open && modeFits)
        return true;
    Status(Status::kFailure, open ? kDetailWrongMode : kDetailNotOpen).CopyTo(status);
    return false;
}

bool SerialData::_checkTransferSize(unsigned int elementSize, unsigned int count, unsigned int& bytes, Status* status)
{
    // Multiplied in 64 bits because 0x40000000 elements of 4 bytes would wrap to 0 in 32 bits.
    uint64_t wanted = uint64_t(elementSize) * count;
    if (wanted == 0 || wanted > 0x7FFFFFFFu)
    {
        Status(Status::kFailure, kDetailNoData).CopyTo(status);
        return false;
    }
    bytes = static_cast<unsigned int>(wanted);
    return true;
}

unsigned int SerialData::_deliverElements(void* destination, unsigned int elementSize, unsigned int count,
                                          unsigned int bytes, Status* status) const
{
    // Ten bytes for a request of four 4-byte elements give 2 elements and a failure; the last 2
    // bytes stay in the destination unreversed.
    unsigned int elements = bytes / elementSize;
    _applyElementRule(destination, elementSize, elements);
    Status(elements == count ? Status::kSuccess : Status::kFailure, 0).CopyTo(status);
    return elements;
}

void SerialData::_applyElementRule(void* data, unsigned int elementSize, unsigned int count) const
{
    if (!_needsReversal(elementSize))
        return;
    uint8_t* element = static_cast<uint8_t*>(data);
    switch (elementSize)
    {
        case 2:
            for (unsigned int i = 0; i < count; ++i, element += 2)
            {
                uint16_t v;
                // Copied through a local because the element may lie at an unaligned address.
                std::memcpy(&v, element, 2);
                v = __builtin_bswap16(v);
                std::memcpy(element, &v, 2);
            }
            break;
        case 4:
            for (unsigned int i = 0; i < count; ++i, element += 4)
            {
                uint32_t v;
                std::memcpy(&v, element, 4);
                v = __builtin_bswap32(v);
                std::memcpy(element, &v, 4);
            }
            break;
        case 8:
            for (unsigned int i = 0; i < count; ++i, element += 8)
            {
                uint64_t v;
                std::memcpy(&v, element, 8);
                v = __builtin_bswap64(v);
                std::memcpy(element, &v, 8);
            }
            break;
        default:
            for (unsigned int i = 0; i < count; ++i, element += elementSize)
                std::reverse(element, element + elementSize);
    }
}

bool SerialData::ReadElements(void* destination, unsigned int elementSize, unsigned int count)
{
    uint64_t bytes = uint64_t(elementSize) * count;
    // The range test comes first so that the cast cannot cut the size. A window holding only part
    // of the request is left to _read.
    if (bytes == 0 || bytes > 0x7FFFFFFFu || !_windowHolds(static_cast<unsigned int>(bytes)))
        return _read(destination, elementSize, count, nullptr) == count;
    std::memcpy(destination, mpWindow, bytes);
    mpWindow += bytes;
    _applyElementRule(destination, elementSize, count);
    return true;
}

bool SerialData::Skip(unsigned int bytes)
{
    // Skipping 1300 bytes with 100 in the window takes those 100, then reads 512, 512 and 176.
    unsigned int inWindow = static_cast<unsigned int>(mpWindowEnd - mpWindow);
    unsigned int taken = bytes < inWindow ? bytes : inWindow;
    mpWindow += taken;
    // The rest goes in pieces: a length from damaged data costs no memory.
    uint8_t scratch[512];
    for (unsigned int left = bytes - taken; left > 0;)
    {
        unsigned int piece = left < sizeof scratch ? left : static_cast<unsigned int>(sizeof scratch);
        if (_read(scratch, 1, piece, nullptr) != piece)
            return false;
        left -= piece;
    }
    return true;
}

} // namespace Qorv
