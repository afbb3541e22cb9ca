/*
 * Drives a region that has per-thread block caches and checks that the caching stays invisible:
 * addresses, counts and block contents must come out as if the pools and heap were used directly.
 * One test plays the same random calls into a cached and an uncached region and compares offsets.
 * The others run several threads that free each other's blocks, reset the region while another
 * thread still holds cached blocks, or let a contending thread end. Threads are steered by atomic
 * phase counters, and the cached region is shared by the tests, so each must fetch it through
 * CachedRegion, which resets it first.
 */
#include "engine/core/memory/PoolCache.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/memory/StandardRegion.h"
#include "engine/core/system/Thread.h"
#include "tests/support/TestMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <set>
#include <thread>
#include <vector>

using namespace Qorv::Memory;

namespace {

constexpr uint32_t kRegionSize = 0x40000;
constexpr uint32_t kRegionAlignment = 8;

// Pool i serves blocks of 16, 32, 48 and 64 bytes, so the tests use requests above 64 bytes to
// reach the heap.
void ConfigurePools(MemPoolEntry* pools)
{
    pools[0] = {true, 16, 64};
    pools[1] = {true, 32, 64};
    pools[2] = {true, 48, 16};
    pools[3] = {true, 64, 40};
}

// Pool bases align to the block size (48 too), so two regions lay out alike
// only at equal addresses modulo every block size: both start on a multiple
// of 3,072.
constexpr uintptr_t kPlacement = 3072;

// Rounds the address up to a multiple of kPlacement: 5000 becomes (5000 + 3071) / 3072 * 3072 =
// 6144. The shift is at most 3071 bytes, which the extra kPlacement bytes cover. The caller must
// keep raw if it wants to free the memory, since free does not accept the rounded address.
void* AllocateRegionMemory(void** raw)
{
    *raw = std::malloc(kRegionSize + kPlacement);
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(*raw) + kPlacement - 1) / kPlacement * kPlacement);
}

StandardRegion* MakeRegion(void* memory, const char* name)
{
    MemPoolEntry pools[kMaxPoolsPerRegion];
    ConfigurePools(pools);
    // The region object itself occupies the start of the memory, so its own address serves as the
    // base for OffsetIn.
    StandardRegion* region = new (memory) StandardRegion();
    region->Init(kRegionSize, kRegionAlignment, pools, 0, name, "");
    return region;
}

// A region registered with the memory system, as Init builds them (with
// per-thread caches), made once per process; each test starts it afresh.
StandardRegion& CachedRegion()
{
    // The raw pointer is dropped on purpose of lifetime: the region stays registered until the
    // process ends, so its memory must never be released.
    static StandardRegion* spRegion = [] {
        void* raw;
        StandardRegion* region = MakeRegion(AllocateRegionMemory(&raw), "Cached");
        Region::AddRegion(region);
        PoolCache::Register(*region);
        return region;
    }();
    spRegion->FreeAll();
    return *spRegion;
}

// The same region without caches, driven directly.
class BareRegion
{
public:
    BareRegion() : mpRegion(MakeRegion(AllocateRegionMemory(&mpMemory), "Bare")) {}
    // Releases the memory as a whole, so blocks still allocated in the region need no separate
    // free.
    ~BareRegion() { std::free(mpMemory); }
    StandardRegion* operator->() { return mpRegion; }

private:
    // Holds the address from malloc, not the rounded one. It is filled in while mpRegion is being
    // initialised, so it must stay declared before mpRegion: an initializer running later would
    // overwrite it.
    void* mpMemory;
    StandardRegion* mpRegion;
};

// Makes blocks of two regions comparable. Null maps to 0, which no real block can have because the
// region object lies there, so two failed allocations compare equal and a failure on one side does
// not.
uint32_t OffsetIn(const StandardRegion& region, const void* block)
{
    return block ? uint32_t(reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(&region)) : 0;
}

