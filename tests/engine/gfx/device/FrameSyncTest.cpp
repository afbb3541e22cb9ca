// The frame protocol against a deterministic GPU and display: flip pacing, a
// copy held while its target is on screen, the CPU blocking on two queued
// frames, token wrap, frame numbers across 2^32, critical sections, and the
// DMA storage that waits for its frame.
#include "engine/gfx/device/FrameSync.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "platform/gx/Gx.h"
#include "tests/support/FakeFrameSyncDevice.h"

#include <gtest/gtest.h>

#include <vector>

using Qorv::WiiFrameSync;
using QorvTest::FakeFrameSyncDevice;

namespace {

struct FrameSyncTest : testing::Test
{
    FakeFrameSyncDevice mDevice;
    unsigned char maBuffers[2] = {};

    void SetUp() override { WiiFrameSync::Init(&maBuffers[0], &maBuffers[1], 2, &mDevice); }
    void TearDown() override
    {
        mDevice.mbFastGpu = true;
        WiiFrameSync::Shutdown();
    }

    // What the render context does around a frame's drawing.
    void Frame()
    {
        WiiFrameSync::WaitForGPUToBeReady();
        WiiFrameSync::SignalCPUFrameStarted();
        WiiFrameSync::SignalCPUFrameFinished();
    }

    static void Count(void* argument) { ++*static_cast<int*>(argument); }
    static void Record(void* argument) { gOrder.push_back(static_cast<int>(reinterpret_cast<intptr_t>(argument))); }
    static std::vector<int> gOrder;
};

std::vector<int> FrameSyncTest::gOrder;

} // namespace

// A fast GPU and a CPU faster than the display: pictures change every second
// retrace, every copy lands in the buffer not on screen, and once two frames
// wait the CPU sleeps once per frame until a flip frees one.
TEST_F(FrameSyncTest, IntervalTwoFlipsEverySecondRetraceAndTheCpuWaitsForQueuedFrames)
{
    mDevice.mbFastGpu = true;
    Frame();
    EXPECT_EQ(1u, WiiFrameSync::GetNumGPUFrames());
    EXPECT_EQ(0u, WiiFrameSync::GetNumQueuedFrames()) << "its copy aims at the hidden buffer";
    Frame();
    EXPECT_EQ(1u, WiiFrameSync::GetNumQueuedFrames()) << "its copy aims at the shown buffer: held";
    EXPECT_TRUE(mDevice.IsHeld());
    Frame(); // two queued now
    EXPECT_EQ(2u, WiiFrameSync::GetNumQueuedFrames());
    EXPECT_EQ(0u, mDevice.muWaits);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(14u, WiiFrameSync::GetCurrentFrame());

    std::vector<uint32_t> flipRetraces;
    for (const FakeFrameSyncDevice::SFlip& flip : mDevice.maFlips)
        flipRetraces.push_back(flip.muRetrace);
    const std::vector<uint32_t> expected = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}; // 0: Init shows buffer 0
    EXPECT_EQ(expected, flipRetraces);
    EXPECT_EQ(20u, mDevice.muWaits) << "two retraces slept per frame past the third";
    for (const FakeFrameSyncDevice::SCopy& copy : mDevice.maCopies)
        EXPECT_NE(copy.mpTarget, copy.mpShownThen) << "a copy overwrote the picture on screen";
    // Frame 2's copy waited for the flip at retrace 2 that took its buffer off screen.
    ASSERT_GE(mDevice.maCopies.size(), 2u);
    EXPECT_EQ(0u, mDevice.maCopies[0].muRetrace);
    EXPECT_EQ(2u, mDevice.maCopies[1].muRetrace);
}

// The flip waits for the interval and for a finished frame; a slow GPU delays it.
TEST_F(FrameSyncTest, AFrameIsShownOnlyAfterItsCopyAndTheInterval)
{
    Frame();
    mDevice.Retrace();
    mDevice.Retrace();
    EXPECT_EQ(1u, mDevice.maFlips.size()) << "nothing finished yet";
    EXPECT_FALSE(WiiFrameSync::IsFrameFinished(1));
    mDevice.RunGpu();
    EXPECT_TRUE(WiiFrameSync::IsFrameFinished(1));
    EXPECT_FALSE(WiiFrameSync::IsFrameFinished(2)) << "the frame being recorded";
    mDevice.Retrace(); // retrace 3, three after the last flip (at 0)
    ASSERT_EQ(2u, mDevice.maFlips.size());
    EXPECT_EQ(&maBuffers[1], mDevice.maFlips[1].mpShown);
    EXPECT_EQ(&maBuffers[1], WiiFrameSync::GetDisplayedBuffer());

    WiiFrameSync::SetFlipRetraceInterval(1); // as the HOME menu asks
    Frame();
    mDevice.RunGpu();
    mDevice.Retrace();
    EXPECT_EQ(3u, mDevice.maFlips.size()) << "one retrace is enough now";
}

