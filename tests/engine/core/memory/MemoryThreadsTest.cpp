#include "engine/core/memory/AllocationLock.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/memory/StandardRegion.h"
#include "engine/core/system/Thread.h"
#include "tests/support/TestMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <thread>
#include <vector>

using namespace Qorv::Memory;

namespace {

constexpr uint32_t kRegionSize = 0x40000;
constexpr uint32_t kRegionAlignment = 8;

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

void* AllocateRegionMemory(void** raw)
{
    *raw = std::malloc(kRegionSize + kPlacement);
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(*raw) + kPlacement - 1) / kPlacement * kPlacement);
}

StandardRegion* MakeRegion(void* memory, const char* name)
{
    MemPoolEntry pools[kMaxPoolsPerRegion];
    ConfigurePools(pools);
    StandardRegion* region = new (memory) StandardRegion();
    region->Init(kRegionSize, kRegionAlignment, pools, 0, name, "");
    return region;
}

// Appends every allocation and free to a log as the region carries it out,
// that is under the allocation lock, in the order they take effect. No
// members of its own, so that it lays out exactly as a plain region.
class RecordingRegion : public StandardRegion
{
public:
    struct Step
    {
        bool bAlloc;
        unsigned long uSize;
        bool bFromTop;
        uint32_t uOffset; // of the block allocated (0: none) or freed
    };
    static std::vector<Step>& Log()
    {
        static std::vector<Step> sLog;
        return sLog;
    }

    void* Alloc(unsigned long size, Token* token, unsigned int alignment, bool fromTop) override
    {
        void* block = StandardRegion::Alloc(size, token, alignment, fromTop);
        Log().push_back({true, size, fromTop, Offset(block)});
        return block;
    }
    void Free(void* block) override
    {
        Log().push_back({false, 0, false, Offset(block)});
        StandardRegion::Free(block);
    }

private:
    uint32_t Offset(const void* block) const
    {
        return block ? uint32_t(reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(this)) : 0;
    }
};

// A region of the memory system's list, allocated from through the lock as
// Init's regions are, made once per process; each test starts it afresh.
StandardRegion& LockedRegion()
{
    static StandardRegion* spRegion = [] {
        void* raw;
        void* memory = AllocateRegionMemory(&raw);
        MemPoolEntry pools[kMaxPoolsPerRegion];
        ConfigurePools(pools);
        StandardRegion* region = new (memory) RecordingRegion();
        region->Init(kRegionSize, kRegionAlignment, pools, 0, "Locked", "");
        Region::AddRegion(region);
        return region;
    }();
    spRegion->FreeAll();
    RecordingRegion::Log().clear();
    return *spRegion;
}

// The same region, driven directly.
class BareRegion
{
public:
    BareRegion() : mpRegion(MakeRegion(AllocateRegionMemory(&mpMemory), "Bare")) {}
    ~BareRegion() { std::free(mpMemory); }
    StandardRegion* operator->() { return mpRegion; }

private:
    void* mpMemory;
    StandardRegion* mpRegion;
};

uint32_t OffsetIn(const StandardRegion& region, const void* block)
{
    return block ? uint32_t(reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(&region)) : 0;
}

void RunThreads(int count, Qorv::Thread::EntryFunction entry, void* arguments, size_t argumentSize)
{
    static Token sStackToken(kPermanent, "Test threads", kCategoryNone, 0);
    std::vector<Qorv::Thread*> threads;
    for (int i = 0; i < count; ++i)
        threads.push_back(
            Qorv::Thread::Create(&sStackToken, entry, static_cast<char*>(arguments) + i * argumentSize, 0x4000));
    for (Qorv::Thread* thread : threads)
        thread->Start();
    for (Qorv::Thread* thread : threads)
    {
        thread->WaitForCompletion();
        delete thread;
    }
}

} // namespace

