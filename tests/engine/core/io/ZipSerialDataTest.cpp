/*
 * Inflates zlib data through a ZipSerialData laid over a MemSerialData parent and checks both
 * sides: the bytes, counts, status and position the reader reports, and where the parent stands
 * once the reader is gone. Many tests build an SZipFixture, open the parent on its bytes and
 * compare what is read with the plain data. The parent is declared before the reader so that it
 * outlives it, because the reader still moves the parent's position while being destroyed.
 */
#include "engine/core/io/ZipSerialData.h"

#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/StandardRegion.h"
#include "engine/core/system/Status.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/TestMemory.h"
#include "tools/lib/io/BigEndianWriter.h"
#include "tools/lib/io/ZlibWriter.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Qorv;

namespace {

struct SZipFixture
{
    std::vector<uint8_t> plain;
    std::vector<uint8_t> compressed;
    std::vector<uint8_t> image; // compressed data followed by "TAIL"

    explicit SZipFixture(size_t size) : plain(PatternBytes(size, 7))
    {
        compressed = Tools::CompressZlib(plain.data(), plain.size());
        image = compressed;
        image.insert(image.end(), {'T', 'A', 'I', 'L'});
    }
    // Leaves out the four tail bytes, so it is also the offset at which "TAIL" starts in the
    // image.
    unsigned int CompressedSize() const { return static_cast<unsigned int>(compressed.size()); }
};

// Reads from wherever the parent stands. The fifth byte stays zero and ends the string, so a short
// read gives a shorter string and the comparison fails.
std::string _readTail(MemSerialData& parent)
{
    char tail[5] = {};
    parent._read(tail, 1, 4, nullptr);
    return tail;
}

} // namespace

TEST(ZipSerialData, InflatesInPiecesOfAnySize)
{
    SZipFixture fixture(100000);
    MemSerialData parent;
    parent.Open(fixture.image.data(), static_cast<unsigned int>(fixture.image.size()), nullptr);
    ZipSerialData zip(&parent, fixture.CompressedSize());
    std::vector<uint8_t> out(fixture.plain.size());
    unsigned int at = 0;
    // The sizes add up to exactly 100000 and mix tiny reads with ones larger than the 16 KiB
    // output buffer, so pieces start and end at uneven places in it.
    for (unsigned int size : {1u, 100u, 16384u, 3u, 40000u, 20000u, 23512u})
    {
        Status status;
        EXPECT_EQ(size, zip._read(out.data() + at, 1, size, &status));
        EXPECT_TRUE(status.Succeeded());
        at += size;
    }
    EXPECT_EQ(out.size(), at);
    EXPECT_EQ(fixture.plain, out);
    EXPECT_EQ(at, zip.GetPosition());
}

TEST(ZipSerialData, StopsAtTheCompressedSizeAndLeavesTheParentRightAfterIt)
{
    SZipFixture fixture(50000);
    for (unsigned int readFirst : {0u, 10u, 50000u})
    {
        MemSerialData parent;
        parent.Open(fixture.image.data(), static_cast<unsigned int>(fixture.image.size()), nullptr);
        {
            // The inner scope destroys the reader before the parent is checked; the final position
            // is settled at that point.
            ZipSerialData zip(&parent, fixture.CompressedSize());
            std::vector<uint8_t> out(50001);
            Status status;
            // For 50000 this asks for 50001 bytes, which runs the reader into the end of the
            // stream; the count is still 50000. The other two cases stop early, with compressed
            // data left unread.
            EXPECT_EQ(readFirst, zip._read(out.data(), 1, readFirst + (readFirst == 50000), &status));
            EXPECT_LE(parent.GetPosition(), fixture.CompressedSize());
        }
        // Holds even when nothing was read: the parent is moved past the whole compressed block,
        // not just past the part that was used.
        EXPECT_EQ(fixture.CompressedSize(), parent.GetPosition()) << readFirst;
        EXPECT_EQ("TAIL", _readTail(parent));
    }
}

