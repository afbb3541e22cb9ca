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
    enum : uint16_t
    {
        kFlagAtTurn = 0x1,          // executed at a turn on every machine
        kFlagHoldUntilReady = 0x2,  // added to an at-turn packet sent before the game started
        kFlagHandOverAtOnce = 0x4,  // likewise
    };

    CPacket() : CPacket(0, 0) {}
    // A zeroed packet of the given type and payload size (cut to fit).
    CPacket(uint8_t type, uint32_t payloadSize);

    // Copies a datagram from a transport. False (packet unchanged) unless
    // 16 <= size <= 256 and the header's size field equals size.
    bool Assign(const uint8_t* bytes, uint32_t size);

    uint8_t GetType() const { return maBytes[0]; }
    void SetType(uint8_t type) { maBytes[0] = type; }
    uint16_t GetDestination() const { return _get16(2); }
    void SetDestination(uint16_t id) { _set16(2, id); }
    uint16_t GetSender() const { return _get16(4); }
    void SetSender(uint16_t id) { _set16(4, id); }
    uint8_t GetDelivery() const { return maBytes[6]; }
    void SetDelivery(uint8_t delivery) { maBytes[6] = delivery; }
    uint8_t GetTurn() const { return maBytes[7]; }
    void SetTurn(uint8_t turn) { maBytes[7] = turn; }
    uint16_t GetFlags() const { return _get16(10); }
    void SetFlags(uint16_t flags) { _set16(10, flags); }
    uint16_t GetSize() const { return _get16(12); }
    uint16_t GetSequence() const { return _get16(14); }
    void SetSequence(uint16_t sequence) { _set16(14, sequence); }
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