// Nine sync points straddle the token wrap; none is lost or run twice, and in order.
TEST_F(FrameSyncTest, TokensWrapFrom65535To0WithoutLosingCallbacks)
{
    mDevice.mbFastGpu = true;
    int ran = 0;
    for (int i = 0; i < 65530; ++i)
        WiiFrameSync::AddSyncPoint(&Count, &ran, false);
    EXPECT_EQ(65530, ran);
    mDevice.mbFastGpu = false;
    gOrder.clear();
    for (intptr_t i = 0; i < 9; ++i) // tokens 65531 .. 65535, 0 .. 3
        WiiFrameSync::AddSyncPoint(&Record, reinterpret_cast<void*>(i), i % 3 == 0);
    EXPECT_TRUE(gOrder.empty());
    mDevice.RunGpu();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}), gOrder);
    EXPECT_EQ(0u, WiiFrameSync::GetNumPendingSyncPoints());
    EXPECT_EQ(0u, WiiFrameSync::GetNumPendingBreakpoints());
    EXPECT_FALSE(WiiFrameSync::IsBreakpointEnabled());
}

// More sync points than the queue holds: the CPU lets the GPU catch up first.
TEST_F(FrameSyncTest, AFullSyncQueueWaitsForTheGpuInsteadOfOverflowing)
{
    int ran = 0;
    for (uint32_t i = 0; i < WiiFrameSync::kSyncQueueSize + 5; ++i)
        WiiFrameSync::AddSyncPoint(&Count, &ran, false);
    EXPECT_LE(WiiFrameSync::GetNumPendingSyncPoints(), WiiFrameSync::kSyncQueueSize);
    mDevice.RunGpu();
    EXPECT_EQ(int(WiiFrameSync::kSyncQueueSize) + 5, ran);
}

TEST_F(FrameSyncTest, FrameNumbersAreFinishedOutsideTheWindowAcross2To32)
{
    struct SCase
    {
        uint32_t muCpu, muGpu, muFrame;
        bool mbFinished;
    } const cases[] = {
        {10, 8, 8, true},
        {10, 8, 9, false},
        {10, 8, 10, false},
        {10, 8, 11, true},
        {3, 0xFFFFFFFEu, 0xFFFFFFFEu, true},
        {3, 0xFFFFFFFEu, 0xFFFFFFFFu, false},
        {3, 0xFFFFFFFEu, 0, false},
        {3, 0xFFFFFFFEu, 3, false},
        {3, 0xFFFFFFFEu, 4, true},
        {3, 0xFFFFFFFEu, 0x80000000u, true},
        {5, 5, 5, true},
    };
    for (const SCase& c : cases)
    {
        WiiFrameSync::SetFrameCounts(c.muCpu, c.muGpu);
        EXPECT_EQ(c.mbFinished, WiiFrameSync::IsFrameFinished(c.muFrame))
            << "cpu " << c.muCpu << " gpu " << c.muGpu << " frame " << c.muFrame;
    }
    // The frame-done callback carries the count over the wrap.
    WiiFrameSync::SetFrameCounts(0xFFFFFFFFu, 0xFFFFFFFEu);
    mDevice.mbFastGpu = true;
    Frame();
    EXPECT_EQ(0u, WiiFrameSync::GetCurrentFrame());
    EXPECT_EQ(0xFFFFFFFFu, WiiFrameSync::GetNumGPUFrames());
    EXPECT_TRUE(WiiFrameSync::IsFrameFinished(0xFFFFFFFFu));
    EXPECT_FALSE(WiiFrameSync::IsFrameFinished(0));
}

// Only the outermost pair holds the GPU, at one breakpoint; what was issued
// inside runs once the last end lets it go.
TEST_F(FrameSyncTest, NestedCriticalSectionsHoldTheGpuAtOneBreakpoint)
{
    int before = 0, inside = 0;
    WiiFrameSync::AddSyncPoint(&Count, &before, false);
    WiiFrameSync::BeginCriticalSection();
    EXPECT_EQ(1u, WiiFrameSync::GetNumPendingBreakpoints());
    WiiFrameSync::BeginCriticalSection();
    EXPECT_EQ(1u, WiiFrameSync::GetNumPendingBreakpoints());
    WiiFrameSync::AddSyncPoint(&Count, &inside, false);
    mDevice.RunGpu();
    EXPECT_EQ(1, before);
    EXPECT_EQ(0, inside) << "the GPU stands at the section's start";
    WiiFrameSync::EndCriticalSection();
    mDevice.RunGpu();
    EXPECT_EQ(0, inside) << "an inner end lets nothing go";
    WiiFrameSync::EndCriticalSection();
    mDevice.RunGpu();
    EXPECT_EQ(1, inside);
    EXPECT_EQ(0u, WiiFrameSync::GetNumPendingBreakpoints());

    // Ended before the GPU got there: it passes without stopping.
    WiiFrameSync::BeginCriticalSection();
    WiiFrameSync::AddSyncPoint(&Count, &inside, false);
    WiiFrameSync::EndCriticalSection();
    mDevice.RunGpu();
    EXPECT_EQ(2, inside);
    EXPECT_FALSE(WiiFrameSync::IsBreakpointEnabled());
}

