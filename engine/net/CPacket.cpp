/*
 * Builds a zeroed packet or takes one over from received bytes. Either way the header's size field
 * matches the packet's length, which the accessors use as their bound.
 */
#include "engine/net/CPacket.h"

#include <cstring>

namespace Qorv {

CPacket::CPacket(uint8_t type, uint32_t payloadSize)
{
    std::memset(maBytes, 0, sizeof(maBytes));
    // A payload of 300 is cut to 240, so the size field reads 256.
    if (payloadSize > kMaxSize - kHeaderSize)
        payloadSize = kMaxSize - kHeaderSize;
    maBytes[kOffsetType] = type;
    _set16(kOffsetDestination, kEveryPlayer);
    _set16(kOffsetSize, static_cast<uint16_t>(kHeaderSize + payloadSize));
    _set16(kOffsetSequence, kNoSequence);
}

bool CPacket::Assign(const uint8_t* bytes, uint32_t size)
{
    if (!bytes || size < kHeaderSize || size > kMaxSize)
        return false;
    const uint32_t declared = (static_cast<uint32_t>(bytes[kOffsetSize]) << 8) | bytes[kOffsetSize + 1];
    if (declared != size)
        return false;
    std::memcpy(maBytes, bytes, size);
    // Clears what a longer earlier packet left behind the new one.
    std::memset(maBytes + size, 0, kMaxSize - size);
    return true;
}

} // namespace Qorv
