/*
 * Exercises the allocator through its public calls: a token leads to a region, the region hands
 * out a block, and a later Free or Realloc finds that region again from the address alone. The
 * regions are shared by all tests in the process, so the tests compare used-block counts before
 * and after instead of expecting fixed numbers, and give back what they take. The last test builds
 * a private region in its own memory, where the pool layout can be chosen freely.
 */
#include "engine/core/memory/Memory.h"
#include "engine/core/memory/CoreMem.h"
#include "engine/core/memory/StandardRegion.h"
#include "engine/core/system/Semaphore.h"
#include "engine/core/system/Thread.h"
#include "platform/HostSanitizer.h"
#include "tests/support/TestMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

using namespace Qorv::Memory;

namespace {

// The cast is unchecked and holds as long as the test setup builds its regions as StandardRegion.
StandardRegion* StandardTestRegion(ETestRegion region)
{
    return static_cast<StandardRegion*>(GetTestRegion(region));
}

Token gPermanent(kPermanent, "Permanent", kCategoryNone, 0);
Token gScope(kScope, "Scope", kCategoryNone, 0);
Token gTemporary(kTemporary, "Temporary", kCategoryNone, 0);
Token gTransient(kTransient, "Transient", kCategoryNone, 0);
// Has the same duration as gPermanent, but the CPU flag sends it to Mem1 instead of Mem2.
Token gCpu(kPermanent, "Cpu", kCategoryNone, kTokenFlagCPU);
// No region is selected for this duration, which makes an allocation fail without using up any
// memory.
Token gNowhere(static_cast<EDuration>(7), "Nowhere", kCategoryNone, 0);

// Counts constructions and destructions, so a test can see that class-level new and delete run
// each of them once per object.
class Tracked
{
public:
    QORV_TOKEN_NEW(&gCpu)

    Tracked() { ++suConstructed; }
    ~Tracked() { ++suDestroyed; }

    static int suConstructed;
    static int suDestroyed;
    char macPayload[40];
};
int Tracked::suConstructed = 0;
int Tracked::suDestroyed = 0;

// Its class token selects no region, so a plain new fails; the flag shows whether the constructor
// ran regardless.
class Orphan
{
public:
    QORV_TOKEN_NEW(&gNowhere)
    Orphan() { sbConstructed = true; }
    static bool sbConstructed;
};
bool Orphan::sbConstructed = false;

#if defined(QORV_HOST_ASAN)
// Out of line, so that no register or slot of the test's frame keeps the host pointer.
__attribute__((noinline)) void** HoldHostBlockOnlyFromARegion()
{
    // The slot lives in region memory and becomes the one place that holds the address of the host
    // block.
    void** slot = static_cast<void**>(Malloc(sizeof(void*), nullptr));
    if (slot)
        *slot = new int(7);
    return slot;
}
#endif

} // namespace

TEST(Memory, SelectsTheRegionOnEveryCallThroughTheCallback)
{
    struct Case
    {
        Token* token;
        ETestRegion region;
    };
    const Case cases[] = {
        {nullptr, kTestRegionMem2}, {&DefaultToken, kTestRegionMem2},  {&gPermanent, kTestRegionMem2},
        {&gScope, kTestRegionMem2}, {&gTemporary, kTestRegionScratch}, {&gTransient, kTestRegionScratch},
        {&gCpu, kTestRegionMem1},
    };
    for (const Case& c : cases)
    {
        void* block = Malloc(100, c.token);
        ASSERT_NE(nullptr, block);
        // The region is found from the block's address, so this tests the placement itself and not
        // what the token asked for.
        EXPECT_EQ(GetTestRegion(c.region), Region::FindRegionFromMem(block)) << "region " << c.region;
        Free(block);
    }
    EXPECT_EQ(nullptr, Malloc(100, &gNowhere)) << "no region selected";
    void* empty = Malloc(0, nullptr);
    EXPECT_NE(nullptr, empty) << "a zero-byte request takes the normal path";
    Free(empty);
}

TEST(Memory, TemporaryTokensTakeTheTopOfTheirRegion)
{
    void* temporary = Malloc(1000, &gTemporary);
    void* transient = Malloc(1000, &gTransient);
    // Blocks are taken from the top downwards, so the second one lies below the first.
    EXPECT_GT(temporary, transient);
    Free(temporary);
    Free(transient);
}