// Hands thread i the element at arguments + i * argumentSize. It returns after all threads have
// ended, so callers may keep the arguments on their stack and read the results without locking.
void RunThreads(int count, Qorv::Thread::EntryFunction entry, void* arguments, size_t argumentSize)
{
    static Token sStackToken(kPermanent, "Test threads", kCategoryNone, 0);
    std::vector<Qorv::Thread*> threads;
    for (int i = 0; i < count; ++i)
        threads.push_back(
            Qorv::Thread::Create(&sStackToken, entry, static_cast<char*>(arguments) + i * argumentSize, 0x4000));
    // Starting waits until every thread exists, which gives their work a better chance to overlap.
    for (Qorv::Thread* thread : threads)
        thread->Start();
    for (Qorv::Thread* thread : threads)
    {
        thread->WaitForCompletion();
        delete thread;
    }
}

} // namespace

// The caches refill, spill and hand blocks back across many calls; one thread
// must still get exactly the block, and the counts, of the pools alone.
TEST(PoolCache, OneThreadGetsTheBlocksAndCountsOfThePoolsAlone)
{
    StandardRegion& cached = CachedRegion();
    BareRegion bare;
    // The fixed seed repeats the same sequence of calls on each run, so a failing step number can
    // be reproduced.
    std::mt19937 random(5);
    std::vector<std::pair<void*, void*>> live; // cached, bare
    for (int step = 0; step < 6000; ++step)
    {
        // Bursts of frees and allocations, so that caches fill and run dry.
        const bool filling = (step / 150) % 2 == 0;
        // Steps 0 to 149 allocate three times out of four, steps 150 to 299 once out of four, and
        // so on in turn. An empty list forces an allocation, which also keeps the modulo by
        // live.size() below from dividing by zero.
        const bool allocate = live.empty() || (filling ? random() % 4 != 0 : random() % 4 == 0);
        if (allocate)
        {
            // One request in eight is 65 to 264 bytes and goes past the largest pool block; the
            // others are 0 to 64 bytes, zero included.
            const unsigned long size = random() % 8 == 0 ? 65 + random() % 200 : random() % 65;
            void* a = AllocInRegion(cached, size, nullptr, kDefaultAlignment, false);
            void* b = bare->Alloc(size, nullptr, kDefaultAlignment, false);
            // Stops at the first difference, since the two regions would then hold different
            // layouts and every later comparison would be meaningless.
            ASSERT_EQ(OffsetIn(*bare.operator->(), b), OffsetIn(cached, a)) << "step " << step << ", size " << size;
            // The offsets were just found equal, so a null here means the bare region failed as
            // well and there is nothing to keep for either.
            if (a)
                live.emplace_back(a, b);
        }
        else
        {
            const size_t index = random() % live.size();
            Free(live[index].first);
            bare->Free(live[index].second);
            live[index] = live.back();
            live.pop_back();
        }
        if (step % 500 == 0)
        {
            for (uint32_t pool = 0; pool < 4; ++pool)
            {
                EXPECT_EQ(bare->GetPoolUsedCount(pool), cached.GetPoolUsedCount(pool)) << "step " << step;
                EXPECT_EQ(bare->GetPoolPeakCount(pool), cached.GetPoolPeakCount(pool)) << "step " << step;
                EXPECT_EQ(bare->GetPoolMissCount(pool), cached.GetPoolMissCount(pool)) << "step " << step;
            }
            EXPECT_EQ(bare->GetNumUsedBlocks(), cached.GetNumUsedBlocks()) << "step " << step;
        }
    }
    for (auto& entry : live)
        Free(entry.first);
    EXPECT_FALSE(cached.HasAnyAllocations()) << "blocks waiting in a cache count as free";
}

