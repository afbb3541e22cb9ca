#include "engine/ai/ProcessManager.h"

#include "engine/ai/Process.h"
#include "engine/core/math/Random.h"
#include "platform/HostTime.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>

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

// A budget reading comes when the processes since the last one are expected
// to have spent this share of the budget.
constexpr float kCheckShare = 0.125f;
// Updates without a second reading before the next one reads halfway.
constexpr uint32_t kRefreshInterval = 1;
constexpr float kSecondsPerTick = 1.0f / static_cast<float>(Platform::kTicksPerSecond);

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
    mbCursorValid = false;
    muGroupCount = 0;
    uint32_t size = 0;
    // The schedule is sorted by frequency: each group is one run of it.
    for (uint32_t i = 0; i < muCount; ++i)
    {
        const uint32_t frequency = maSchedule[i].muFrequency;
        if (frequency == 0)
            continue;
        if (muGroupCount == 0 || maGroups[muGroupCount - 1].muFrequency != frequency)
            maGroups[muGroupCount++] = {frequency, size, size, 0, 0, 0, 0};
        // Insertion by phase, after equal phases, keeps each phase's entries in
        // schedule order.
        const uint32_t phase = maSchedule[i].muPhase;
        uint32_t at = size;
        while (at > maGroups[muGroupCount - 1].muBegin && maDuePhase[at - 1] > phase)
        {
            maDue[at] = maDue[at - 1];
            maDuePhase[at] = maDuePhase[at - 1];
            --at;
        }
        maDue[at] = static_cast<uint8_t>(i);
        maDuePhase[at] = phase;
        maGroups[muGroupCount - 1].muEnd = ++size;
    }
    uint32_t runs = 0;
    for (uint32_t g = 0; g < muGroupCount; ++g)
    {
        SGroup& group = maGroups[g];
        group.muRunBegin = runs;
        for (uint32_t k = group.muBegin; k < group.muEnd; ++k)
            if (k == group.muBegin || maDuePhase[k] != maDuePhase[k - 1])
            {
                maRunPhase[runs] = maDuePhase[k];
                maRunStart[runs++] = k;
            }
        group.muRunEnd = runs;
    }
}

void ProcessManager::_placeCursors()
{
    for (uint32_t g = 0; g < muGroupCount; ++g)
    {
        SGroup& group = maGroups[g];
        group.muPhase = static_cast<uint32_t>(muFrame % group.muFrequency);
        group.muRun = group.muRunBegin;
        while (group.muRun < group.muRunEnd && maRunPhase[group.muRun] < group.muPhase)
            ++group.muRun;
    }
}

uint32_t ProcessManager::_collectDue(uint8_t* due)
{
    // Updates count up by one, so the cursors step instead of dividing and searching.
    const bool step = mbCursorValid && muCursorFrame + 1 == muFrame;
    if (!step && !(mbCursorValid && muCursorFrame == muFrame))
        _placeCursors();
    mbCursorValid = true;
    muCursorFrame = muFrame;
    uint32_t count = 0;
    // Groups come in schedule order, so the due indices come out ascending.
    for (uint32_t g = 0; g < muGroupCount; ++g)
    {
        SGroup& group = maGroups[g];
        if (step)
        {
            if (++group.muPhase == group.muFrequency)
            {
                group.muPhase = 0;
                group.muRun = group.muRunBegin;
            }
            else if (group.muRun < group.muRunEnd && maRunPhase[group.muRun] < group.muPhase)
                ++group.muRun;
        }
        if (group.muRun == group.muRunEnd || maRunPhase[group.muRun] != group.muPhase)
            continue;
        const uint32_t begin = maRunStart[group.muRun];
        const uint32_t end = group.muRun + 1 < group.muRunEnd ? maRunStart[group.muRun + 1] : group.muEnd;
        std::memcpy(due + count, maDue + begin, end - begin);
        count += end - begin;
    }
    return count;
}

uint32_t ProcessManager::_checkStride(float budget, uint32_t dueCount) const
{
    // An update that refreshes the measure reads the clock halfway at the latest.
    const uint32_t cap = muUnmeasuredUpdates >= kRefreshInterval ? dueCount / 2 : dueCount;
    if (cap <= 1 || budget <= 0.0f || mfProcessCost <= 0.0f)
        return 1;
    const float stride = budget * kCheckShare / mfProcessCost;
    return stride >= static_cast<float>(cap) ? cap : std::max(1u, static_cast<uint32_t>(stride));
}

void ProcessManager::_runDue(float budget, SBudgetClock& clock)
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
    if (first != 0 && first != dueCount)
        std::rotate(due, due + first, due + dueCount);
    const uint32_t count = muCount;
    bool restartChosen = false;
    uint32_t restart = 0;
    uint64_t firstReading = 0;
    bool measured = false;
    float timeLeft = budget;
    const double time = mdTime;
    for (uint32_t k = 0; k < dueCount;)
    {
        // The time left changes only here, so the start moves only here.
        uint32_t end = dueCount;
        if (mbBudget)
        {
            const uint64_t now = Platform::GetFastTicks();
            if (!clock.mbStarted)
            {
                clock.muStart = now; // this reading is the first check, with nothing spent
                clock.mbStarted = true;
            }
            if (k == 0)
                firstReading = now;
            else
            {
                // Less than a tick counts as one, so that the estimate stays an upper bound.
                mfProcessCost = static_cast<float>(std::max<uint64_t>(now - firstReading, 1)) * kSecondsPerTick /
                                static_cast<float>(k);
                measured = true;
            }
            timeLeft = budget - static_cast<float>(now - clock.muStart) * kSecondsPerTick;
            end = std::min(dueCount, k + _checkStride(budget, dueCount));
        }
        if (!restartChosen && timeLeft < 0.0f)
        {
            restartChosen = true;
            restart = due[k] + 1u == count ? 0 : due[k] + 1u;
        }
        for (; k < end; ++k)
        {
            const uint32_t index = due[k];
            ProcessParameters& entry = maSchedule[index];
            Process* process = entry.mpProcess;
            if (entry.muFrequency == 0)
            {
                k = dueCount; // purged by a process of this update
                break;
            }
            entry.mfSinceScheduled = static_cast<float>(time - maStamps[index].mdScheduled);
            entry.mfSinceLastRun = static_cast<float>(time - maStamps[index].mdRan);
            process->Execute(entry, timeLeft);
            entry.mfSinceLastRun = 0.0f;
            maStamps[index].mdRan = time;
            maStamps[index].muRanFrame = muFrame;
        }
    }
    if (measured)
        muUnmeasuredUpdates = 0;
    else if (mbBudget && muUnmeasuredUpdates < kRefreshInterval)
        ++muUnmeasuredUpdates;
    if (restartChosen)
        muStartIndex = restart;
}

void ProcessManager::Update(float dt, float budget)
{
    // With nothing queued, the clock is first read by the first due process:
    // an update with none reads it not at all.
    SBudgetClock clock;
    if (mbBudget && (muAddCount != 0 || muRemoveCount != 0))
    {
        clock.muStart = Platform::GetFastTicks();
        clock.mbStarted = true;
    }
    mbUpdating = true;
    mbFullReported = false;
    _applyRemovals();
    _applyAdditions();
    ++muFrame;
    mdTime += dt;
    if (muStartIndex >= muCount)
        muStartIndex = 0;
    _runDue(budget, clock);
    mbUpdating = false;
}

} // namespace Qorv
