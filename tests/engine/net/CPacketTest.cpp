/*
 * Pins down the byte layout of a packet and the size checks made when one is built from received
 * bytes. The setters are compared with a literal byte image, and Assign is fed lengths around both
 * limits.
 */
#include "engine/net/CPacket.h"

#include <gtest/gtest.h>

#include <cstring>

using Qorv::CPacket;

TEST(CPacket, HeaderIsBigEndianAtItsFixedOffsets)
{
    CPacket packet(3, 4);
    packet.SetDestination(0x0102);
    packet.SetSender(0x0304);
    packet.SetDelivery(Qorv::kPacketReliable);
    packet.SetTurn(0xAB);
    packet.SetFlags(0x0506);
    packet.SetSequence(0x0708);
    packet.SetU16(18, 0x090A);
    // Type is at 0, destination at 2, sender at 4, delivery at 6, turn at 7, flags at 10, size at
    // 12 and sequence at 14. The payload starts at 16, but SetU16 counts from the packet's start,
    // so 18 is payload byte 2.
    const uint8_t expected[20] = {3, 0, 1, 2, 3, 4, 1, 0xAB, 0, 0, 5, 6, 0, 20, 7, 8, 0, 0, 9, 10};
    EXPECT_EQ(0, std::memcmp(expected, packet.GetData(), sizeof(expected)));
    EXPECT_EQ(4u, packet.GetPayloadSize());
    // Nothing is read or written past the packet's size.
    packet.SetByte(20, 0xFF);
    EXPECT_EQ(0, packet.GetByte(20));
    // Byte 19 exists but byte 20 does not, and the read gives 0 instead of half a value.
    EXPECT_EQ(0, packet.GetU16(19));

    CPacket fresh;
    EXPECT_EQ(CPacket::kEveryPlayer, fresh.GetDestination());
    EXPECT_EQ(CPacket::kNoSequence, fresh.GetSequence());
    // The 16 header bytes leave room for 240 of the 1000 asked for.
    EXPECT_EQ(256u, CPacket(1, 1000).GetSize()) << "payload cut to fit";
}

TEST(CPacket, AssignAcceptsOnlyDatagramsWhoseSizeFieldMatchesWithinTheLimits)
{
    uint8_t bytes[300] = {};
    struct Case
    {
        uint32_t size;
        uint16_t declared;
        bool accepted;
    };
    const Case cases[] = {
        {16, 16, true}, {256, 256, true}, {15, 15, false}, {257, 257, false}, {20, 24, false}, {24, 20, false},
    };
    for (const Case& c : cases)
    {
        bytes[12] = static_cast<uint8_t>(c.declared >> 8);
        bytes[13] = static_cast<uint8_t>(c.declared);
        // Type 7 differs from the buffer's 0, so a partial copy would show.
        CPacket packet(7, 0);
        EXPECT_EQ(c.accepted, packet.Assign(bytes, c.size)) << "size " << c.size << " declared " << c.declared;
        EXPECT_EQ(c.accepted ? 0 : 7, packet.GetType()) << "a refused datagram leaves the packet as it was";
    }
}