TEST(PoolCache, ThreadsFreeEachOthersBlocks)
{
    constexpr int kThreads = 4;
    constexpr int kBlocks = 300;
    struct Worker
    {
        int index;
        unsigned char* blocks[kBlocks]; // allocated here, freed by the next worker
        size_t sizes[kBlocks];
        // The workers form a ring: worker 0 frees the blocks of worker 1, and worker 3 those of
        // worker 0, so each block is freed exactly once and by a thread that did not allocate it.
        Worker* next;
        // Written by the worker's own thread and read after it has ended. Once false it stays
        // false, because each check is joined to the previous value.
        bool ok;
    };
    Worker workers[kThreads];
    StandardRegion* mem2 = static_cast<StandardRegion*>(GetTestRegion(kTestRegionMem2));
    const uint32_t usedBefore = mem2->GetNumUsedBlocks();

    auto allocate = [](void* data) -> int {
        Worker* self = static_cast<Worker*>(data);
        std::mt19937 random(100 + self->index);
        for (int i = 0; i < kBlocks; ++i)
        {
            self->sizes[i] = random() % 3 == 0 ? 65 + random() % 500 : 1 + random() % 64;
            self->blocks[i] = static_cast<unsigned char*>(Malloc(self->sizes[i], nullptr));
            if (!self->blocks[i])
                return self->ok = false;
            // The fill is 1 to 4 by worker, and the exchange fills with 0x80 to 0x83, so a block
            // handed out twice shows whose bytes replaced it.
            std::memset(self->blocks[i], self->index + 1, self->sizes[i]);
        }
        return 0;
    };
    // Each thread frees the blocks of the next while allocating and checking
    // blocks of its own, all at once.
    auto exchange = [](void* data) -> int {
        Worker* self = static_cast<Worker*>(data);
        std::vector<std::pair<unsigned char*, size_t>> own;
        for (int i = 0; i < kBlocks; ++i)
        {
            const unsigned char* theirs = self->next->blocks[i];
            for (size_t b = 0; b < self->next->sizes[i]; ++b)
                self->ok = self->ok && theirs[b] == self->next->index + 1;
            Free(self->next->blocks[i]);
            // Since 7 and 64 share no factor, 64 steps in a row go through each size from 1 to 64
            // once: 1, 8, 15 and so on.
            const size_t size = 1 + (i * 7) % 64;
            auto* block = static_cast<unsigned char*>(Malloc(size, nullptr));
            if (!block)
                return self->ok = false;
            std::memset(block, 0x80 + self->index, size);
            own.emplace_back(block, size);
        }
        // The contents are checked after all the exchanges of this thread, which leaves the others
        // time to overwrite a block they should not have.
        for (auto [block, size] : own)
        {
            for (size_t b = 0; b < size; ++b)
                self->ok = self->ok && block[b] == 0x80 + self->index;
            Free(block);
        }
        return 0;
    };
    for (int i = 0; i < kThreads; ++i)
        workers[i] = {i, {}, {}, &workers[(i + 1) % kThreads], true};
    RunThreads(kThreads, +allocate, workers, sizeof(Worker));
    // The first run must have ended before this one starts, because each thread now reads the
    // blocks and sizes its neighbour wrote.
    RunThreads(kThreads, +exchange, workers, sizeof(Worker));
    for (const Worker& worker : workers)
        EXPECT_TRUE(worker.ok) << "worker " << worker.index << " saw a block overwritten or ran out";
    EXPECT_EQ(usedBefore, mem2->GetNumUsedBlocks()) << "ended threads hand their cached blocks back";
    EXPECT_TRUE(mem2->CheckIntegrity());
}

