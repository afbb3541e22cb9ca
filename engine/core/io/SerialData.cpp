#include "engine/core/io/SerialData.h"

#include "engine/core/system/Status.h"

#include <algorithm>
#include <cstring>

namespace Qorv {

namespace {

SerialData::ByteOrder _hostOrder()
{
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first ? SerialData::kLittleEndian : SerialData::kBigEndian;
}

} // namespace

SerialData::SerialData() : meHostOrder(_hostOrder()), meDataOrder(kBigEndian)
{}

SerialData::~SerialData() = default;

void SerialData::SetDataByteOrder(ByteOrder order)
{
    meDataOrder = order == kHostOrder ? meHostOrder : order;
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
    uint64_t wanted = uint64_t(elementSize) * count;
    if (wanted == 0 || wanted > 0x7FFFFFFFu)
    {
        Status(Status::kFailure, kDetailNoData).CopyTo(status);
        return false;
    }
    bytes = static_cast<unsigned int>(wanted);
    return true;
}

bool SerialData::_needsReversal(unsigned int elementSize) const
{
    return elementSize > 1 && meDataOrder != meHostOrder;
}

void SerialData::_applyElementRule(void* data, unsigned int elementSize, unsigned int count) const
{
    if (!_needsReversal(elementSize))
        return;
    uint8_t* element = static_cast<uint8_t*>(data);
    for (unsigned int i = 0; i < count; ++i, element += elementSize)
        std::reverse(element, element + elementSize);
}

bool SerialData::ReadU8(uint8_t& value, Status* status)
{
    return _read(&value, 1, 1, status) == 1;
}

bool SerialData::ReadU16(uint16_t& value, Status* status)
{
    return _read(&value, 2, 1, status) == 1;
}

bool SerialData::ReadU32(uint32_t& value, Status* status)
{
    return _read(&value, 4, 1, status) == 1;
}

bool SerialData::ReadS32(int32_t& value, Status* status)
{
    return _read(&value, 4, 1, status) == 1;
}

bool SerialData::ReadF32(float& value, Status* status)
{
    return _read(&value, 4, 1, status) == 1;
}

bool SerialData::ReadU64(uint64_t& value, Status* status)
{
    uint32_t words[2];
    if (_read(words, 4, 2, status) != 2)
        return false;
    value = (static_cast<uint64_t>(words[0]) << 32) | words[1];
    return true;
}

bool SerialData::ReadBytes(void* destination, unsigned int count, Status* status)
{
    return _read(destination, 1, count, status) == count;
}

} // namespace Qorv
