#pragma once
// Time-sliced scheduler. Processes run once every `frequency` frames of the
// manager; a random phase spreads processes of the same frequency over
// different frames. The schedule is kept in ascending frequency order.
// Additions and removals are queued and applied at the start of the next
// update, so processes may add and remove processes while they execute.
//
// The schedule holds 256 entries. An addition is refused at once, with one
// warning per update, when the schedule would have no room for it once the
// queued removals and additions are applied; so an accepted addition is never
// lost later, and the caller learns of the refusal.
//
// A process of frequency f runs in the updates whose count (1 for the first)
// leaves its phase as the remainder by f: exactly once in every f consecutive
// updates. Entries are indexed by frequency and phase whenever the schedule
// changes, so an update visits only the due ones; the entries' times are
// brought up to date when they run or are read.
//
// Every due process runs in every update, even over budget: the budget only
// decides which process runs first next time (the one after the process that
// found the budget exhausted), and each process is told the time left. The
// clock is read by the first due process and then every n due processes, n
// being as many as spend an eighth of the budget at the cost per process
// measured so far, kept from update to update: at every process while
// processes are dear, once per update while they are cheap. An update that
// follows one without a second reading reads again halfway at the latest, so
// that the measure follows processes that grow dear. Processes between
// readings are told the time left at the last one.
// Main thread only.
#include "engine/ai/ProcessParameters.h"

#include <cstdint>

namespace Qorv {

class Process;

class ProcessManager
{
public:
    static constexpr uint32_t kCapacity = 256;

    ProcessManager();
    ProcessManager(const ProcessManager&) = delete;
    ProcessManager& operator=(const ProcessManager&) = delete;

    // Queues the pair for the next update; false when the schedule has no
    // room left for it.
    bool AddProcess(Process* process, void* data);
    // Drops a still-queued addition (no Stop), else queues the removal and
    // calls Stop at once. When the removal queue is full outside an update the
    // pair is removed from the schedule at once, so that nothing is left
    // pointing at a process its owner is about to delete. False only when the
    // queue is full during an update.
    bool RemoveProcess(Process* process, void* data);
    void Update(float dt, float budget);
    // Empties the schedule and both queues without calling Stop.
    void PurgeAll();

    uint32_t GetCount() const { return muCount; }
    // The entry with its times as of the last update.
    const ProcessParameters& GetEntry(uint32_t index) const;
    uint64_t GetFrame() const { return muFrame; }
    // The update (as GetFrame counts them) in which the entry last ran; 0 when
    // it has not run since it was scheduled.
    uint64_t GetLastRunFrame(uint32_t index) const;
    uint32_t GetStartIndex() const { return muStartIndex; }
    void SetBudgetFlag(bool enabled) { mbBudget = enabled; }
    // True when the pair is scheduled and no removal of it is queued.
    bool IsScheduled(const Process* process, const void* data) const;
    uint32_t GetQueuedAdditionCount() const { return muAddCount; }
    // Entries the schedule will hold once the queues are applied.
    uint32_t GetCommittedCount() const { return muCount - muFreeing + muAddCount + muIntake; }

private:
    struct SPending
    {
        Process* mpProcess;
        void* mpData;
    };

    // Manager time (the sum of the updates' dt) at which an entry was
    // scheduled and last ran.
    struct SStamps
    {
        double mdScheduled;
        double mdRan;
        uint64_t muRanFrame;
    };
    // The entries of one frequency in maDue's order, which sorts them by phase,
    // and their runs of equal phase. The cursor follows the update count: the
    // phase it leaves and the first run of that phase or a later one.
    struct SGroup
    {
        uint32_t muFrequency;
        uint32_t muBegin;
        uint32_t muEnd;
        uint32_t muRunBegin;
        uint32_t muRunEnd;
        uint32_t muPhase;
        uint32_t muRun;
    };

    // The budget clock of one update: started by the first reading.
    struct SBudgetClock
    {
        uint64_t muStart = 0;
        bool mbStarted = false;
    };

    bool _isQueuedForRemoval(const Process* process, const void* data) const;
    void _applyRemovals();
    void _applyAdditions();
    void _insert(Process* process, void* data);
    bool _removeScheduled(const Process* process, const void* data);
    void _refreshTimes(uint32_t index) const;
    void _buildDueIndex();
    void _placeCursors();
    uint32_t _collectDue(uint8_t* due);
    uint32_t _checkStride(float budget, uint32_t dueCount) const;
    void _runDue(float budget, SBudgetClock& clock);

    mutable ProcessParameters maSchedule[kCapacity]; // times refreshed on reading
    SStamps maStamps[kCapacity];
    uint32_t muCount = 0;
    uint64_t muFrame = 0;
    double mdTime = 0.0;
    uint8_t maDue[kCapacity];       // schedule indices of the entries that ever run
    uint32_t maDuePhase[kCapacity]; // their phases
    uint32_t maRunPhase[kCapacity]; // runs of one phase in maDue: the phase and where it starts
    uint32_t maRunStart[kCapacity];
    SGroup maGroups[kCapacity];
    uint32_t muGroupCount = 0;
    uint64_t muCursorFrame = 0; // the update the groups' cursors stand at
    bool mbCursorValid = false;
    bool mbDueIndexStale = false;
    SPending maAdd[kCapacity];
    uint32_t muAddCount = 0;
    SPending maRemove[kCapacity];
    uint32_t muRemoveCount = 0;
    uint32_t muFreeing = 0; // queued removals of scheduled entries
    uint32_t muIntake = 0;  // additions of this update not inserted yet
    uint32_t muStartIndex = 0;
    float mfProcessCost = 0.0f;       // seconds per due process at the last reading; 0 before any
    uint32_t muUnmeasuredUpdates = 0; // updates since the last reading that measured it
    bool mbBudget = true;
    bool mbUpdating = false;
    bool mbFullReported = false; // the warning of a full schedule, once per update
};

} // namespace Qorv
