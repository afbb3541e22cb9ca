#include "engine/net/CPacket.h"

#include <cstring>

namespace Qorv {

CPacket::CPacket(uint8_t type, uint32_t payloadSize)
{
    std::memset(maBytes, 0, sizeof(maBytes));
    if (payloadSize > kMaxSize - kHeaderSize)
        payloadSize = kMaxSize - kHeaderSize;
    maBytes[0] = type;
    _set16(2, kEveryPlayer);
    _set16(12, static_cast<uint16_t>(kHeaderSize + payloadSize));
    _set16(14, kNoSequence);
}

bool CPacket::Assign(const uint8_t* bytes, uint32_t size)
{
    if (!bytes || size < kHeaderSize || size > kMaxSize)
        return false;
    const uint32_t declared = (static_cast<uint32_t>(bytes[12]) << 8) | bytes[13];
    if (declared != size)
        return false;
    std::memcpy(maBytes, bytes, size);
    std::memset(maBytes + size, 0, kMaxSize - size);
    return true;
}

} // namespace Qorv