// Through the lock, and through its bias once the thread has used it alone
// for long enough, a thread gets exactly the blocks and counts of the region
// driven directly.
TEST(MemoryThreads, OneThreadGetsTheBlocksAndCountsOfTheRegionAlone)
{
    StandardRegion& locked = LockedRegion();
    BareRegion bare;
    std::mt19937 random(5);
    std::vector<std::pair<void*, void*>> live; // locked, bare
    for (int step = 0; step < 6000; ++step)
    {
        // Bursts of frees and allocations, so that pools fill and run dry.
        const bool filling = (step / 150) % 2 == 0;
        const bool allocate = live.empty() || (filling ? random() % 4 != 0 : random() % 4 == 0);
        if (allocate)
        {
            const unsigned long size = random() % 8 == 0 ? 65 + random() % 200 : random() % 65;
            void* a = AllocInRegion(locked, size, nullptr, kDefaultAlignment, false);
            void* b = bare->Alloc(size, nullptr, kDefaultAlignment, false);
            ASSERT_EQ(OffsetIn(*bare.operator->(), b), OffsetIn(locked, a)) << "step " << step << ", size " << size;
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
                EXPECT_EQ(bare->GetPoolUsedCount(pool), locked.GetPoolUsedCount(pool)) << "step " << step;
                EXPECT_EQ(bare->GetPoolPeakCount(pool), locked.GetPoolPeakCount(pool)) << "step " << step;
                EXPECT_EQ(bare->GetPoolMissCount(pool), locked.GetPoolMissCount(pool)) << "step " << step;
            }
            EXPECT_EQ(bare->GetNumUsedBlocks(), locked.GetNumUsedBlocks()) << "step " << step;
        }
    }
    for (auto& entry : live)
        Free(entry.first);
    EXPECT_FALSE(locked.HasAnyAllocations());
}

// Slow read-modify-writes under the lock: a lost update shows two holders.
// Each round starts with the calling thread owning the bias and holding the
// lock most of the time until the others are done, so that they revoke it
// while it is inside.
namespace {

struct LockShared
{
    AllocationLock* lock;
    volatile uint64_t counter;
    std::atomic<int> done;
};

void AddUnderLock(LockShared& shared)
{
    shared.lock->Wait();
    const uint64_t value = shared.counter;
    for (volatile int spin = 0; spin < 2000; ++spin)
    {}
    shared.counter = value + 1;
    shared.lock->Signal();
}

} // namespace

TEST(MemoryThreads, TheLockBiasedToOneThreadStillExcludesEveryOther)
{
    constexpr int kThreads = 3;
    constexpr int kRounds = 6;
    constexpr int kTakes = 200;
    using Shared = LockShared;
    Shared shared{&GetSemaphore(), 0, {0}};
    auto run = [](void* data) -> int {
        Shared* self = static_cast<Shared*>(data);
        for (int i = 0; i < kTakes; ++i)
            AddUnderLock(*self);
        self->done.fetch_add(1);
        return 0;
    };
    static Token sStackToken(kPermanent, "Test threads", kCategoryNone, 0);
    uint64_t own = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        for (uint32_t i = 0; i <= AllocationLock::kBiasAfterTakes; ++i)
        {
            shared.lock->Wait();
            shared.lock->Signal();
        }
        EXPECT_TRUE(shared.lock->IsBiasedToCaller()) << "round " << round;
        shared.done.store(0);
        std::vector<Qorv::Thread*> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.push_back(Qorv::Thread::Create(&sStackToken, +run, &shared, 0x4000));
        for (Qorv::Thread* thread : threads)
            thread->Start();
        for (; shared.done.load() < kThreads; ++own)
            AddUnderLock(shared);
        for (Qorv::Thread* thread : threads)
        {
            thread->WaitForCompletion();
            delete thread;
        }
    }
    EXPECT_EQ(uint64_t(kRounds) * kThreads * kTakes + own, shared.counter);
}

// An unbiased lock under contention goes from holder to waiter and back, and
// no release may let two threads in: waiters that a holder running a tight
// loop keeps out must each get their turn, and a waiter asleep when the
// holder lets go for good must wake and take it with no one waking it.
TEST(MemoryThreads, ContendedLockLetsEveryWaiterThroughInTurn)
{
    constexpr int kThreads = 3;
    constexpr int kTakes = 300;
    for (const bool holderKeepsTaking : {true, false})
    {
        SCOPED_TRACE(holderKeepsTaking ? "holder keeps taking" : "holder lets go");
        AllocationLock lock;
        LockShared shared{&lock, 0, {0}};
        uint64_t own = 0;
        lock.Wait();
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&shared] {
                for (int take = 0; take < kTakes; ++take)
                    AddUnderLock(shared);
                shared.done.fetch_add(1);
            });
        // Long enough for the others to go to sleep on it, most times.
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();
        lock.Signal();
        if (holderKeepsTaking)
        {
            for (; shared.done.load() < kThreads; ++own)
                AddUnderLock(shared);
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(uint64_t(kThreads) * kTakes + own, shared.counter);
    }
}