TEST(PoolCache, AResetForgetsTheBlocksCachedInEveryThread)
{
    StandardRegion& region = CachedRegion();
    // 1 means the worker has freed its blocks and waits, 2 that the region has been reset. The
    // worker makes no region calls in between, so the reset never runs alongside one.
    std::atomic<int> phase{0};
    struct Worker
    {
        StandardRegion* region;
        std::atomic<int>* phase;
        std::vector<void*> afterReset;
    } worker{&region, &phase, {}};

    // Both threads leave blocks in their caches; a worker keeps its cache
    // across the reset.
    std::vector<void*> mine;
    for (int i = 0; i < 20; ++i)
        mine.push_back(AllocInRegion(region, 16, nullptr, kDefaultAlignment, false));
    for (void* block : mine)
        Free(block);
    auto run = [](void* data) -> int {
        Worker* self = static_cast<Worker*>(data);
        std::vector<void*> blocks;
        for (int i = 0; i < 20; ++i)
            blocks.push_back(AllocInRegion(*self->region, 16, nullptr, kDefaultAlignment, false));
        for (void* block : blocks)
            Free(block);
        self->phase->store(1);
        while (self->phase->load() != 2)
            std::this_thread::yield();
        for (int i = 0; i < 30; ++i)
            self->afterReset.push_back(AllocInRegion(*self->region, 16, nullptr, kDefaultAlignment, false));
        return 0;
    };
    static Token sStackToken(kPermanent, "Test thread", kCategoryNone, 0);
    Qorv::Thread* thread = Qorv::Thread::Create(&sStackToken, run, &worker, 0x4000);
    thread->Start();
    while (phase.load() != 1)
        std::this_thread::yield();

    region.FreeAll();
    EXPECT_FALSE(region.HasAnyAllocations());
    EXPECT_EQ(0u, region.GetPoolUsedCount(0));
    void* first = AllocInRegion(region, 16, nullptr, kDefaultAlignment, false);
    void* second = AllocInRegion(region, 16, nullptr, kDefaultAlignment, false);
    BareRegion bare;
    EXPECT_EQ(OffsetIn(*bare.operator->(), bare->Alloc(16, nullptr, kDefaultAlignment, false)), OffsetIn(region, first))
        << "after a reset the pool starts again from its lowest block";
    // The second block directly follows the first, as in an untouched pool; blocks left in this
    // thread's cache from before the reset could come out in another order.
    EXPECT_EQ(static_cast<char*>(first) + 16, second);

    phase.store(2);
    thread->WaitForCompletion();
    delete thread;
    std::set<void*> distinct(worker.afterReset.begin(), worker.afterReset.end());
    distinct.insert(first);
    distinct.insert(second);
    // The worker's 30 blocks and the 2 taken here make 32, well within the 64 of the pool, and
    // none is freed after the reset, so the used count must match too.
    EXPECT_EQ(32u, distinct.size()) << "no block is handed out twice";
    EXPECT_EQ(32u, region.GetPoolUsedCount(0));
    EXPECT_TRUE(region.CheckIntegrity());
}

namespace {

// Heap caching starts when a thread finds the lock held; tests start it
// directly rather than wait for a race.
void StartHeapCaching()
{
    // The lock is held around the call, and the effect is on the calling thread, so each thread
    // that is to keep heap blocks calls this itself.
    ScopedAllocationLock lock(GetSemaphore());
    PoolCache::NoteLockTaken(true);
}

// Waits for at least the value, so a waiter that misses an intermediate value still goes on when
// the counter has already moved past it.
void AwaitPhase(const std::atomic<int>& phase, int value)
{
    while (phase.load() < value)
        std::this_thread::yield();
}

// A thread that caches heap blocks and stays until told to end, so that the
// calling thread is not alone.
class Contender
{
public:
    explicit Contender(StandardRegion& region) : mRegion(region)
    {
        static Token sStackToken(kPermanent, "Test thread", kCategoryNone, 0);
        mpThread = Qorv::Thread::Create(&sStackToken, Run, this, 0x4000);
        mpThread->Start();
        // Both sides write mPhase. Waiting for the thread's own store of 1 ensures it cannot later
        // overwrite a 2 or 100 stored by the caller, and that its cache is filled when the
        // constructor returns.
        AwaitPhase(mPhase, 1);
    }
    ~Contender() { End(); }

    // Lets the thread go on to its second step and waits for it.
    void Step(int phase)
    {
        mPhase.store(phase);
        // Run answers phase 2 and no other, so 2 is the value to pass. After the wait, mAfterReset
        // is complete and may be read while the thread still lives.
        AwaitPhase(mDone, phase);
    }
    void End()
    {
        // A test may end the thread early; the destructor then calls this again and finds nothing
        // to do.
        if (!mpThread)
            return;
        mPhase.store(100);
        mpThread->WaitForCompletion();
        delete mpThread;
        mpThread = nullptr;
    }