// A sync point with a breakpoint holds the GPU until its callback ran.
TEST_F(FrameSyncTest, ASyncPointWithABreakpointReleasesTheGpuOnceItRan)
{
    int ran = 0, after = 0;
    WiiFrameSync::AddSyncPoint(&Count, &ran, true);
    WiiFrameSync::AddSyncPoint(&Count, &after, false);
    mDevice.RunGpu();
    EXPECT_EQ(1, ran);
    EXPECT_EQ(1, after);
    EXPECT_EQ(0u, WiiFrameSync::GetNumPendingBreakpoints());
}

// Storage drawn in a frame and released stays until that frame finished; the
// protocol's frames are the storage's clock, and frames after warm-up take no memory.
TEST_F(FrameSyncTest, ReleasedStorageWaitsForItsFrameAndFramesAllocateNothing)
{
    using Qorv::WiiDmaResourceManager;
    WiiDmaResourceManager::FlushAllDmaResources(); // what other suites released is not ours to count
    ASSERT_TRUE(WiiDmaResourceManager::AllocArena(4096));
    Qorv::WiiDmaResource* resource = WiiDmaResourceManager::AllocDmaResource(64);
    ASSERT_NE(nullptr, resource);
    resource->MarkUsed();
    EXPECT_EQ(1u, resource->GetFrame());
    WiiDmaResourceManager::DeleteDmaResource(resource);
    WiiDmaResourceManager::OnBufferSwap();
    EXPECT_EQ(1u, WiiDmaResourceManager::GetNumResourcesToDelete());
    Frame(); // recorded, not executed
    WiiDmaResourceManager::OnBufferSwap();
    EXPECT_EQ(1u, WiiDmaResourceManager::GetNumResourcesToDelete()) << "its frame has not finished";
    mDevice.RunGpu();
    WiiDmaResourceManager::OnBufferSwap();
    EXPECT_EQ(0u, WiiDmaResourceManager::GetNumResourcesToDelete());

    mDevice.mbFastGpu = true;
    auto frameWithArena = [] {
        WiiFrameSync::WaitForGPUToBeReady();
        WiiFrameSync::SignalCPUFrameStarted();
        EXPECT_NE(nullptr, WiiDmaResourceManager::AllocArenaResource(100));
        WiiFrameSync::SignalCPUFrameFinished();
        WiiDmaResourceManager::OnBufferSwap();
    };
    for (int i = 0; i < 10; ++i)
        frameWithArena();
    const uint64_t before = Qorv::Memory::GetAllocationCount();
    for (int i = 0; i < 500; ++i)
        frameWithArena();
    EXPECT_EQ(before, Qorv::Memory::GetAllocationCount());
    WiiDmaResourceManager::FreeArena();
}

// Before the protocol starts, points run once the FIFO passes their tokens, or
// at once when there is no FIFO. A point whose FIFO was replaced unflushed
// never gets its token: the protocol's start drops it, so no later token can
// run it into an argument long gone.
TEST_F(FrameSyncTest, PointsBeforeTheProtocolRunWhenTheirFifoPassesThemOrAreDroppedWithIt)
{
    WiiFrameSync::Shutdown();
    Qorv::Gx::Shutdown();
    int direct = 0;
    WiiFrameSync::AddSyncPoint(&Count, &direct, false);
    EXPECT_EQ(1, direct) << "without a FIFO nothing lies before it";

    std::vector<uint32_t> fifo(4096);
    Qorv::Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4));
    int stale = 0, fresh = 0;
    WiiFrameSync::AddSyncPoint(&Count, &stale, false);
    Qorv::Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4)); // the old FIFO's words are gone
    WiiFrameSync::Init(&maBuffers[0], &maBuffers[1], 2, &mDevice);
    WiiFrameSync::Shutdown();
    WiiFrameSync::AddSyncPoint(&Count, &fresh, false);
    Qorv::Gx::Flush();
    EXPECT_EQ(1, fresh);
    EXPECT_EQ(0, stale);
    Qorv::Gx::Shutdown();
    WiiFrameSync::Init(&maBuffers[0], &maBuffers[1], 2, &mDevice);
}