// The allocations and frees of several threads at once, some freeing blocks
// that others allocated, replayed one by one in the order they took effect
// on a fresh region, land at the same addresses: first fit and the pools'
// order hold while threads contend.
TEST(MemoryThreads, ManyThreadsPlaceBlocksAsTheirOrderReplayedOnOneThread)
{
    constexpr int kThreads = 4;
    constexpr int kSteps = 3000;
    struct Shared
    {
        StandardRegion* region;
        std::mutex mutex;
        std::vector<void*> handed; // allocated by one thread, for another to free
    };
    struct Worker
    {
        Shared* shared;
        int index;
    };
    Shared shared;
    shared.region = &LockedRegion();

    // One thread alone first, long enough to own the lock's bias.
    std::vector<void*> mine;
    std::mt19937 random(11);
    for (uint32_t i = 0; i <= AllocationLock::kBiasAfterTakes; ++i)
    {
        if (mine.size() < 40 && random() % 2 == 0)
            mine.push_back(AllocInRegion(*shared.region, 1 + random() % 600, nullptr, kDefaultAlignment, false));
        else if (!mine.empty())
        {
            Free(mine.back());
            mine.pop_back();
        }
    }

    auto run = [](void* data) -> int {
        Worker* self = static_cast<Worker*>(data);
        Shared& shared = *self->shared;
        std::mt19937 random(300 + self->index);
        std::vector<void*> live;
        for (int step = 0; step < kSteps; ++step)
        {
            if (live.size() < 30 && random() % 2 == 0)
            {
                const unsigned long size = random() % 2 == 0 ? 1 + random() % 64 : 65 + random() % 3000;
                const bool fromTop = random() % 8 == 0;
                void* block = AllocInRegion(*shared.region, size, nullptr, kDefaultAlignment, fromTop);
                if (!block)
                    continue;
                if (random() % 4 == 0)
                {
                    std::lock_guard<std::mutex> guard(shared.mutex);
                    shared.handed.push_back(block);
                }
                else
                {
                    live.push_back(block);
                }
                continue;
            }
            void* block = nullptr;
            if (random() % 3 == 0)
            {
                std::lock_guard<std::mutex> guard(shared.mutex);
                if (!shared.handed.empty())
                {
                    block = shared.handed[random() % shared.handed.size()];
                    shared.handed.erase(std::find(shared.handed.begin(), shared.handed.end(), block));
                }
            }
            if (!block && !live.empty())
            {
                const size_t index = random() % live.size();
                block = live[index];
                live[index] = live.back();
                live.pop_back();
            }
            Free(block);
        }
        for (void* block : live)
            Free(block);
        return 0;
    };
    Worker workers[kThreads];
    for (int i = 0; i < kThreads; ++i)
        workers[i] = {&shared, i};
    RunThreads(kThreads, +run, workers, sizeof(Worker));
    for (void* block : shared.handed)
        Free(block);
    for (void* block : mine)
        Free(block);

    BareRegion bare;
    const uintptr_t base = reinterpret_cast<uintptr_t>(bare.operator->());
    const std::vector<RecordingRegion::Step>& log = RecordingRegion::Log();
    ASSERT_GT(log.size(), size_t(kThreads * kSteps / 2));
    for (size_t i = 0; i < log.size(); ++i)
    {
        const RecordingRegion::Step& step = log[i];
        if (!step.bAlloc)
        {
            bare->Free(reinterpret_cast<void*>(base + step.uOffset));
            continue;
        }
        void* block = bare->Alloc(step.uSize, nullptr, kDefaultAlignment, step.bFromTop);
        ASSERT_EQ(step.uOffset, OffsetIn(*bare.operator->(), block))
            << "step " << i << " of " << log.size() << ": " << step.uSize << " bytes"
            << (step.bFromTop ? " from the top" : "");
    }
    EXPECT_FALSE(shared.region->HasAnyAllocations());
    EXPECT_EQ(bare->GetFreeBytes(), shared.region->GetFreeBytes());
    EXPECT_EQ(bare->GetLowestFreeBytes(), shared.region->GetLowestFreeBytes());
    for (uint32_t pool = 0; pool < 4; ++pool)
    {
        EXPECT_EQ(bare->GetPoolPeakCount(pool), shared.region->GetPoolPeakCount(pool));
        EXPECT_EQ(bare->GetPoolMissCount(pool), shared.region->GetPoolMissCount(pool));
    }
    EXPECT_TRUE(shared.region->CheckIntegrity());
}

TEST(MemoryThreads, ThreadsFreeEachOthersBlocks)
{
    constexpr int kThreads = 4;
    constexpr int kBlocks = 300;
    struct Worker
    {
        int index;
        unsigned char* blocks[kBlocks]; // allocated here, freed by the next worker
        size_t sizes[kBlocks];
        Worker* next;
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
            const size_t size = 1 + (i * 7) % 64;
            auto* block = static_cast<unsigned char*>(Malloc(size, nullptr));
            if (!block)
                return self->ok = false;
            std::memset(block, 0x80 + self->index, size);
            own.emplace_back(block, size);
        }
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
    RunThreads(kThreads, +exchange, workers, sizeof(Worker));
    for (const Worker& worker : workers)
        EXPECT_TRUE(worker.ok) << "worker " << worker.index << " saw a block overwritten or ran out";
    EXPECT_EQ(usedBefore, mem2->GetNumUsedBlocks());
    EXPECT_TRUE(mem2->CheckIntegrity());
}

