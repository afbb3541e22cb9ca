/*
 * Checks the stream that reads and writes a caller's memory block: where seeks may land, how short
 * reads and refused writes behave, and how byte order is applied. Data counts as big-endian unless
 * another order is set, so multi-byte elements are reversed on a little-endian host. A call
 * reports its outcome both in its return value and in a Status, whose detail number tells one
 * refusal from another.
 */
#include "engine/core/io/MemSerialData.h"

#include "engine/core/system/Status.h"
#include "tools/lib/io/BigEndianWriter.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Qorv;

// Position 10, just past the last byte, is reached only by seeking 0 from the end; from the start
// or the current position the limit is 9. In the same way, -10 from the end is refused although it
// would land on 0, which the other two origins accept.
TEST(MemSerialData, SeeksAreAsymmetricAtTheEnd)
{
    struct
    {
        SerialData::SeekPosition from;
        int offset;
        bool ok;
        unsigned int position;
    } cases[] = {
        {SerialData::kSeekStart, 9, true, 9},     {SerialData::kSeekStart, 10, false, 4},
        {SerialData::kSeekStart, -1, false, 4},   {SerialData::kSeekEnd, 0, true, 10},
        {SerialData::kSeekEnd, -10, false, 4},    {SerialData::kSeekEnd, -9, true, 1},
        {SerialData::kSeekEnd, 1, false, 4},      {SerialData::kSeekCurrent, 5, true, 9},
        {SerialData::kSeekCurrent, 6, false, 4},  {SerialData::kSeekCurrent, -4, true, 0},
        {SerialData::kSeekCurrent, -5, false, 4},
    };
    uint8_t block[10] = {};
    for (const auto& c : cases)
    {
        MemSerialData stream;
        stream.Open(block, sizeof block, nullptr);
        // Starting at 4 makes a refused seek visible: the position must still be 4 afterwards.
        stream.Seek(SerialData::kSeekStart, 4, nullptr);
        Status status;
        stream.Seek(c.from, c.offset, &status);
        EXPECT_EQ(c.ok, status.Succeeded()) << c.from << " " << c.offset;
        EXPECT_EQ(c.ok ? 0u : 1u, status.Detail());
        EXPECT_EQ(c.position, stream.GetPosition()) << c.from << " " << c.offset;
    }
}

TEST(MemSerialData, ReadsOnlyTheWholeElementsThatRemain)
{
    uint8_t block[12] = {};
    MemSerialData stream;
    stream.Open(block, sizeof block, nullptr);
    stream.Seek(SerialData::kSeekStart, 2, nullptr);
    uint32_t values[3];
    Status status;
    // Ten bytes remain after the seek, which hold two whole 4-byte elements. The short read still
    // counts as success and leaves the position at 2 + 8 = 10.
    EXPECT_EQ(2u, stream._read(values, 4, 3, &status));
    EXPECT_TRUE(status.Succeeded());
    EXPECT_EQ(10u, stream.GetPosition());
    // Two bytes are left, less than one element, so the read fails and consumes nothing; the
    // byte-wise read below still gets both.
    EXPECT_EQ(0u, stream._read(values, 4, 1, &status));
    EXPECT_EQ(Status::kFailure, status.Code());
    EXPECT_EQ(0u, status.Detail());
    uint8_t rest[2];
    EXPECT_EQ(2u, stream._read(rest, 1, 4, nullptr));
}