TEST(Memory, BuildsTheTableInOrderInsideTheArenas)
{
    EXPECT_TRUE(IsInitialised());
    EXPECT_EQ(0u, GetTestRegion(kTestRegionMem2)->GetIndex());
    EXPECT_EQ(2u, GetTestRegion(kTestRegionScratch)->GetIndex());
    EXPECT_STREQ("TestMem1", GetTestRegion(kTestRegionMem1)->GetName());
    EXPECT_EQ(kRegionFlagReportFailure | kRegionFlagMem1, GetTestRegion(kTestRegionMem1)->GetFlags());
    const uintptr_t mem2 = reinterpret_cast<uintptr_t>(GetTestRegion(kTestRegionMem2));
    const uintptr_t scratch = reinterpret_cast<uintptr_t>(GetTestRegion(kTestRegionScratch));
    // A region object sits at the start of its own memory and GetSize does not count it, hence the
    // extra sizeof.
    EXPECT_EQ(mem2 + GetTestRegion(kTestRegionMem2)->GetSize() + sizeof(StandardRegion), scratch)
        << "the next region of an arena starts one region header after the end of the last";
    EXPECT_EQ(4000u, StandardTestRegion(kTestRegionMem2)->GetPoolBlockCount(0));

    // Other tests may add regions of their own; Init's three stay first.
    const uint32_t regions = Region::GetNumRegions();
    // A lower bound, because the count depends on which tests ran earlier.
    EXPECT_LE(3u, regions);
    InitStruct again;
    Init(again);
    EXPECT_EQ(regions, Region::GetNumRegions()) << "a second Init changes nothing";
}

TEST(Memory, ReportsTheFreeBytesOfEachArena)
{
    EXPECT_GT(GetMaxHeapSize(kArenaMem1), 0u);
    EXPECT_GT(GetMaxHeapSize(kArenaMem2), 0u);
    EXPECT_EQ(GetMaxHeapSize(kArenaMem2), GetMaxHeapSize(kArenaDefault));
    // A value that names no arena reports 0.
    EXPECT_EQ(0u, GetMaxHeapSize(static_cast<EHardwareMemoryArena>(3)));
}

#if defined(QORV_HOST_ASAN)
// Objects live in the mapped regions; whatever host memory they own (a body
// or phantom of the physics kit) is alive while they are, not a leak.
TEST(Memory, HostBlocksHeldOnlyFromARegionAreNotLeaks)
{
    void** slot = HoldHostBlockOnlyFromARegion();
    ASSERT_NE(nullptr, slot);
    // Returns 0 when no leak is found, which requires the leak checker to scan the mapped regions
    // for pointers.
    EXPECT_EQ(0, __lsan_do_recoverable_leak_check());
    delete static_cast<int*>(*slot);
    Free(slot);
}
#endif

TEST(Memory, FreeIgnoresNullAndMemoryOutsideEveryRegion)
{
    auto& lock = GetSemaphore();
    // Holding the semaphore proves that a null pointer is turned away before any locking.
    lock.Wait();
    Free(nullptr); // would deadlock if it took the lock
    lock.Signal();

    int onTheStack = 0;
    void* hostBlock = std::malloc(16);
    const uint32_t used = StandardTestRegion(kTestRegionMem2)->GetNumUsedBlocks();
    Free(&onTheStack);
    Free(hostBlock);
    EXPECT_EQ(used, StandardTestRegion(kTestRegionMem2)->GetNumUsedBlocks());
    // Free left the block alone, so it still belongs to the C library and is released there.
    std::free(hostBlock);
}

TEST(Memory, ReallocFreesTheOldBlockThroughTheRegionThatHoldsIt)
{
    StandardRegion* mem2 = StandardTestRegion(kTestRegionMem2);
    StandardRegion* mem1 = StandardTestRegion(kTestRegionMem1);
    const uint32_t used2 = mem2->GetNumUsedBlocks();
    const uint32_t used1 = mem1->GetNumUsedBlocks();

    char* block = static_cast<char*>(Malloc(200, &gScope));
    std::strcpy(block, "carried over");
    // The token asks for Mem1 while the old block lies in Mem2, so the text has to be copied
    // across and the old block returned to Mem2, not to the region of the new token.
    char* moved = static_cast<char*>(Realloc(block, 300, &gCpu));
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(mem1, Region::FindRegionFromMem(moved));
    EXPECT_STREQ("carried over", moved);
    EXPECT_EQ(used2, mem2->GetNumUsedBlocks());

    // The block shrinks from 300 to 50 bytes, which still has room for the 13 bytes of text and
    // terminator.
    char* back = static_cast<char*>(Realloc(moved, 50, nullptr));
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ("carried over", back);
    EXPECT_EQ(used1, mem1->GetNumUsedBlocks());
    // A failed Realloc returns null and keeps the old block, so back is still valid and has to be
    // freed.
    EXPECT_EQ(nullptr, Realloc(back, 100, &gNowhere));
    Free(back);
    EXPECT_EQ(used2, mem2->GetNumUsedBlocks());
}

