#pragma once
// The unit that session links and transports carry: a 16-byte big-endian
// header and a payload, at most 256 bytes in all.
//
//   0 type (index of the receiver)   1 reserved   2 destination (0xFFFF: all)
//   4 sender   6 delivery   7 turn at sending (low 8 bits)   8-9 reserved
//   10 flags   12 total size   14 sequence number (0xFFFF: unreliable)
#include <cstdint>

namespace Qorv {

enum EPacketSend : uint8_t
{
    kPacketUnreliable = 0,
    kPacketReliable = 1,
};

class CPacket
{
public:
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kMaxSize = 256;
    static constexpr uint16_t kEveryPlayer = 0xFFFF;
    static constexpr uint16_t kNoSequence = 0xFFFF;
    // Byte offsets of the header fields.
    enum : uint32_t
    {
        kOffsetType = 0,
        kOffsetDestination = 2,
        kOffsetSender = 4,
        kOffsetDelivery = 6,
        kOffsetTurn = 7,
        kOffsetFlags = 10,
        kOffsetSize = 12,
        kOffsetSequence = 14,
    };
    enum : uint16_t
    {
        kFlagAtTurn = 0x1,         // executed at a turn on every machine
        kFlagHoldUntilReady = 0x2, // added to an at-turn packet sent before the game started
        kFlagHandOverAtOnce = 0x4, // likewise
    };

    CPacket() : CPacket(0, 0) {}
    // A zeroed packet of the given type and payload size (cut to fit).
    CPacket(uint8_t type, uint32_t payloadSize);

    // Copies a datagram from a transport. False (packet unchanged) unless
    // 16 <= size <= 256 and the header's size field equals size.
    bool Assign(const uint8_t* bytes, uint32_t size);

    uint8_t GetType() const { return maBytes[kOffsetType]; }
    void SetType(uint8_t type) { maBytes[kOffsetType] = type; }
    uint16_t GetDestination() const { return _get16(kOffsetDestination); }
    void SetDestination(uint16_t id) { _set16(kOffsetDestination, id); }
    uint16_t GetSender() const { return _get16(kOffsetSender); }
    void SetSender(uint16_t id) { _set16(kOffsetSender, id); }
    uint8_t GetDelivery() const { return maBytes[kOffsetDelivery]; }
    void SetDelivery(uint8_t delivery) { maBytes[kOffsetDelivery] = delivery; }
    uint8_t GetTurn() const { return maBytes[kOffsetTurn]; }
    void SetTurn(uint8_t turn) { maBytes[kOffsetTurn] = turn; }
    uint16_t GetFlags() const { return _get16(kOffsetFlags); }
    void SetFlags(uint16_t flags) { _set16(kOffsetFlags, flags); }
    uint16_t GetSize() const { return _get16(kOffsetSize); }
    uint16_t GetSequence() const { return _get16(kOffsetSequence); }
    void SetSequence(uint16_t sequence) { _set16(kOffsetSequence, sequence); }
    uint32_t GetPayloadSize() const { return GetSize() - kHeaderSize; }

    // Bytes at absolute offsets; reads past the size give 0, writes past the
    // size are ignored.
    uint8_t GetByte(uint32_t offset) const { return offset < GetSize() ? maBytes[offset] : 0; }
    void SetByte(uint32_t offset, uint8_t value)
    {
        if (offset < GetSize())
            maBytes[offset] = value;
    }
    uint16_t GetU16(uint32_t offset) const { return offset + 1 < GetSize() ? _get16(offset) : 0; }
    void SetU16(uint32_t offset, uint16_t value)
    {
        if (offset + 1 < GetSize())
            _set16(offset, value);
    }

    const uint8_t* GetData() const { return maBytes; }

private:
    uint16_t _get16(uint32_t offset) const
    {
        return static_cast<uint16_t>((maBytes[offset] << 8) | maBytes[offset + 1]);
    }
    void _set16(uint32_t offset, uint16_t value)
    {
        maBytes[offset] = static_cast<uint8_t>(value >> 8);
        maBytes[offset + 1] = static_cast<uint8_t>(value);
    }

    uint8_t maBytes[kMaxSize];
};

} // namespace Qorv
