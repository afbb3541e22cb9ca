/*
 * Checks a reader that puts a block buffer over a parent stream and must behave as the parent
 * itself would. One record is built, read through the common SerialData interface both directly
 * and through the reader, and the two results are compared field by field. Other tests cover
 * position counting, the end of the data and a read-ahead parent, whose own buffers the reader
 * uses instead of a block. After an unsuccessful read at the end, the position stands at the end
 * of the data.
 */
#include "engine/core/io/BufferedReader.h"

#include "engine/core/io/AsyncSerialData.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/system/Status.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/io/BigEndianWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Qorv;

namespace {

// The same fields read from a stream: what a parser of records sees.
struct SFields
{
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    int32_t s32 = 0;
    float f32 = 0;
    uint64_t u64 = 0;
    char text[7] = {};
    uint32_t words[3] = {};
    bool complete = false;
};

// Builds 42 bytes in the field order that ReadFields expects, so the two must change together. The
// 64-bit field is written as two 32-bit halves, high half first, and the text takes seven bytes
// with its terminator.
std::vector<uint8_t> Record()
{
    Tools::BigEndianWriter writer;
    writer.U8(0xA5).U16(0xBEEF).U32(0x01020304).S32(-7).F32(1.5f).U32(0x11223344).U32(0x55667788);
    writer.Bytes("record", 7);
    writer.U32(1).U32(2).U32(3);
    return writer.Data();
}

SFields ReadFields(SerialData& data)
{
    SFields f;
    // The chain stops at the first read that fails, so later fields keep their initial zeros and
    // complete stays false.
    f.complete = data.ReadU8(f.u8) && data.ReadU16(f.u16) && data.ReadU32(f.u32) && data.ReadS32(f.s32) &&
                 data.ReadF32(f.f32) && data.ReadU64(f.u64) && data.ReadBytes(f.text, sizeof f.text) &&
                 data.ReadElements(f.words, 4, 3);
    return f;
}

void ExpectSameFields(const SFields& a, const SFields& b)
{
    EXPECT_EQ(a.complete, b.complete);
    EXPECT_EQ(a.u8, b.u8);
    EXPECT_EQ(a.u16, b.u16);
    EXPECT_EQ(a.u32, b.u32);
    EXPECT_EQ(a.s32, b.s32);
    EXPECT_EQ(a.f32, b.f32);
    EXPECT_EQ(a.u64, b.u64);
    EXPECT_EQ(0, std::memcmp(a.text, b.text, sizeof a.text));
    EXPECT_EQ(0, std::memcmp(a.words, b.words, sizeof a.words));
}

} // namespace

TEST(BufferedReader, ReadsFieldsAsTheStreamBelowWouldInEitherByteOrderWhateverTheBlockSize)
{
    std::vector<uint8_t> bytes = Record();
    for (SerialData::ByteOrder order : {SerialData::kBigEndian, SerialData::kLittleEndian})
    {
        MemSerialData direct;
        direct.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        direct.SetDataByteOrder(order);
        // The expectation comes from a direct read because the record is written big-endian: in
        // little-endian order the same bytes mean other values, for example 0xBEEF reads as
        // 0xEFBE.
        SFields expected = ReadFields(direct);
        ASSERT_TRUE(expected.complete);
        // Block sizes that split every kind of field, one that holds the whole
        // record, and none (every read goes to the parent).
        for (unsigned int block : {0u, 1u, 3u, 5u, 8u, 4096u})
        {
            SCOPED_TRACE(testing::Message() << "order " << order << ", block " << block);
            MemSerialData parent;
            parent.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
            parent.SetDataByteOrder(order);
            // The reader is not told the byte order. It has to take it from the parent, which is
            // set up before the reader is built.
            BufferedReader reader(&parent, block);
            ExpectSameFields(expected, ReadFields(reader));
            EXPECT_EQ(bytes.size(), reader.GetPosition());
        }
    }
    // Agreement with the direct stream would also hold if both decoded wrongly in the same way, so
    // this pass checks against known values. A block of 6 bytes splits the 64-bit field.
    SFields fields = [&] {
        MemSerialData parent;
        parent.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        BufferedReader reader(&parent, 6);
        return ReadFields(reader);
    }();
    EXPECT_EQ(0xBEEFu, fields.u16);
    EXPECT_EQ(0x1122334455667788ull, fields.u64);
    EXPECT_EQ(1.5f, fields.f32);
}