// Another thread holds pool and heap blocks, and the lock's bias, when the
// region is reset: the region starts again from its lowest blocks and hands
// none out twice.
TEST(MemoryThreads, AResetWithBlocksInFlightInAnotherThread)
{
    StandardRegion& region = LockedRegion();
    std::atomic<int> phase{0};
    struct Worker
    {
        StandardRegion* region;
        std::atomic<int>* phase;
        bool bBiased = false;
        std::vector<void*> afterReset;
    } worker{&region, &phase, false, {}};

    auto run = [](void* data) -> int {
        Worker* self = static_cast<Worker*>(data);
        for (uint32_t i = 0; i <= AllocationLock::kBiasAfterTakes; ++i)
            Free(AllocInRegion(*self->region, 16, nullptr, kDefaultAlignment, false));
        for (int i = 0; i < 20; ++i)
            AllocInRegion(*self->region, i % 2 ? 16 : 500, nullptr, kDefaultAlignment, false);
        self->bBiased = GetSemaphore().IsBiasedToCaller();
        self->phase->store(1);
        while (self->phase->load() != 2)
            std::this_thread::yield();
        for (int i = 0; i < 30; ++i)
            self->afterReset.push_back(
                AllocInRegion(*self->region, i % 2 ? 16 : 500, nullptr, kDefaultAlignment, false));
        return 0;
    };
    static Token sStackToken(kPermanent, "Test thread", kCategoryNone, 0);
    Qorv::Thread* thread = Qorv::Thread::Create(&sStackToken, run, &worker, 0x4000);
    thread->Start();
    while (phase.load() != 1)
        std::this_thread::yield();
    EXPECT_TRUE(worker.bBiased);

    region.FreeAll();
    EXPECT_FALSE(region.HasAnyAllocations());
    EXPECT_EQ(0u, region.GetPoolUsedCount(0));
    void* first = AllocInRegion(region, 16, nullptr, kDefaultAlignment, false);
    void* heap = AllocInRegion(region, 500, nullptr, kDefaultAlignment, false);
    BareRegion bare;
    EXPECT_EQ(OffsetIn(*bare.operator->(), bare->Alloc(16, nullptr, kDefaultAlignment, false)), OffsetIn(region, first))
        << "after a reset the pool starts again from its lowest block";
    EXPECT_EQ(OffsetIn(*bare.operator->(), bare->Alloc(500, nullptr, kDefaultAlignment, false)), OffsetIn(region, heap))
        << "and the heap from its bottom";

    phase.store(2);
    thread->WaitForCompletion();
    delete thread;
    std::set<void*> distinct(worker.afterReset.begin(), worker.afterReset.end());
    distinct.insert(first);
    distinct.insert(heap);
    EXPECT_EQ(32u, distinct.size()) << "no block is handed out twice";
    EXPECT_EQ(32u, region.GetNumUsedBlocks());
    EXPECT_TRUE(region.CheckIntegrity());
}

namespace {

void AwaitPhase(const std::atomic<int>& phase, int value)
{
    while (phase.load() < value)
        std::this_thread::yield();
}

} // namespace

TEST(MemoryThreads, ContendingThreadsFreeEachOthersHeapBlocks)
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
    std::atomic<int> arrived{0};
    Worker workers[kThreads];
    StandardRegion* mem2 = static_cast<StandardRegion*>(GetTestRegion(kTestRegionMem2));
    const uint32_t usedBefore = mem2->GetNumUsedBlocks();

    auto run = [](void* data) -> int {
        Worker* self = static_cast<Worker*>(data);
        std::mt19937 random(200 + self->index);
        for (int i = 0; i < kBlocks; ++i)
        {
            self->sizes[i] = 100 + random() % 3901;
            self->blocks[i] = static_cast<unsigned char*>(Malloc(self->sizes[i], nullptr));
            if (!self->blocks[i])
                return self->ok = false;
            std::memset(self->blocks[i], self->index + 1, self->sizes[i]);
        }
        // All threads stay until every one has its blocks, so none is alone.
        self->arrived->fetch_add(1);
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
    EXPECT_EQ(usedBefore, mem2->GetNumUsedBlocks());
    EXPECT_TRUE(mem2->CheckIntegrity());
}