TEST(ZipSerialData, WithoutASizeLeavesTheParentAfterTheLastByteInflateUsed)
{
    SZipFixture fixture(30000);
    MemSerialData parent;
    parent.Open(fixture.image.data(), static_cast<unsigned int>(fixture.image.size()), nullptr);
    {
        // A size of 0 means the length is not known, so the end has to come from the zlib stream
        // itself.
        ZipSerialData zip(&parent, 0);
        std::vector<uint8_t> out(30010);
        Status status;
        // Asks for ten bytes more than exist, so the reader meets the end of the stream and
        // reports a failure along with the 30000 good bytes.
        EXPECT_EQ(30000u, zip._read(out.data(), 1, 30010, &status));
        EXPECT_EQ(Status::kFailure, status.Code());
    }
    // The tail follows the stream directly, so any bytes the reader took in beyond the end must
    // have been handed back.
    EXPECT_EQ(fixture.CompressedSize(), parent.GetPosition());
    EXPECT_EQ("TAIL", _readTail(parent));
}

TEST(ZipSerialData, AShortReadReturnsWholeElementsAndAdvancesByTheBytesDelivered)
{
    SZipFixture fixture(10);
    MemSerialData parent;
    parent.Open(fixture.compressed.data(), fixture.CompressedSize(), nullptr);
    ZipSerialData zip(&parent, fixture.CompressedSize());
    uint32_t words[4];
    Status status;
    // Ten bytes hold two whole 4-byte elements and two bytes over. The count leaves the remainder
    // out, but the position includes it: 10, not 8.
    EXPECT_EQ(2u, zip._read(words, 4, 4, &status));
    EXPECT_EQ(Status::kFailure, status.Code());
    EXPECT_EQ(10u, zip.GetPosition());
    EXPECT_EQ(0u, zip._read(words, 4, 1, &status));
    EXPECT_EQ(10u, zip.GetPosition());
}

TEST(ZipSerialData, ElementsAreBigEndian)
{
    Tools::BigEndianWriter writer;
    writer.U32(0x01020304).U16(0xA0B0);
    std::vector<uint8_t> compressed = Tools::CompressZlib(writer.Data().data(), writer.Size());
    MemSerialData parent;
    parent.Open(compressed.data(), static_cast<unsigned int>(compressed.size()), nullptr);
    ZipSerialData zip(&parent, static_cast<unsigned int>(compressed.size()));
    uint32_t u32 = 0;
    uint16_t u16 = 0;
    EXPECT_TRUE(zip.ReadU32(u32) && zip.ReadU16(u16));
    EXPECT_EQ(0x01020304u, u32);
    EXPECT_EQ(0xA0B0u, u16);
}

TEST(ZipSerialData, TruncatedDataEndsTheReadWithoutHanging)
{
    SZipFixture fixture(200000);
    std::vector<uint8_t> cut(fixture.compressed.begin(), fixture.compressed.begin() + fixture.compressed.size() / 2);
    // Both cases promise more than the parent holds: 0 leaves the end to a stream that never
    // finishes, and the full size is about twice the bytes present.
    for (unsigned int declared : {0u, fixture.CompressedSize()})
    {
        MemSerialData parent;
        parent.Open(cut.data(), static_cast<unsigned int>(cut.size()), nullptr);
        ZipSerialData zip(&parent, declared);
        std::vector<uint8_t> out(fixture.plain.size());
        Status status;
        unsigned int got = zip._read(out.data(), 1, static_cast<unsigned int>(out.size()), &status);
        EXPECT_LT(got, out.size());
        EXPECT_EQ(Status::kFailure, status.Code());
        // Whatever came out before the cut must still be correct.
        EXPECT_EQ(0, std::memcmp(fixture.plain.data(), out.data(), got));
        EXPECT_EQ(0u, zip._read(out.data(), 1, 1, nullptr));
    }
}

TEST(ZipSerialData, CorruptDataDeliversNothingNowOrLater)
{
    SZipFixture fixture(20000);
    std::vector<uint8_t> damaged = fixture.compressed;
    // Starting at 2 keeps the two-byte zlib header intact, so the damage lies in the data behind
    // it.
    for (size_t i = 2; i < damaged.size(); i += 7)
        damaged[i] ^= 0x5A;
    MemSerialData parent;
    parent.Open(damaged.data(), static_cast<unsigned int>(damaged.size()), nullptr);
    ZipSerialData zip(&parent, static_cast<unsigned int>(damaged.size()));
    std::vector<uint8_t> out(20000);
    Status status;
    // In the default mode a failure inside the request costs the whole request, including bytes
    // that inflated correctly before the damage.
    EXPECT_EQ(0u, zip._read(out.data(), 1, 20000, &status));
    EXPECT_EQ(Status::kFailure, status.Code());
    EXPECT_TRUE(zip.HasFailed());
    EXPECT_EQ(0u, zip._read(out.data(), 1, 1, nullptr));
}