TEST(MemSerialData, ReversesEachElementWhenTheDataOrderIsNotTheHosts)
{
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct
    {
        unsigned int width;
        uint8_t bigEndian[8];
    } cases[] = {
        {1, {1, 2, 3, 4, 5, 6, 7, 8}},
        {2, {2, 1, 4, 3, 6, 5, 8, 7}},
        {4, {4, 3, 2, 1, 8, 7, 6, 5}},
        {8, {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const auto& c : cases)
    {
        for (SerialData::ByteOrder order : {SerialData::kBigEndian, SerialData::kLittleEndian, SerialData::kHostOrder})
        {
            uint8_t block[8];
            std::memcpy(block, bytes, 8);
            MemSerialData stream;
            // The order is set before Open and must survive it.
            stream.SetDataByteOrder(order);
            stream.Open(block, 8, nullptr);
            uint8_t out[8];
            EXPECT_EQ(8u / c.width, stream._read(out, c.width, 8 / c.width, nullptr));
            // Host order and little-endian both expect the bytes unchanged, which holds on a
            // little-endian host. Width 1 has nothing to reverse in any order.
            const uint8_t* expected = order == SerialData::kBigEndian ? c.bigEndian : bytes;
            EXPECT_EQ(0, std::memcmp(expected, out, 8)) << "width " << c.width << " order " << order;
        }
    }
}

TEST(MemSerialData, BigEndianRecordsReadBackFromTheWriter)
{
    Tools::BigEndianWriter writer;
    writer.U32(0xDEADBEEF).U16(0x1234).F32(1.5f).U64(0x0102030405060708ull).S32(-2);
    std::vector<uint8_t> data = writer.Data();
    MemSerialData stream;
    stream.Open(data.data(), static_cast<unsigned int>(data.size()), nullptr);
    uint32_t u32 = 0;
    uint16_t u16 = 0;
    float f32 = 0;
    uint64_t u64 = 0;
    int32_t s32 = 0;
    // The && chain reads the fields in the order they were written, 4 + 2 + 4 + 8 + 4 = 22 bytes,
    // and stops at the first failure.
    EXPECT_TRUE(stream.ReadU32(u32) && stream.ReadU16(u16) && stream.ReadF32(f32) && stream.ReadU64(u64) &&
                stream.ReadS32(s32));
    EXPECT_EQ(0xDEADBEEFu, u32);
    EXPECT_EQ(0x1234u, u16);
    EXPECT_EQ(1.5f, f32);
    EXPECT_EQ(0x0102030405060708ull, u64);
    EXPECT_EQ(-2, s32);
    // All 22 bytes are used up, so even one more byte fails; u16 only lends its storage here.
    EXPECT_FALSE(stream.ReadU8(*reinterpret_cast<uint8_t*>(&u16)));
}

TEST(MemSerialData, WritesAllOrNothingAndReversesInItsOwnStorage)
{
    uint8_t block[6] = {};
    MemSerialData stream;
    stream.Open(block, sizeof block, nullptr);
    const uint32_t value = 0x11223344;
    Status status;
    EXPECT_EQ(1u, stream._write(&value, 4, 1, &status));
    EXPECT_EQ(0x11, block[0]);
    EXPECT_EQ(0x44, block[3]);
    // The reversal happens in the stream's block, so the caller's value keeps its bytes.
    EXPECT_EQ(0x11223344u, value);
    // Two bytes are left for a 4-byte element. Nothing is written, the position stays at 4 and
    // block[4] stays zero.
    EXPECT_EQ(0u, stream._write(&value, 4, 1, &status));
    EXPECT_EQ(0u, status.Detail());
    EXPECT_EQ(4u, stream.GetPosition());
    EXPECT_EQ(0, block[4]);
}

TEST(MemSerialData, OpenAndCloseReportMisuse)
{
    uint8_t block[4];
    MemSerialData stream;
    Status status;
    EXPECT_FALSE(stream.Close(&status));
    // Detail 1 stands for a stream that is not open, in Close as in _read; opening one that is
    // already open gives 2.
    EXPECT_EQ(1u, status.Detail());
    EXPECT_EQ(0u, stream._read(block, 1, 1, &status));
    EXPECT_EQ(1u, status.Detail());
    EXPECT_TRUE(stream.Open(block, 4, nullptr));
    EXPECT_FALSE(stream.Open(block, 4, &status));
    EXPECT_EQ(2u, status.Detail());
}
