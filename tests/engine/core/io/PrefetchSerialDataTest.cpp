/*
 * Checks a stream whose worker thread reads a parent stream ahead, block by block, up to a cap on
 * the number of blocks. The reader takes the bytes either by copy through _read or in place
 * through Lend, and both advance the same position. Consuming blocks lets a worker waiting at the
 * cap go on. The parent is used from the worker's thread, so each test declares it before the
 * stream, which is then destroyed first.
 */
#include "engine/core/io/PrefetchSerialData.h"

#include "engine/core/io/MemSerialData.h"
#include "engine/core/system/Status.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Qorv;

namespace {

// A memory parent that counts what the worker has taken from it.
class CCountingParent : public MemSerialData
{
public:
    unsigned int _read(void* destination, unsigned int elementSize, unsigned int count, Status* status) override
    {
        unsigned int got = MemSerialData::_read(destination, elementSize, count, status);
        // Counted after the parent's read returns, and in bytes rather than elements. The counter
        // is atomic because the test thread polls it while the worker adds to it.
        mTaken.fetch_add(got * elementSize);
        return got;
    }
    std::atomic<unsigned int> mTaken{0};
};

// Waits (at most ten seconds) for the worker to have taken the bytes.
bool WaitForTaken(const CCountingParent& parent, unsigned int bytes)
{
    for (int i = 0; i < 10000 && parent.mTaken.load() < bytes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return parent.mTaken.load() >= bytes;
}

} // namespace

TEST(PrefetchSerialData, ReadsAndLendsTheWholeParentInOrder)
{
    // The sizes cover an empty parent, a single byte, exactly one block, and seven blocks followed
    // by a partial one of 321 bytes.
    for (size_t size : {size_t(0), size_t(1), size_t(1000), size_t(7 * 1000 + 321)})
    {
        SCOPED_TRACE(size);
        std::vector<uint8_t> data = PatternBytes(size, 5);
        MemSerialData parent;
        parent.Open(data.data(), static_cast<unsigned int>(data.size()), nullptr);
        PrefetchSerialData stream(&parent, 1000, 2); // the cap makes the worker wait for the reader
        std::vector<uint8_t> out;
        unsigned int step = 1;
        // Copying and lending alternate; the continue below still runs the flip in the loop
        // header.
        for (bool lend = false;; lend = !lend)
        {
            if (lend)
            {
                const uint8_t* lent = nullptr;
                unsigned int got = stream.Lend(lent);
                if (got == 0)
                    break;
                // The lent bytes are copied out before the stream is called again.
                out.insert(out.end(), lent, lent + got);
                continue;
            }
            std::vector<uint8_t> piece(step);
            unsigned int got = stream._read(piece.data(), 1, step, nullptr);
            out.insert(out.end(), piece.begin(), piece.begin() + got);
            // A read comes back short only at the end of the data, since otherwise it waits for
            // the worker.
            if (got < step)
                break;
            // Gives 1, 8, 57, 400, 1301, 108 and so on: some reads stay inside a block of 1000,
            // others must cross into the next.
            step = step * 7 % 1500 + 1;
        }
        EXPECT_EQ(data, out);
        EXPECT_EQ(size, stream.GetPosition());
        uint32_t word = 0;
        Status status;
        EXPECT_EQ(0u, stream._read(&word, 4, 1, &status)) << "the end stays the end";
        EXPECT_EQ(Status::kFailure, status.Code());
    }
}

TEST(PrefetchSerialData, TheWorkerReadsAheadUpToItsCapWithoutAReader)
{
    std::vector<uint8_t> data = PatternBytes(50 * 1024, 9);
    for (unsigned int cap : {8u, 100u})
    {
        SCOPED_TRACE(cap);
        CCountingParent parent;
        parent.Open(data.data(), static_cast<unsigned int>(data.size()), nullptr);
        PrefetchSerialData stream(&parent, 1024, cap);
        // A cap of 8 stops the worker at 8192 of the 51200 bytes; a cap of 100 would allow 102400,
        // so there the data's end is the limit.
        unsigned int expected = cap * 1024 < data.size() ? cap * 1024 : static_cast<unsigned int>(data.size());
        ASSERT_TRUE(WaitForTaken(parent, expected));
        // Gives a worker that ignores the cap time to overshoot before the count is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(expected, parent.mTaken.load()) << "no further than the cap";
        std::vector<uint8_t> out(data.size());
        // With the cap of 8, this one read needs 50 blocks, so it succeeds only if the worker
        // refills while the reader consumes.
        EXPECT_EQ(data.size(), stream._read(out.data(), 1, static_cast<unsigned int>(out.size()), nullptr));
        EXPECT_EQ(data, out);
    }
}

TEST(PrefetchSerialData, ShutdownStopsAWorkerAtItsCapAndIsIdempotent)
{
    std::vector<uint8_t> data = PatternBytes(100000);
    CCountingParent parent;
    parent.Open(data.data(), static_cast<unsigned int>(data.size()), nullptr);
    PrefetchSerialData stream(&parent, 4096, 1);
    uint32_t word = 0;
    EXPECT_TRUE(stream.ReadU32(word));
    EXPECT_EQ(0x00010203u, word);
    ASSERT_TRUE(WaitForTaken(parent, 4096));
    stream.Shutdown();
    stream.Shutdown();
    EXPECT_LT(parent.mTaken.load(), data.size());
    // Bytes of the first block were still unread, yet after Shutdown both ways of reading report
    // the end.
    EXPECT_EQ(0u, stream._read(&word, 4, 1, nullptr));
    const uint8_t* lent = nullptr;
    EXPECT_EQ(0u, stream.Lend(lent));
}

TEST(PrefetchSerialData, WithoutMemoryForABlockTheStreamEndsAndSaysSo)
{
    std::vector<uint8_t> data = PatternBytes(64);
    MemSerialData parent;
    parent.Open(data.data(), static_cast<unsigned int>(data.size()), nullptr);
    // The capture starts before the stream because the worker may log as soon as it runs.
    QorvTest::LogCapture log;
    PrefetchSerialData stream(&parent, 0xF0000000u, 4);
    ASSERT_TRUE(stream.IsRunning());
    uint8_t byte = 0;
    // The parent holds 64 bytes, but the failure looks like an ordinary end to the reader; only
    // RanOutOfMemory tells the two apart.
    EXPECT_EQ(0u, stream._read(&byte, 1, 1, nullptr));
    EXPECT_TRUE(stream.RanOutOfMemory());
    EXPECT_EQ(std::vector<std::string>{"PrefetchSerialData: no memory for a block of 4026531840 bytes: the stream ends "
                                       "early"},
              log.Texts(Log::kError));
}