TEST(ZipSerialData, InStepsDamagedDataDeliversWhatAReaderOfSingleBytesGetsBeforeIt)
{
    // Level-like bytes, so the data is coded rather than stored, and a run of
    // set bits in the middle that inflate rejects there.
    std::vector<uint8_t> plain(300000);
    std::vector<uint8_t> noise = PatternBytes(plain.size(), 11);
    // Each group of 16 holds six noise bytes and ten copies of the group number cut to 8 bits: i =
    // 38 gives 38 % 16 = 6, so the byte is 38 / 16 = 2.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = i % 16 < 6 ? noise[i] : uint8_t(i / 16);
    std::vector<uint8_t> damaged = Tools::CompressZlib(plain.data(), plain.size());
    std::memset(damaged.data() + damaged.size() / 2, 0xFF, 64);
    auto open = [&](MemSerialData& parent) {
        parent.Open(damaged.data(), static_cast<unsigned int>(damaged.size()), nullptr);
    };

    MemSerialData bytewiseParent;
    open(bytewiseParent);
    ZipSerialData bytewise(&bytewiseParent, static_cast<unsigned int>(damaged.size()));
    std::vector<uint8_t> seen;
    uint8_t byte;
    // Single-byte reads lose nothing to a failed larger request, so this collects the longest good
    // prefix to measure the block reader against.
    while (bytewise._read(&byte, 1, 1, nullptr) == 1)
        seen.push_back(byte);
    // These three guard the setup: the damage must be noticed, and it must fall neither before the
    // first byte nor after the last.
    ASSERT_TRUE(bytewise.HasFailed());
    ASSERT_GT(seen.size(), 0u);
    ASSERT_LT(seen.size(), plain.size());

    MemSerialData blockParent;
    open(blockParent);
    ZipSerialData blocks(&blockParent, static_cast<unsigned int>(damaged.size()), ZipSerialData::kReadInSteps);
    // One spare block, because each read asks for the full 65536 bytes even when fewer remain.
    std::vector<uint8_t> out(plain.size() + 65536);
    unsigned int at = 0;
    Status status;
    // Ends at the first read that delivers nothing, so the status checked afterwards is the one
    // from that last call.
    while (unsigned int got = blocks._read(out.data() + at, 1, 65536, &status))
        at += got;
    EXPECT_EQ(Status::kFailure, status.Code());
    EXPECT_TRUE(blocks.HasFailed());
    ASSERT_EQ(seen.size(), at);
    EXPECT_EQ(0, std::memcmp(seen.data(), out.data(), at));
    EXPECT_EQ(0, std::memcmp(plain.data(), out.data(), at));
    EXPECT_EQ(at, blocks.GetPosition());
}

TEST(ZipSerialData, NeitherSeeksNorWrites)
{
    SZipFixture fixture(100);
    MemSerialData parent;
    parent.Open(fixture.compressed.data(), fixture.CompressedSize(), nullptr);
    ZipSerialData zip(&parent, fixture.CompressedSize());
    uint8_t byte;
    zip._read(&byte, 1, 1, nullptr);
    zip.Seek(SerialData::kSeekStart, 0, nullptr);
    // The seek is ignored; had it worked, the position would be 0.
    EXPECT_EQ(1u, zip.GetPosition());
    EXPECT_EQ(0u, zip._write(&byte, 1, 1, nullptr));
}

TEST(ZipSerialData, InflateMemoryComesFromItsTokensAndIsGivenBack)
{
    auto* scratch = static_cast<Memory::StandardRegion*>(GetTestRegion(kTestRegionScratch));
    uint32_t before = scratch->GetUsedBytes();
    SZipFixture fixture(100000);
    MemSerialData parent;
    parent.Open(fixture.compressed.data(), fixture.CompressedSize(), nullptr);
    {
        ZipSerialData zip(&parent, fixture.CompressedSize());
        std::vector<uint8_t> out(50000);
        EXPECT_EQ(50000u, zip._read(out.data(), 1, 50000, nullptr));
        // Buffers (2 + 16 KiB) and zlib's own state and 32 KiB window.
        EXPECT_GT(scratch->GetUsedBytes(), before + 18 * 1024 + 32 * 1024);
    }
    // The fixture is still alive here, so the figures match only if its vectors take nothing from
    // this region.
    EXPECT_EQ(before, scratch->GetUsedBytes());
}