TEST(Memory, ClassLevelNewAllocatesFromTheClassTokenOrAGivenOne)
{
    // The counters are static and would carry over if the test ran again in the same process.
    Tracked::suConstructed = Tracked::suDestroyed = 0;
    Tracked* own = new Tracked;
    // The token given here takes the place of the class token for this one object.
    Tracked* given = new (&gTransient) Tracked;
    Tracked* array = new Tracked[3];
    EXPECT_EQ(GetTestRegion(kTestRegionMem1), Region::FindRegionFromMem(own));
    EXPECT_EQ(GetTestRegion(kTestRegionScratch), Region::FindRegionFromMem(given));
    EXPECT_EQ(GetTestRegion(kTestRegionMem1), Region::FindRegionFromMem(array));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(own) % 16);
    delete own;
    delete given;
    delete[] array;
    // Two single objects and an array of three.
    EXPECT_EQ(5, Tracked::suConstructed);
    EXPECT_EQ(5, Tracked::suDestroyed);

    // The language skips the constructor on a null result only when operator new is declared
    // non-throwing, so the class-level one must stay that way.
    EXPECT_EQ(nullptr, new Orphan);
    EXPECT_FALSE(Orphan::sbConstructed) << "a failed allocation runs no constructor";
}

TEST(CoreMem, HooksDefaultToTheCLibraryUntilInstalled)
{
    void* host = Qorv::CoreOsMalloc(32);
    EXPECT_EQ(nullptr, Region::FindRegionFromMem(host));
    // Freed before Init changes the hooks, so the block goes back through the same library that
    // supplied it.
    Qorv::CoreOsFree(host);

    Qorv::CoreMem::Init();
    void* core = Qorv::CoreOsMalloc(32);
    void* coreFileLine = Qorv::CoreOsMallocFileLine(32, __FILE__, __LINE__);
    EXPECT_NE(nullptr, Region::FindRegionFromMem(core));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(coreFileLine) % 16);
    // Both blocks came from the installed hooks and must be freed before those are replaced below.
    Qorv::CoreOsFree(core);
    Qorv::CoreOsFree(coreFileLine);

    // A null free hook restores the C library's free (a leak would show under the sanitizer).
    Qorv::CoreOsInstallMemCallbacks(Qorv::CoreMem::MyCoreMalloc, Qorv::CoreMem::MyCoreMallocFileLine, nullptr);
    Qorv::CoreOsFree(std::malloc(24));
    // Three nulls bring back the C library for later tests as well; the next allocation lies
    // outside every region again.
    Qorv::CoreOsInstallMemCallbacks(nullptr, nullptr, nullptr);
    EXPECT_EQ(nullptr, Region::FindRegionFromMem(host = Qorv::CoreOsMalloc(8)));
    Qorv::CoreOsFree(host);
}

TEST(Memory, SerialisesAllocationsFromManyThreads)
{
    // One thread's share of the work: it allocates and frees at random, fills each block with its
    // own seed and checks the fill before freeing. A block handed to two threads at once would
    // show the other seed.
    struct Worker
    {
        unsigned int seed;
        bool ok = true;
        static int Run(void* data)
        {
            auto* self = static_cast<Worker*>(data);
            std::mt19937 random(self->seed);
            Token* tokens[] = {nullptr, &gTransient, &gScope, &gCpu, &gTemporary};
            std::vector<std::pair<unsigned char*, size_t>> live;
            for (int i = 0; i < 3000; ++i)
            {
                // Allocates about two times in three while fewer than 32 blocks are live. At 32 it
                // has to free, and with none live it has to allocate.
                if (live.size() < 32 && (random() % 3 != 0 || live.empty()))
                {
                    const size_t size = 1 + random() % 300;
                    // The tokens cover all three regions, so the threads compete for each of them.
                    auto* block = static_cast<unsigned char*>(Malloc(size, tokens[random() % 5]));
                    if (!block)
                        return self->ok = false;
                    std::memset(block, static_cast<int>(self->seed), size);
                    live.emplace_back(block, size);
                    continue;
                }
                const size_t index = random() % live.size();
                auto [block, size] = live[index];
                // Each byte is checked, so even a partial overlap with another block is noticed.
                for (size_t b = 0; b < size; ++b)
                    self->ok = self->ok && block[b] == static_cast<unsigned char>(self->seed);
                Free(block);
                // Moves the last entry into the gap, which avoids shifting the rest; the order of
                // the list does not matter.
                live[index] = live.back();
                live.pop_back();
            }
            for (auto& entry : live)
                Free(entry.first);
            return 0;
        }
    };
    // Taken before the threads are created, since creating them allocates too.
    const uint32_t before[3] = {StandardTestRegion(kTestRegionMem2)->GetNumUsedBlocks(),
                                StandardTestRegion(kTestRegionMem1)->GetNumUsedBlocks(),
                                StandardTestRegion(kTestRegionScratch)->GetNumUsedBlocks()};
    Worker workers[4];
    std::vector<Qorv::Thread*> threads;
    for (unsigned int i = 0; i < 4; ++i)
    {
        // Seeds 11 to 14 differ, which gives each thread its own fill value and its own sequence
        // of sizes.
        workers[i].seed = 11 + i;
        threads.push_back(Qorv::Thread::Create(&gPermanent, Worker::Run, &workers[i], 0x4000));
    }
    // Starting them once all are created lets their work overlap more.
    for (Qorv::Thread* thread : threads)
        thread->Start();
    for (unsigned int i = 0; i < 4; ++i)
    {
        // The wait must come first: the thread uses its Worker on this stack, and ok is final once
        // it has finished.
        threads[i]->WaitForCompletion();
        delete threads[i];
        EXPECT_TRUE(workers[i].ok) << "worker " << i << " saw its blocks overwritten or ran out";
    }
    EXPECT_EQ(before[0], StandardTestRegion(kTestRegionMem2)->GetNumUsedBlocks());
    EXPECT_EQ(before[1], StandardTestRegion(kTestRegionMem1)->GetNumUsedBlocks());
    EXPECT_EQ(before[2], StandardTestRegion(kTestRegionScratch)->GetNumUsedBlocks());
}

