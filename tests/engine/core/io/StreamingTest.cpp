/*
 * Queues reads against a file on a scratch disc, pumps them to completion and compares the loaded
 * bytes with the pattern that was written, covering a full queue, a reset and the callback order
 * on the way.
 */
#include "engine/core/io/Streaming.h"

#include "engine/core/io/FileIO.h"
#include "tests/support/DiscScratch.h"

#include <cstring>
#include <gtest/gtest.h>
#include <thread>

using namespace Qorv;

namespace {

void _countCall(void* counter)
{
    ++*static_cast<int*>(counter);
}

} // namespace

TEST(Streaming, PumpRunsEachChunksCallbackInQueueOrder)
{
    DiscScratch disc;
    disc.Write("chunks.bin", PatternBytes(8192));
    disc.Mount();
    Streaming::Init();
    FileIO::File* file = FileIO::Open(FileIO::kDevice0, "chunks.bin", FileIO::kOpenFlagsRead, nullptr);
    std::vector<uint8_t> first(1024), second(2048);
    int firstCalls = 0, secondCalls = 0;
    ASSERT_TRUE(Streaming::Enqueue(first.data(), file, 0, 1024, _countCall, &firstCalls));
    ASSERT_TRUE(Streaming::Enqueue(second.data(), file, 4096, 2048, _countCall, &secondCalls));
    // Two requests already wait, so i = 0 to 5 fill the queue to eight and i = 6 and 7 are
    // refused.
    for (int i = 0; i < 8; ++i)
    {
        if (i >= 6)
            EXPECT_FALSE(Streaming::Enqueue(first.data(), file, 0, 4, nullptr, nullptr));
        else
            EXPECT_TRUE(Streaming::Enqueue(first.data(), file, 0, 4, nullptr, nullptr));
    }
    // The dropped requests run no callback: both counters still end at 1 after the same two reads
    // are queued again.
    Streaming::Reset();
    ASSERT_TRUE(Streaming::Enqueue(first.data(), file, 0, 1024, _countCall, &firstCalls));
    ASSERT_TRUE(Streaming::Enqueue(second.data(), file, 4096, 2048, _countCall, &secondCalls));
    while (secondCalls == 0)
    {
        Streaming::Pump();
        // Fails if the second callback ever runs ahead of the first.
        EXPECT_LE(secondCalls, firstCalls);
        std::this_thread::yield();
    }
    EXPECT_EQ(1, firstCalls);
    EXPECT_EQ(1, secondCalls);
    std::vector<uint8_t> expected = PatternBytes(8192);
    EXPECT_EQ(0, std::memcmp(expected.data(), first.data(), 1024));
    EXPECT_EQ(0, std::memcmp(expected.data() + 4096, second.data(), 2048));
    FileIO::Close(file, nullptr);
}
