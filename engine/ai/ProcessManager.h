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
// Every due process runs in every update, even over budget: the budget only
// decides which process runs first next time (the one after the process that
// found the budget exhausted), and each process is told the time left. The
// clock is read on every fourth due process (the first included); those in
// between are told the time left at the last reading.
// Main thread only.
#include "engine/ai/ProcessParameters.h"

#include <cstdint>

namespace Qorv {

class Process;
class StopWatch;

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
    const ProcessParameters& GetEntry(uint32_t index) const { return maSchedule[index]; }
    uint32_t GetFrame() const { return muFrame; }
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

    bool _isQueuedForRemoval(const Process* process, const void* data) const;
    void _applyRemovals();
    void _applyAdditions();
    void _insert(Process* process, void* data);
    bool _removeScheduled(const Process* process, const void* data);
    void _runDue(float dt, float budget, const StopWatch& watch);

    ProcessParameters maSchedule[kCapacity];
    uint32_t muCount = 0;
    uint32_t muFrame = 0;
    SPending maAdd[kCapacity];
    uint32_t muAddCount = 0;
    SPending maRemove[kCapacity];
    uint32_t muRemoveCount = 0;
    uint32_t muFreeing = 0; // queued removals of scheduled entries
    uint32_t muIntake = 0;  // additions of this update not inserted yet
    uint32_t muStartIndex = 0;
    bool mbBudget = true;
    bool mbUpdating = false;
    bool mbFullReported = false; // the warning of a full schedule, once per update
};

} // namespace Qorv