    std::vector<void*> mKeptBeforeReset;
    std::vector<void*> mAfterReset;

private:
    static int Run(void* data)
    {
        Contender* self = static_cast<Contender*>(data);
        StartHeapCaching();
        // Blocks freed here stay in this thread's cache.
        for (int i = 0; i < 6; ++i)
            self->mKeptBeforeReset.push_back(AllocInRegion(self->mRegion, 500, nullptr, kDefaultAlignment, false));
        for (void* block : self->mKeptBeforeReset)
            Free(block);
        self->mPhase.store(1);
        AwaitPhase(self->mPhase, 2);
        // When End is called without a Step, the wait above is released by 100, and the
        // allocations are skipped.
        if (self->mPhase.load() == 2)
        {
            for (int i = 0; i < 6; ++i)
                self->mAfterReset.push_back(AllocInRegion(self->mRegion, 500, nullptr, kDefaultAlignment, false));
            self->mDone.store(2);
        }
        AwaitPhase(self->mPhase, 100);
        return 0;
    }

    StandardRegion& mRegion;
    Qorv::Thread* mpThread = nullptr;
    std::atomic<int> mPhase{0};
    std::atomic<int> mDone{0};
};

} // namespace

TEST(PoolCache, ContendingThreadsReuseHeapBlocksTheyFreedAndHandThemBackWhenAlone)
{
    StandardRegion& region = CachedRegion();
    // Taken before either thread keeps heap blocks, as the figure to return to once everything has
    // been handed back.
    const uint32_t freeBytes = region.GetFreeBytes();
    Contender contender(region);
    StartHeapCaching();

    std::vector<unsigned char*> blocks;
    for (unsigned long size : {300ul, 300ul, 1000ul, 2000ul})
    {
        auto* block = static_cast<unsigned char*>(AllocInRegion(region, size, nullptr, kDefaultAlignment, false));
        ASSERT_NE(nullptr, block);
        std::memset(block, 0x5A, size);
        blocks.push_back(block);
    }
    Free(blocks[0]);
    Free(blocks[2]);
    // The block of the size class freed last comes back first.
    void* again = AllocInRegion(region, 280, nullptr, kDefaultAlignment, false);
    // 280 bytes fall in the same size class as 300, and blocks[1] is still live, so blocks[0] is
    // the one to expect.
    EXPECT_EQ(blocks[0], again);
    EXPECT_EQ(blocks[2], AllocInRegion(region, 1000, nullptr, kDefaultAlignment, false));
    EXPECT_EQ(nullptr, std::memchr(blocks[3], 0, 2000)) << "other live blocks are untouched";
    Free(again);
    Free(blocks[1]);
    // blocks[2] was handed out again by the 1000-byte request above, so this is the free that
    // belongs to that second allocation.
    Free(blocks[2]);
    Free(blocks[3]);
    EXPECT_FALSE(region.HasAnyAllocations()) << "kept heap blocks count as free";
    EXPECT_TRUE(region.CheckIntegrity());

    // Once the other thread has gone, the next lock take hands everything back.
    contender.End();
    void* last = AllocInRegion(region, 5000, nullptr, kDefaultAlignment, false);
    Free(last);
    EXPECT_EQ(0u, region.GetNumUsedHeapBlocks());
    // A single free block shows that the returned blocks were merged again, which
    // HasAnyAllocations cannot tell because it counts kept blocks as free.
    EXPECT_EQ(1u, region.GetNumFreeBlocks());
    EXPECT_EQ(freeBytes, region.GetFreeBytes());
    EXPECT_TRUE(region.CheckIntegrity());
}

TEST(PoolCache, AResetForgetsTheHeapBlocksAnotherThreadKeeps)
{
    StandardRegion& region = CachedRegion();
    Contender contender(region);
    EXPECT_FALSE(region.HasAnyAllocations());

    region.FreeAll();
    EXPECT_FALSE(region.HasAnyAllocations());
    EXPECT_EQ(0u, region.GetNumUsedBlocks());
    std::vector<void*> mine;
    for (int i = 0; i < 6; ++i)
        mine.push_back(AllocInRegion(region, 500, nullptr, kDefaultAlignment, false));
    // The other thread allocates after this one has taken six blocks from the reset heap. Had it
    // kept its old blocks of the same size, it could hand out addresses already in use here.
    contender.Step(2);

    std::set<void*> distinct(mine.begin(), mine.end());
    distinct.insert(contender.mAfterReset.begin(), contender.mAfterReset.end());
    EXPECT_EQ(12u, distinct.size()) << "no block is handed out twice";
    EXPECT_EQ(12u, region.GetNumUsedBlocks());
    EXPECT_TRUE(region.CheckIntegrity());
    for (void* block : mine)
        Free(block);
    // The thread ends with its six blocks still allocated; the next test's FreeAll reclaims them.
    contender.End();
    EXPECT_TRUE(region.CheckIntegrity());
}

