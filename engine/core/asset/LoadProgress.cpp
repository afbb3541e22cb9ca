/*
 * Keeps a goal and a count in static atomics that a load advances and another thread can poll.
 * SetGoal restarts the count, AddProgress raises it up to the goal, and the percentage is worked
 * out afresh on each request. The lock is a flag that the changing calls test first, and it
 * doesn't make callers wait.
 */
#include "engine/core/asset/LoadProgress.h"

#include <atomic>

namespace Qorv {

namespace {

std::atomic<uint32_t> suGoal{0};
std::atomic<uint32_t> suCurrent{0};
std::atomic<bool> sbLocked{false};

} // namespace

void LoadProgress::Init()
{
    Reset();
}

void LoadProgress::Lock()
{
    sbLocked.store(true, std::memory_order_relaxed);
}

void LoadProgress::Unlock()
{
    sbLocked.store(false, std::memory_order_relaxed);
}

bool LoadProgress::IsLocked()
{
    return sbLocked.load(std::memory_order_relaxed);
}

void LoadProgress::Reset()
{
    if (IsLocked())
        return;
    suGoal.store(0, std::memory_order_relaxed);
    suCurrent.store(0, std::memory_order_relaxed);
}

void LoadProgress::SetGoal(unsigned int goal)
{
    if (IsLocked())
        return;
    suGoal.store(goal, std::memory_order_relaxed);
    suCurrent.store(0, std::memory_order_relaxed);
}

void LoadProgress::AddProgress(unsigned int value)
{
    if (IsLocked())
        return;
    uint32_t goal = suGoal.load(std::memory_order_relaxed);
    // Summed in 64 bits: a large addition must clamp, not wrap.
    uint64_t sum = static_cast<uint64_t>(suCurrent.load(std::memory_order_relaxed)) + value;
    // With a goal of 100 and a count of 90, adding 20 stores 100. While the goal is 0 the count
    // stays 0, so the goal must be set before progress is added.
    suCurrent.store(sum > goal ? goal : static_cast<uint32_t>(sum), std::memory_order_relaxed);
}

unsigned int LoadProgress::GetGoal()
{
    return suGoal.load(std::memory_order_relaxed);
}

unsigned int LoadProgress::GetCurrent()
{
    return suCurrent.load(std::memory_order_relaxed);
}

unsigned int LoadProgress::GetProgressPercentage()
{
    uint32_t goal = suGoal.load(std::memory_order_relaxed);
    // Guards the division below, which rounds down: 2 of 3 gives 66.
    if (goal == 0)
        return 0;
    // 64-bit intermediate: counts above 42,949,672 would wrap in 32 bits.
    return static_cast<unsigned int>(static_cast<uint64_t>(suCurrent.load(std::memory_order_relaxed)) * 100 / goal);
}

} // namespace Qorv
