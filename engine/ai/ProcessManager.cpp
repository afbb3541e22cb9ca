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
    muGroupCount = 0;
    mbDueIndexStale = false;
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
        {
            maSchedule[j - 1] = maSchedule[j];
            maStamps[j - 1] = maStamps[j];
        }
        --muCount;
        maSchedule[muCount] = ProcessParameters();
        mbDueIndexStale = true;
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
    {
        maSchedule[j] = maSchedule[j - 1];
        maStamps[j] = maStamps[j - 1];
    }
    ProcessParameters& entry = maSchedule[at];
    entry.Set(process, data);
    entry.muPhase = frequency ? urand(frequency) : 0;
    maStamps[at] = {mdTime, mdTime, 0};
    mbDueIndexStale = true;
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

static_assert(ProcessManager::kCapacity <= 256, "the due index holds schedule indices in bytes");

} // namespace

const ProcessParameters& ProcessManager::GetEntry(uint32_t index) const
{
    _refreshTimes(index);
    return maSchedule[index];
}

uint64_t ProcessManager::GetLastRunFrame(uint32_t index) const
{
    return index < muCount ? maStamps[index].muRanFrame : 0;
}

void ProcessManager::_refreshTimes(uint32_t index) const
{
    ProcessParameters& entry = maSchedule[index];
    entry.mfSinceScheduled = static_cast<float>(mdTime - maStamps[index].mdScheduled);
    entry.mfSinceLastRun = static_cast<float>(mdTime - maStamps[index].mdRan);
}

void ProcessManager::_buildDueIndex()
{
    mbDueIndexStale = false;
    muGroupCount = 0;
    uint32_t size = 0;
    // The schedule is sorted by frequency: each group is one run of it.
    for (uint32_t i = 0; i < muCount; ++i)
    {
        const uint32_t frequency = maSchedule[i].muFrequency;
        if (frequency == 0)
            continue;
        if (muGroupCount == 0 || maGroups[muGroupCount - 1].muFrequency != frequency)
            maGroups[muGroupCount++] = {frequency, size, size};
        // Insertion by phase, after equal phases, keeps each phase's entries in
        // schedule order.
        const uint32_t phase = maSchedule[i].muPhase;
        uint32_t at = size;
        while (at > maGroups[muGroupCount - 1].muBegin && maSchedule[maDue[at - 1]].muPhase > phase)
        {
            maDue[at] = maDue[at - 1];
            --at;
        }
        maDue[at] = static_cast<uint8_t>(i);
        maGroups[muGroupCount - 1].muEnd = ++size;
    }
}

uint32_t ProcessManager::_collectDue(uint8_t* due) const
{
    uint32_t count = 0;
    // Groups come in schedule order, so the due indices come out ascending.
    for (uint32_t g = 0; g < muGroupCount; ++g)
    {
        const SGroup& group = maGroups[g];
        const uint32_t phase = static_cast<uint32_t>(muFrame % group.muFrequency);
        uint32_t low = group.muBegin;
        uint32_t high = group.muEnd;
        while (low < high)
        {
            const uint32_t mid = (low + high) / 2;
            if (maSchedule[maDue[mid]].muPhase < phase)
                low = mid + 1;
            else
                high = mid;
        }
        for (uint32_t k = low; k < group.muEnd && maSchedule[maDue[k]].muPhase == phase; ++k)
            due[count++] = maDue[k];
    }
    return count;
}

void ProcessManager::_runDue(float budget, StopWatch& watch)
{
    if (mbDueIndexStale)
        _buildDueIndex();
    uint8_t due[kCapacity];
    const uint32_t dueCount = _collectDue(due);
    if (dueCount == 0)
        return;
    // The first due entry at or after the rotating start runs first.
    uint32_t first = 0;
    while (first < dueCount && due[first] < muStartIndex)
        ++first;
    if (first == dueCount)
        first = 0;
    const uint32_t count = muCount;
    bool restartChosen = false;
    uint32_t restart = 0;
    uint32_t sinceCheck = kBudgetCheckInterval; // the first due process checks
    float timeLeft = budget;
    for (uint32_t k = 0, at = first; k < dueCount; ++k, at = at + 1 == dueCount ? 0 : at + 1)
    {
        const uint32_t index = due[at];
        ProcessParameters& entry = maSchedule[index];
        if (entry.muFrequency == 0)
            break; // purged by a process of this update
        if (mbBudget && !watch.IsRunning())
        {
            watch.Start(); // this reading is the first check, with nothing spent
            sinceCheck = 0;
        }
        else if (mbBudget && ++sinceCheck >= kBudgetCheckInterval)
        {
            sinceCheck = 0;
            timeLeft = budget - watch.GetSeconds();
        }
        if (!restartChosen && timeLeft < 0.0f)
        {
            restartChosen = true;
            restart = index + 1 == count ? 0 : index + 1;
        }
        _refreshTimes(index);
        entry.mpProcess->Execute(entry, timeLeft);
        entry.mfSinceLastRun = 0.0f;
        maStamps[index].mdRan = mdTime;
        maStamps[index].muRanFrame = muFrame;
    }
    if (restartChosen)
        muStartIndex = restart;
}

void ProcessManager::Update(float dt, float budget)
{
    // With nothing queued, the clock is first read by the first due process:
    // an update with none reads it not at all.
    StopWatch watch(StopWatch::EClock::kFast);
    if (muAddCount != 0 || muRemoveCount != 0)
        watch.Start();
    mbUpdating = true;
    mbFullReported = false;
    _applyRemovals();
    _applyAdditions();
    ++muFrame;
    mdTime += dt;
    if (muStartIndex >= muCount)
        muStartIndex = 0;
    _runDue(budget, watch);
    mbUpdating = false;
}

} // namespace Qorv