TEST(PoolCache, ContendingThreadsFreeEachOthersHeapBlocks)
{
    constexpr int kThreads = 4;
    constexpr int kBlocks = 200;
    struct Worker
    {
        int index;
        std::atomic<int>* arrived;
        unsigned char* blocks[kBlocks]; // allocated here, freed by the next worker
        size_t sizes[kBlocks];
        Worker* next;
        bool ok;
    };
    // Counts two meeting points in one variable: 4 once all have allocated, 8 once all have
    // checked their blocks.
    std::atomic<int> arrived{0};
    Worker workers[kThreads];
    StandardRegion* mem2 = static_cast<StandardRegion*>(GetTestRegion(kTestRegionMem2));
    const uint32_t usedBefore = mem2->GetNumUsedBlocks();

    auto run = [](void* data) -> int {
        Worker* self = static_cast<Worker*>(data);
        StartHeapCaching();
        std::mt19937 random(200 + self->index);
        for (int i = 0; i < kBlocks; ++i)
        {
            // Sizes run from 100 to 4000 bytes, all above the largest pool block.
            self->sizes[i] = 100 + random() % 3901;
            self->blocks[i] = static_cast<unsigned char*>(Malloc(self->sizes[i], nullptr));
            if (!self->blocks[i])
                return self->ok = false;
            std::memset(self->blocks[i], self->index + 1, self->sizes[i]);
        }
        // All threads stay until every one has its blocks, so none is alone.
        self->arrived->fetch_add(1);
        // Past this point the neighbour's blocks and sizes are completely written, so they can be
        // read without a lock.
        AwaitPhase(*self->arrived, kThreads);
        std::vector<std::pair<unsigned char*, size_t>> own;
        for (int i = 0; i < kBlocks; ++i)
        {
            const unsigned char* theirs = self->next->blocks[i];
            for (size_t b = 0; b < self->next->sizes[i]; ++b)
                self->ok = self->ok && theirs[b] == self->next->index + 1;
            Free(self->next->blocks[i]);
            const size_t size = 100 + (i * 37) % 3000;
            auto* block = static_cast<unsigned char*>(Malloc(size, nullptr));
            if (!block)
                return self->ok = false;
            std::memset(block, 0x80 + self->index, size);
            own.emplace_back(block, size);
            // Frees the oldest block at steps 0, 3, 6 up to 198, which is 67 of the 200, so frees
            // of own blocks mix with those of the neighbour's.
            if (i % 3 == 0)
            {
                Free(own.front().first);
                own.erase(own.begin());
            }
        }
        for (auto [block, size] : own)
        {
            for (size_t b = 0; b < size; ++b)
                self->ok = self->ok && block[b] == 0x80 + self->index;
        }
        self->arrived->fetch_add(1);
        // No thread frees its remaining blocks or ends until all have checked theirs, so the
        // checks run while every thread is still present.
        AwaitPhase(*self->arrived, 2 * kThreads);
        for (auto [block, size] : own)
            Free(block);
        return 0;
    };
    for (int i = 0; i < kThreads; ++i)
        workers[i] = {i, &arrived, {}, {}, &workers[(i + 1) % kThreads], true};
    RunThreads(kThreads, +run, workers, sizeof(Worker));
    for (const Worker& worker : workers)
        EXPECT_TRUE(worker.ok) << "worker " << worker.index << " saw a block overwritten or ran out";
    EXPECT_EQ(usedBefore, mem2->GetNumUsedBlocks()) << "ended threads hand their kept heap blocks back";
    EXPECT_TRUE(mem2->CheckIntegrity());
}
