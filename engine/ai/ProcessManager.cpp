#include "engine/ai/ProcessManager.h"

#include "engine/ai/Process.h"
#include "engine/core/math/Random.h"
#include "engine/core/system/StopWatch.h"
#include "platform/Log.h"

namespace Qorv {

ProcessManager::ProcessManager() = default;

bool ProcessManager::AddProcess(Process* process, void* data)
{
    // Counting what is queued keeps the addition queue within the schedule's
    // size too: it never holds more than the room that is left.
    if (GetCommittedCount() >= kCapacity)
    {
        if (!mbFullReported)
        {
            mbFullReported = true;
            Log::Warning("ProcessManager",
                         "schedule full: %u of %u entries scheduled, %u additions and %u removals queued; "
                         "addition refused",
                         muCount, kCapacity, muAddCount + muIntake, muRemoveCount);
        }
        return false;
    }
    maAdd[muAddCount++] = {process, data};
    return true;
}

bool ProcessManager::RemoveProcess(Process* process, void* data)
{
    for (uint32_t i = 0; i < muAddCount; ++i)
    {
        if (maAdd[i].mpProcess == process && maAdd[i].mpData == data)
        {
            for (uint32_t j = i + 1; j < muAddCount; ++j)
                maAdd[j - 1] = maAdd[j];
            --muAddCount;
            return true;
        }
    }
    if (muRemoveCount >= kCapacity && mbUpdating)
    {
        Log::Warning("ProcessManager", "removal refused, %u removals already queued", kCapacity);
        return false;
    }
    ProcessParameters entry;
    entry.Set(process, data);
    if (muRemoveCount < kCapacity)
    {
        if (!_isQueuedForRemoval(process, data) && IsScheduled(process, data))
            ++muFreeing;
        maRemove[muRemoveCount++] = {process, data};
    }
    else
        _removeScheduled(process, data);
    if (process)
        process->Stop(entry);
    return true;
}

void ProcessManager::PurgeAll()
{
    for (uint32_t i = 0; i < muCount; ++i)
        maSchedule[i] = ProcessParameters();
    muCount = 0;
    muAddCount = 0;
    muRemoveCount = 0;
    muFreeing = 0;
}

bool ProcessManager::_isQueuedForRemoval(const Process* process, const void* data) const
{
    for (uint32_t i = 0; i < muRemoveCount; ++i)
    {
        if (maRemove[i].mpProcess == process && maRemove[i].mpData == data)
            return true;
    }
    return false;
}

bool ProcessManager::IsScheduled(const Process* process, const void* data) const
{
    if (_isQueuedForRemoval(process, data))
        return false;
    for (uint32_t i = 0; i < muCount; ++i)
    {
        if (maSchedule[i].Compare(process, data))
            return true;
    }
    return false;
}

bool ProcessManager::_removeScheduled(const Process* process, const void* data)
{
    for (uint32_t i = 0; i < muCount; ++i)
    {
        if (!maSchedule[i].Compare(process, data))
            continue;
        for (uint32_t j = i + 1; j < muCount; ++j)
            maSchedule[j - 1] = maSchedule[j];
        --muCount;
        maSchedule[muCount] = ProcessParameters();
        return true;
    }
    return false;
}

void ProcessManager::_applyRemovals()
{
    for (uint32_t i = 0; i < muRemoveCount; ++i)
        _removeScheduled(maRemove[i].mpProcess, maRemove[i].mpData);
    muRemoveCount = 0;
    muFreeing = 0;
}

void ProcessManager::_insert(Process* process, void* data)
{
    if (muCount >= kCapacity)
    {
        // AddProcess keeps room for every addition it accepts.
        Log::Error("ProcessManager", "schedule full (%u entries): process %p lost", kCapacity,
                   static_cast<void*>(process));
        return;
    }
    const uint32_t frequency = process ? process->GetFrequency() : 0;
    // Before existing entries of equal frequency.
    uint32_t at = 0;
    while (at < muCount && maSchedule[at].muFrequency < frequency)
        ++at;
    for (uint32_t j = muCount; j > at; --j)
        maSchedule[j] = maSchedule[j - 1];
    ProcessParameters& entry = maSchedule[at];
    entry.Set(process, data);
    entry.muPhase = frequency ? urand(frequency) : 0;
    if (process)
        process->Start(entry);
    ++muCount;
}

void ProcessManager::_applyAdditions()
{
    // Start may queue or cancel additions itself: those wait for the next update.
    SPending pending[kCapacity];
    const uint32_t count = muAddCount;
    for (uint32_t i = 0; i < count; ++i)
        pending[i] = maAdd[i];
    muAddCount = 0;
    muIntake = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        _insert(pending[i].mpProcess, pending[i].mpData);
        --muIntake; // after Start, which may queue additions of its own
    }
}

namespace {

// The budget is checked on every this many due processes; the ones between
// are told the time left at the last check.
constexpr uint32_t kBudgetCheckInterval = 4;

} // namespace

void ProcessManager::_runDue(float dt, float budget, const StopWatch& watch)
{
    bool restartChosen = false;
    uint32_t restart = 0;
    const uint32_t count = muCount;
    uint32_t index = muStartIndex;
    uint32_t sinceCheck = kBudgetCheckInterval; // the first due process checks
    float timeLeft = budget;
    // The schedule is sorted by frequency, so the frame's remainder is taken
    // once per run of equal frequencies rather than once per entry.
    uint32_t remainderFrequency = 0;
    uint32_t frameRemainder = 0;
    for (uint32_t i = 0; i < count; ++i, index = index + 1 == count ? 0 : index + 1)
    {
        ProcessParameters& entry = maSchedule[index];
        entry.mfSinceLastRun += dt;
        entry.mfSinceScheduled += dt;
        const uint32_t frequency = entry.muFrequency;
        if (frequency == 0)
            continue;
        if (frequency != remainderFrequency)
        {
            remainderFrequency = frequency;
            frameRemainder = muFrame % frequency;
        }
        // (frame - phase) mod frequency in 32-bit arithmetic. The phase is below
        // the frequency, so this is the frame's remainder unless the subtraction
        // wraps, which only early frames do.
        const bool due =
            muFrame >= entry.muPhase ? frameRemainder == entry.muPhase : (muFrame - entry.muPhase) % frequency == 0;
        if (!due)
            continue;
        if (mbBudget && ++sinceCheck >= kBudgetCheckInterval)
        {
            sinceCheck = 0;
            timeLeft = budget - watch.GetSeconds();
        }
        if (!restartChosen && timeLeft < 0.0f)
        {
            restartChosen = true;
            restart = index + 1 == count ? 0 : index + 1;
        }
        entry.mpProcess->Execute(entry, timeLeft);
        entry.mfSinceLastRun = 0.0f;
    }
    if (restartChosen)
        muStartIndex = restart;
}

void ProcessManager::Update(float dt, float budget)
{
    StopWatch watch;
    watch.Start();
    mbUpdating = true;
    mbFullReported = false;
    _applyRemovals();
    _applyAdditions();
    ++muFrame;
    if (muStartIndex >= muCount)
        muStartIndex = 0;
    _runDue(dt, budget, watch);
    mbUpdating = false;
}

} // namespace Qorv