TEST(BufferedReader, CountsPositionBySkipsAndLargeReadsThatBypassTheBlock)
{
    std::vector<uint8_t> bytes = PatternBytes(10000, 5);
    MemSerialData parent;
    parent.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    BufferedReader reader(&parent, 64);
    uint8_t first = 0;
    ASSERT_TRUE(reader.ReadU8(first));
    EXPECT_TRUE(reader.Skip(100));
    EXPECT_EQ(101u, reader.GetPosition());
    std::vector<uint8_t> big(5000);
    // 5000 bytes are far more than the 64-byte block. The bytes must still follow on from offset
    // 101, with nothing lost or repeated where buffered data gives way to the direct read.
    ASSERT_TRUE(reader.ReadBytes(big.data(), 5000));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 101, big.data(), big.size()));
    EXPECT_EQ(5101u, reader.GetPosition());
    EXPECT_EQ(bytes[0], first);
    // The reader only moves forward: a seek to the start leaves the position at 5101.
    reader.Seek(SerialData::kSeekStart, 0, nullptr);
    EXPECT_EQ(5101u, reader.GetPosition());
    // A skip that cannot be completed still consumes what is left, so the position ends at 10000.
    EXPECT_FALSE(reader.Skip(5000)); // 4899 left
    EXPECT_EQ(bytes.size(), reader.GetPosition());
}

TEST(BufferedReader, AtTheEndDeliversWholeElementsAndFailsLikeTheStreamBelow)
{
    std::vector<uint8_t> bytes = PatternBytes(10, 9);
    MemSerialData parent;
    parent.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    BufferedReader reader(&parent, 4);
    uint32_t words[4] = {};
    Status status;
    // Ten bytes hold two whole 4-byte elements and two bytes of a third. The count covers whole
    // elements, while the status reports the shortfall.
    EXPECT_EQ(2u, reader._read(words, 4, 4, &status));
    EXPECT_EQ(Status::kFailure, status.Code());
    EXPECT_EQ(10u, reader.GetPosition()); // the cut element's bytes are consumed
    uint64_t id = 0;
    EXPECT_FALSE(reader.ReadU64(id));
    EXPECT_EQ(0u, reader._read(words, 4, 1, &status));
    EXPECT_EQ(Status::kFailure, status.Code());
    EXPECT_EQ(0u, reader._write(words, 4, 1, nullptr));
}

// Over a read-ahead stream the reader parses its buffers in place: fields split
// between buffers, large reads and the end read as over the stream below, and
// the stream's own reads go on where the reader's last buffer ended.
TEST(BufferedReader, ParsesTheBuffersOfAReadAheadStreamInPlaceAsTheStreamBelowWould)
{
    std::vector<uint8_t> record = Record();
    std::vector<uint8_t> bytes;
    // Forty records of 42 bytes make 1680 bytes. Buffers of one byte split every multi-byte field,
    // and buffers of 1000 put a single boundary inside the data.
    for (int i = 0; i < 40; ++i)
        bytes.insert(bytes.end(), record.begin(), record.end());
    for (unsigned int bufferSize : {1u, 5u, 16u, 1000u})
    {
        SCOPED_TRACE(testing::Message() << "buffers of " << bufferSize);
        MemSerialData parent;
        parent.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        AsyncSerialData ahead(&parent, bufferSize, 3);
        BufferedReader reader(&ahead);
        MemSerialData direct;
        direct.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        for (int i = 0; i < 39; ++i)
            ExpectSameFields(ReadFields(direct), ReadFields(reader));
        // After 39 records, 42 bytes are left. Reading 39 of them leaves three, too few for the
        // 32-bit read that follows.
        std::vector<uint8_t> rest(record.size() - 3), expected(rest.size());
        ASSERT_TRUE(reader.ReadBytes(rest.data(), static_cast<unsigned int>(rest.size())));
        ASSERT_TRUE(direct.ReadBytes(expected.data(), static_cast<unsigned int>(expected.size())));
        EXPECT_EQ(expected, rest);
        EXPECT_EQ(bytes.size() - 3, reader.GetPosition());
        uint32_t word = 0;
        // The failed read still consumes the three bytes, so the position moves from 1677 to 1680
        // and the next single byte fails too.
        EXPECT_FALSE(reader.ReadU32(word)) << "three bytes left";
        EXPECT_EQ(bytes.size(), reader.GetPosition());
        uint8_t byte = 0;
        EXPECT_FALSE(reader.ReadU8(byte));
        ahead.Shutdown();
    }
}
