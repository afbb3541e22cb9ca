/*
 * Checks a stream that reads ahead of its consumer, filling a fixed number of buffers from a
 * parent stream on a worker. Bytes leave it either by copying reads or by Lend, which hands out
 * what is left of the current buffer, and both advance the same position. The parent has to
 * outlive the worker, so the tests shut the stream down or let it go out of scope before the
 * parent is closed.
 */
#include "engine/core/io/AsyncSerialData.h"

#include "engine/core/io/FileSerialData.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/io/ZipSerialData.h"
#include "engine/core/system/Status.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/io/ZlibWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace Qorv;

TEST(AsyncSerialData, ReadsAParentLargerThanAllItsBuffers)
{
    // With buffers of 1024 bytes, 5420 ends inside a buffer, 8192 ends exactly on a buffer
    // boundary, and 0 and 1 cover the empty and the shortest parent.
    for (size_t size : {size_t(5 * 1024 + 300), size_t(8 * 1024), size_t(0), size_t(1)})
    {
        std::vector<uint8_t> data = PatternBytes(size, 3);
        MemSerialData parent;
        parent.Open(data.data(), static_cast<unsigned int>(data.size()), nullptr);
        AsyncSerialData stream(&parent, 1024, 2);
        std::vector<uint8_t> out(size + 64);
        unsigned int at = 0;
        unsigned int step = 1;
        Status status;
        while (at < size)
        {
            // A step may ask for more than is left, and out has only 64 spare bytes. It is not
            // overrun because the stream delivers no more than the parent holds.
            unsigned int got = stream._read(out.data() + at, 1, step, &status);
            ASSERT_GT(got, 0u);
            at += got;
            // The steps run 1, 4, 13, 40, 121, 364, 1093 and so on, never above 2500, so reads
            // fall inside one buffer, across a boundary and across more than two buffers.
            step = step * 3 % 2500 + 1;
        }
        EXPECT_EQ(0u, stream._read(out.data() + at, 1, 16, &status)) << size;
        EXPECT_EQ(Status::kFailure, status.Code());
        out.resize(size);
        EXPECT_EQ(data, out) << size;
        EXPECT_EQ(size, stream.GetPosition());
    }
}

TEST(AsyncSerialData, ShutdownStopsAWorkerWaitingOnFullBuffersAndIsIdempotent)
{
    std::vector<uint8_t> data = PatternBytes(100000);
    MemSerialData parent;
    parent.Open(data.data(), static_cast<unsigned int>(data.size()), nullptr);
    // Two buffers hold 8192 of the 100000 bytes and the test takes four, so the worker ends up
    // with nowhere to put more and Shutdown has to wake it.
    AsyncSerialData stream(&parent, 4096, 2);
    uint32_t word = 0;
    EXPECT_TRUE(stream.ReadU32(word));
    EXPECT_EQ(0x00010203u, word);
    stream.Shutdown();
    stream.Shutdown();
    EXPECT_EQ(0u, stream._read(&word, 4, 1, nullptr));
}

TEST(AsyncSerialData, FeedsAZipStreamFromAFile)
{
    DiscScratch disc;
    std::vector<uint8_t> plain = PatternBytes(300000, 11);
    disc.Write("level.z", Tools::CompressZlib(plain.data(), plain.size()));
    disc.Mount();
    FileSerialData file(4096);
    ASSERT_TRUE(file.Open("level.z", FileSerialData::kRead, nullptr));
    std::vector<uint8_t> out(plain.size());
    {
        // The inner scope destroys the inflater first and the read-ahead stream next, so no worker
        // is reading the file when it is closed below.
        AsyncSerialData ahead(&file, 65536, 2);
        ZipSerialData zip(&ahead, 0);
        Status status;
        EXPECT_EQ(out.size(), zip._read(out.data(), 1, static_cast<unsigned int>(out.size()), &status));
        EXPECT_TRUE(status.Succeeded());
    }
    EXPECT_EQ(plain, out);
    file.Close(nullptr);
}

TEST(AsyncSerialData, LendsWhatIsLeftOfEachBufferAndReadsGoOnAfterIt)
{
    std::vector<uint8_t> bytes = PatternBytes(2500, 4);
    MemSerialData parent;
    parent.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    AsyncSerialData ahead(&parent, 1000, 2);
    uint8_t head[10] = {};
    ASSERT_EQ(10u, ahead._read(head, 1, 10, nullptr));
    const uint8_t* lent = nullptr;
    ASSERT_EQ(990u, ahead.Lend(lent));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 10, lent, 990));
    // Lent bytes count as consumed at once: 10 read plus 990 lent puts the position at 1000, the
    // start of the second buffer.
    EXPECT_EQ(1000u, ahead.GetPosition());
    uint8_t next[4] = {};
    ASSERT_EQ(4u, ahead._read(next, 1, 4, nullptr)) << "a read gives the lent buffer back first";
    EXPECT_EQ(0, std::memcmp(bytes.data() + 1000, next, 4));
    ASSERT_EQ(996u, ahead.Lend(lent));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 1004, lent, 996));
    // The parent's 2500 bytes fill two buffers of 1000 and half of a third, so the last loan is
    // 500 bytes.
    ASSERT_EQ(500u, ahead.Lend(lent));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 2000, lent, 500));
    EXPECT_EQ(0u, ahead.Lend(lent));
    EXPECT_EQ(nullptr, lent);
    EXPECT_EQ(0u, ahead.Lend(lent)) << "the end stays the end";
    ahead.Shutdown();
    EXPECT_EQ(0u, ahead.Lend(lent));
}
