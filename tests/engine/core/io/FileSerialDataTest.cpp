/*
 * Covers the file-backed streams: a buffered one, whose constructor takes the buffer size, and a
 * simple one that is checked beside it. Each test opens a file from a scratch disc, reads or
 * writes through the stream interface, and checks the data, the position and the detail codes of
 * failures. A stream is opened either for reading or for writing, and a call of the other kind is
 * refused with detail 2.
 */
#include "engine/core/io/FileSerialData.h"

#include "engine/core/io/SimpleFileSerialData.h"
#include "engine/core/system/Status.h"
#include "platform/HostDisc.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/io/BigEndianWriter.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Qorv;

namespace {

class FileSerialDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDisc.Write("pattern.bin", PatternBytes(1000));
        Tools::BigEndianWriter writer;
        writer.U32(0xCAFEF00D).U16(0xBEEF).U8(7);
        mDisc.Write("record.bin", writer.Data());
        mDisc.Mount();
    }
    // The failure switch belongs to the process, not to the fixture, so it must be off before the
    // next test runs.
    void TearDown() override { Platform::DiscSetReadFailure(false); }

    DiscScratch mDisc;
};

} // namespace

TEST_F(FileSerialDataTest, SmallAndLargeReadsDeliverTheFileInOrder)
{
    std::vector<uint8_t> expected = PatternBytes(1000);
    FileSerialData stream(64);
    ASSERT_TRUE(stream.Open("PATTERN.BIN", FileSerialData::kRead, nullptr));
    // One byte longer than the file, because the reads go in from index 1 to make the destination
    // odd.
    std::vector<uint8_t> out(1001);
    unsigned int at = 0;
    // Sizes straddle the buffer: small ones refill it, large ones bypass it
    // into an odd destination address.
    for (unsigned int size : {3u, 70u, 64u, 1u, 200u, 5u, 63u, 129u})
        at += stream._read(out.data() + 1 + at, 1, size, nullptr);
    EXPECT_EQ(at, stream.GetPosition());
    EXPECT_EQ(0, std::memcmp(expected.data(), out.data() + 1, at));
    // Going back 10 from 535 gives 525, and the next byte must be the one at that offset, whatever
    // the buffer holds at that moment.
    stream.Seek(SerialData::kSeekCurrent, -10, nullptr);
    uint8_t byte = 0;
    EXPECT_TRUE(stream.ReadU8(byte));
    EXPECT_EQ(expected[at - 10], byte);
}

TEST_F(FileSerialDataTest, ReadsAtAndPastTheEndMoveWhatIsLeft)
{
    FileSerialData stream(16);
    stream.Open("pattern.bin", FileSerialData::kRead, nullptr);
    stream.Seek(SerialData::kSeekStart, 994, nullptr);
    uint32_t words[4];
    Status status;
    // Six bytes remain after 994: one whole word and two bytes over. The count is 1, yet the
    // position reaches 1000, so the cut element is consumed as well.
    EXPECT_EQ(1u, stream._read(words, 4, 4, &status));
    EXPECT_EQ(1000u, stream.GetPosition());
    EXPECT_EQ(0u, stream._read(words, 4, 1, &status));
    EXPECT_EQ(Status::kFailure, status.Code());
}

TEST_F(FileSerialDataTest, BigEndianElementsReadCorrectlyOnThisHost)
{
    FileSerialData buffered(8);
    SimpleFileSerialData simple;
    for (SerialData* stream : {static_cast<SerialData*>(&buffered), static_cast<SerialData*>(&simple)})
    {
        // Each class has its own Open with its own mode type, so opening needs the concrete
        // stream. The reads after it go through the common base.
        if (stream == &buffered)
            buffered.Open("record.bin", FileSerialData::kRead, nullptr);
        else
            simple.Open("record.bin", SimpleFileSerialData::kRead, nullptr);
        uint32_t u32 = 0;
        uint16_t u16 = 0;
        uint8_t u8 = 0;
        EXPECT_TRUE(stream->ReadU32(u32) && stream->ReadU16(u16) && stream->ReadU8(u8));
        EXPECT_EQ(0xCAFEF00Du, u32);
        EXPECT_EQ(0xBEEFu, u16);
        EXPECT_EQ(7u, u8);
    }
    EXPECT_EQ(7u, simple.GetSize(nullptr));
}

TEST_F(FileSerialDataTest, FailuresCarryTheirDetails)
{
    Status status;
    FileSerialData stream(16);
    EXPECT_FALSE(stream.Open("missing.bin", FileSerialData::kRead, &status));
    EXPECT_EQ(6u, status.Detail());
    EXPECT_TRUE(stream.Open("pattern.bin", FileSerialData::kRead, nullptr));
    // Opening a stream that is already open is refused. The first file stays open, which is why
    // the calls below report the wrong mode.
    EXPECT_FALSE(stream.Open("pattern.bin", FileSerialData::kRead, &status));
    EXPECT_EQ(3u, status.Detail());
    EXPECT_EQ(0u, stream._write("x", 1, 1, &status));
    EXPECT_EQ(2u, status.Detail());
    EXPECT_FALSE(stream.Flush(&status));
    EXPECT_EQ(2u, status.Detail());
    FileSerialData other(16);
    // Opened before the switch goes on, so the open succeeds and the first read, with nothing
    // buffered yet, has to go to the disc and fail there.
    other.Open("record.bin", FileSerialData::kRead, nullptr);
    Platform::DiscSetReadFailure(true);
    uint8_t buffer[8];
    EXPECT_EQ(0u, other._read(buffer, 1, 4, &status));
    EXPECT_EQ(5u, status.Detail());
    Platform::DiscSetReadFailure(false);
    EXPECT_TRUE(stream.Close(nullptr));
    EXPECT_EQ(0u, stream.GetPosition());
}

TEST_F(FileSerialDataTest, WritesToTheDiscFailWithDetail4)
{
    FileSerialData stream(8);
    // Opening for writing succeeds even though the disc refuses writes; the refusal comes with the
    // data.
    ASSERT_TRUE(stream.Open("pattern.bin", FileSerialData::kWrite, nullptr));
    Status status;
    const uint32_t words[4] = {1, 2, 3, 4};
    // The 16 bytes are twice the size of the 8-byte buffer, so they cannot all wait in it and the
    // call has to meet the disc's refusal itself.
    EXPECT_EQ(0u, stream._write(words, 4, 4, &status));
    EXPECT_EQ(4u, status.Detail());
    // The destination is null because the mode check has to turn the read down before anything is
    // stored.
    EXPECT_EQ(0u, stream._read(nullptr, 1, 1, &status));
    EXPECT_EQ(2u, status.Detail());
}