// Frees find their pool by address alone: every byte of every pool's blocks
// maps to that pool, and the bytes around them (alignment gaps between pools,
// the heap, below the first pool) to none. Pools align to odd block sizes,
// and a pool without blocks sits between two that have some.
TEST(Memory, FindsThePoolOfEveryAddressAroundPoolBoundaries)
{
    constexpr uint32_t kSize = 0x4000;
    // Each entry gives a block size and a count: 5 of 12 bytes, 3 of 24, none of 40 and 2 of 64.
    MemPoolEntry pools[kMaxPoolsPerRegion] = {{true, 12, 5}, {true, 24, 3}, {true, 40, 0}, {true, 64, 2}};
    // aligned_alloc wants a size that is a multiple of the alignment, and 0x4000 is 256 times 64.
    void* memory = std::aligned_alloc(64, kSize);
    StandardRegion* region = new (memory) StandardRegion();
    region->Init(kSize, 8, pools, 0, "Pools", "");
    struct Range
    {
        // Starts inside out, so the first block sets both ends and a pool without blocks matches
        // no address.
        uintptr_t low = UINTPTR_MAX;
        uintptr_t high = 0; // one past the last block's end
    };
    Range ranges[kMaxPoolsPerRegion];
    for (int pool = 0; pool < 4; ++pool)
    {
        const uint32_t blockSize = region->GetPoolBlockSize(pool);
        // Takes blocks until the pool's miss count rises. The block that raised it came from
        // elsewhere and is left out of the range; for the empty pool that is the very first one.
        for (uint32_t misses = region->GetPoolMissCount(pool);;)
        {
            const auto block = reinterpret_cast<uintptr_t>(region->Alloc(blockSize, nullptr, kDefaultAlignment, false));
            ASSERT_NE(0u, block);
            if (region->GetPoolMissCount(pool) != misses)
                break;
            ranges[pool].low = std::min(ranges[pool].low, block);
            ranges[pool].high = std::max(ranges[pool].high, block + blockSize);
        }
    }
    // The span equals count times size, 60 bytes here, which shows that the blocks lie side by
    // side without gaps.
    ASSERT_EQ(5u * 12, ranges[0].high - ranges[0].low);
    ASSERT_EQ(3u * 24, ranges[1].high - ranges[1].low);
    ASSERT_EQ(UINTPTR_MAX, ranges[2].low);
    ASSERT_EQ(2u * 64, ranges[3].high - ranges[3].low);
    // Runs from 64 bytes below the first pool to 64 past the last, one byte at a time, so both
    // edges of each pool and the gaps between them are covered.
    for (uintptr_t address = ranges[0].low - 64; address < ranges[3].high + 64; ++address)
    {
        int expected = -1;
        for (int pool = 0; pool < 4; ++pool)
            if (address >= ranges[pool].low && address < ranges[pool].high)
                expected = pool;
        // The address need not be the start of a block: any byte inside one has to lead to its
        // pool, and -1 stands for no pool.
        ASSERT_EQ(expected, region->GetPoolHolding(reinterpret_cast<void*>(address)))
            << "offset " << address - reinterpret_cast<uintptr_t>(region);
    }
    std::free(memory);
}
