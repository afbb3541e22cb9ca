#include "engine/ai/ProcessManager.h"
#include "engine/ai/Process.h"
#include "engine/ai/ProcessParameters.h"
#include "engine/core/math/Random.h"
#include "platform/HostTime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Qorv::Process;
using Qorv::ProcessManager;
using Qorv::ProcessParameters;

namespace {

// Records each run; optionally costs time on the manual clock.
class Recorder : public Process
{
public:
    Recorder(uint32_t frequency, std::vector<int>* log = nullptr, int id = 0, double cost = 0.0)
        : Process(250, frequency), mpLog(log), miId(id), mfCost(cost)
    {}
    uint32_t Execute(ProcessParameters& entry, float timeLeft) override
    {
        ranFrames.push_back(muFrame);
        timesLeft.push_back(timeLeft);
        sinceLastRun.push_back(entry.mfSinceLastRun);
        if (mpLog)
            mpLog->push_back(miId);
        if (mpClock)
            mpClock->Advance(mfCost);
        return 1;
    }
    void Start(ProcessParameters&) override
    {
        ++starts;
        if (mpClock)
            mpClock->Advance(mfCost);
    }
    void Stop(ProcessParameters&) override { ++stops; }

    std::vector<uint64_t> ranFrames;
    std::vector<float> timesLeft;
    std::vector<float> sinceLastRun;
    int starts = 0;
    int stops = 0;
    uint64_t muFrame = 0;
    QorvTest::ManualClock* mpClock = nullptr;

private:
    std::vector<int>* mpLog;
    int miId;
    double mfCost;
};

void runFrames(ProcessManager& manager, std::vector<Recorder*> processes, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        for (Recorder* p : processes)
            p->muFrame = manager.GetFrame() + 1;
        manager.Update(0.1f, 1.0f);
    }
}

} // namespace

// Updates count from 1; a process runs in the updates whose count leaves its
// phase as the remainder, so exactly once in every `frequency` updates from the
// first, whatever its phase.
TEST(ProcessManager, ProcessRunsOnceInEveryFrequencyUpdatesFromTheFirst)
{
    QorvTest::ManualClock clock;
    Qorv::gDefaultRandom.SetSeed(1234);
    Qorv::Random expected(1234);
    const uint32_t frequencies[] = {0, 1, 2, 3, 5, 7};
    ProcessManager manager;
    std::vector<std::unique_ptr<Recorder>> processes;
    for (uint32_t frequency : frequencies)
        for (uint32_t i = 0; i < 6 * frequency + 1; ++i)
        {
            processes.push_back(std::make_unique<Recorder>(frequency));
            ASSERT_TRUE(manager.AddProcess(processes.back().get(), nullptr));
        }
    std::vector<Recorder*> all;
    for (auto& p : processes)
        all.push_back(p.get());
    runFrames(manager, all, 30);
    ASSERT_EQ(processes.size(), manager.GetCount());
    std::vector<std::vector<bool>> phasesSeen(8, std::vector<bool>(8, false));
    for (uint32_t index = 0; index < manager.GetCount(); ++index)
    {
        const ProcessParameters& entry = manager.GetEntry(index);
        const Recorder& p = *static_cast<const Recorder*>(entry.mpProcess);
        const uint32_t frequency = entry.muFrequency;
        std::vector<uint64_t> due;
        for (uint64_t frame = 1; frame <= 30 && frequency; ++frame)
            if (frame % frequency == entry.muPhase)
                due.push_back(frame);
        EXPECT_EQ(due, p.ranFrames) << "frequency " << frequency << " phase " << entry.muPhase;
        EXPECT_EQ(1, p.starts);
        if (frequency)
            phasesSeen[frequency][entry.muPhase] = true;
    }
    for (uint32_t frequency : frequencies)
        for (uint32_t phase = 0; phase < frequency; ++phase)
            ASSERT_TRUE(phasesSeen[frequency][phase])
                << "the seed leaves phase " << phase << " of " << frequency << " untried";
    // The phases are drawn in the order of the additions.
    std::vector<uint32_t> drawn;
    for (uint32_t frequency : frequencies)
        for (uint32_t i = 0; i < 6 * frequency + 1; ++i)
            drawn.push_back(frequency ? expected.urand(frequency) : 0u);
    uint32_t at = 0;
    for (uint32_t frequency : frequencies)
        for (uint32_t i = 0; i < 6 * frequency + 1; ++i, ++at)
        {
            const Recorder* p = processes[at].get();
            for (uint32_t index = 0; index < manager.GetCount(); ++index)
            {
                if (manager.GetEntry(index).mpProcess == p)
                {
                    EXPECT_EQ(drawn[at], manager.GetEntry(index).muPhase) << "addition " << at;
                }
            }
        }
}

// Against the plain reading of the schedule: visit every entry once from the
// rotating start and run the due ones. A budget below zero makes the first due
// entry move the start to the entry after it, through entries of mixed
// frequencies, additions and removals.
TEST(ProcessManager, DueEntriesRunInTheOrderOfAFullVisitFromTheRotatingStart)
{
    QorvTest::ManualClock clock;
    Qorv::gDefaultRandom.SetSeed(77);
    ProcessManager manager;
    std::vector<int> log;
    std::vector<std::unique_ptr<Recorder>> processes;
    const uint32_t frequencies[] = {3, 1, 0, 2, 3, 5, 3, 2, 1, 3, 0, 4};
    auto add = [&](uint32_t frequency) {
        processes.push_back(std::make_unique<Recorder>(frequency, &log, static_cast<int>(processes.size())));
        manager.AddProcess(processes.back().get(), nullptr);
    };
    for (uint32_t frequency : frequencies)
        add(frequency);
    manager.Update(0.0f, 1.0f);
    auto idOf = [&](const Process* process) {
        for (size_t id = 0; id < processes.size(); ++id)
            if (processes[id].get() == process)
                return static_cast<int>(id);
        return -1;
    };
    for (int update = 0; update < 24; ++update)
    {
        if (update == 8)
            add(3);
        if (update == 14)
            manager.RemoveProcess(processes[4].get(), nullptr);
        uint32_t start = manager.GetStartIndex();
        log.clear();
        manager.Update(0.0f, -1.0f);
        const uint64_t frame = manager.GetFrame();
        const uint32_t count = manager.GetCount();
        if (start >= count)
            start = 0;
        std::vector<int> expected;
        uint32_t firstDue = count;
        for (uint32_t k = 0; k < count; ++k)
        {
            const uint32_t i = (start + k) % count;
            const ProcessParameters& entry = manager.GetEntry(i);
            if (!entry.muFrequency || frame % entry.muFrequency != entry.muPhase)
                continue;
            if (firstDue == count)
                firstDue = i;
            expected.push_back(idOf(entry.mpProcess));
        }
        EXPECT_EQ(expected, log) << "update " << update;
        if (firstDue != count)
        {
            EXPECT_EQ((firstDue + 1) % count, manager.GetStartIndex()) << "update " << update;
        }
    }
}

TEST(ProcessManager, ScheduleIsOrderedByFrequencyWithNewcomersBeforeEqualOnes)
{
    ProcessManager manager;
    Recorder a(4), b(2), c(4), d(0);
    manager.AddProcess(&a, nullptr);
    manager.AddProcess(&b, nullptr);
    manager.Update(0.0f, 1.0f);
    manager.AddProcess(&c, nullptr);
    manager.AddProcess(&d, nullptr);
    manager.Update(0.0f, 1.0f);
    const Process* order[] = {&d, &b, &c, &a};
    ASSERT_EQ(4u, manager.GetCount());
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(order[i], manager.GetEntry(i).mpProcess) << "entry " << i;
}

TEST(ProcessManager, ExhaustedBudgetMovesTheStartToTheProcessAfterTheOneThatFoundIt)
{
    QorvTest::ManualClock clock;
    ProcessManager manager;
    std::vector<int> log;
    std::vector<Recorder> processes;
    processes.reserve(10);
    for (int i = 0; i < 10; ++i)
        processes.emplace_back(1, &log, i, 0.001);
    for (Recorder& p : processes)
        manager.AddProcess(&p, nullptr);
    manager.Update(0.0f, 1.0f); // the processes cost nothing yet: the measure says cheap
    EXPECT_EQ((std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), log); // newcomers go before equal frequencies
    for (Recorder& p : processes)
        p.mpClock = &clock;
    auto lastLeft = [&] {
        std::vector<float> left;
        for (Recorder& p : processes)
            left.push_back(p.timesLeft.back());
        return left;
    };
    auto expectLeft = [&](const std::vector<float>& expected, const char* update) {
        const std::vector<float> left = lastLeft();
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR(expected[i], left[i], 1e-5f) << update << ", process " << i;
    };

    // Each process now costs 1 ms of a 4.5 ms budget. Taken for cheap, they
    // are read once, at the first: the overrun goes unnoticed this once.
    log.clear();
    manager.Update(0.0f, 0.0045f);
    EXPECT_EQ((std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), log);
    EXPECT_EQ(0u, manager.GetStartIndex());
    expectLeft(std::vector<float>(10, 0.0045f), "unmeasured");

    // The next update reads halfway: 5 ms are gone at the sixth (process 4),
    // the next update starts after it, and from there on every process reads.
    log.clear();
    manager.Update(0.0f, 0.0045f);
    EXPECT_EQ((std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), log) << "every due process still runs";
    expectLeft({-0.0045f, -0.0035f, -0.0025f, -0.0015f, -0.0005f, 0.0045f, 0.0045f, 0.0045f, 0.0045f, 0.0045f},
               "halfway");

    // Known dear, every process reads: the sixth to run (process 8) finds 0.5 ms
    // over, and the start moves after it.
    log.clear();
    manager.Update(0.0f, 0.0045f);
    EXPECT_EQ((std::vector<int>{3, 2, 1, 0, 9, 8, 7, 6, 5, 4}), log);
    expectLeft({0.0015f, 0.0025f, 0.0035f, 0.0045f, -0.0045f, -0.0035f, -0.0025f, -0.0015f, -0.0005f, 0.0005f},
               "dear");
    log.clear();
    manager.Update(0.0f, 0.0045f);
    EXPECT_EQ((std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0, 9, 8}), log);

    // Without the budget flag each process is told the whole budget.
    manager.SetBudgetFlag(false);
    manager.Update(0.0f, 0.0045f);
    for (Recorder& p : processes)
        EXPECT_FLOAT_EQ(0.0045f, p.timesLeft.back());
}

namespace {

uint64_t guClockReads = 0;

uint64_t countedTicks()
{
    ++guClockReads;
    return Qorv::Platform::kTicksPerSecond;
}

} // namespace

// Processes far cheaper than the budget read the clock once per update, and
// halfway in every other one, which keeps the measure of their cost fresh.
TEST(ProcessManager, CheapProcessesReadTheClockOnceAndHalfwayEveryOtherUpdate)
{
    ProcessManager manager;
    std::vector<Recorder> processes;
    processes.reserve(60);
    for (int i = 0; i < 60; ++i)
        processes.emplace_back(1);
    for (Recorder& p : processes)
        manager.AddProcess(&p, nullptr);
    Qorv::Platform::SetTickSource(countedTicks);
    manager.Update(0.0f, 0.001f); // unmeasured: the first two read, then the measure
    std::vector<uint64_t> reads;
    for (int update = 0; update < 4; ++update)
    {
        guClockReads = 0;
        manager.Update(0.0f, 0.001f);
        reads.push_back(guClockReads);
    }
    Qorv::Platform::SetTickSource(nullptr);
    EXPECT_EQ((std::vector<uint64_t>{1, 2, 1, 2}), reads);
    for (const Recorder& p : processes)
        EXPECT_EQ(5u, p.timesLeft.size());
}

TEST(ProcessManager, ZeroBudgetMakesTheFirstDueProcessFindItGone)
{
    // Starting the new processes costs time, so the first to run sees less than nothing.
    QorvTest::ManualClock clock;
    ProcessManager manager;
    std::vector<int> log;
    Recorder a(1, &log, 0, 1e-6), b(1, &log, 1, 1e-6);
    a.mpClock = b.mpClock = &clock;
    manager.AddProcess(&a, nullptr);
    manager.AddProcess(&b, nullptr);
    manager.Update(0.0f, 0.0f);
    EXPECT_LT(b.timesLeft[0], 0.0f);
    EXPECT_EQ(1u, manager.GetStartIndex());
    manager.Update(0.0f, 0.0f);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1}), log);
}

TEST(ProcessManager, TimesAccumulateDtAndResetOnRun)
{
    ProcessManager manager;
    Recorder p(2), idle(0);
    manager.AddProcess(&p, nullptr);
    manager.AddProcess(&idle, nullptr);
    runFrames(manager, {&p}, 6);
    ASSERT_EQ(3u, p.sinceLastRun.size());
    // Later runs see two frames of dt since the last run.
    EXPECT_NEAR(0.2f, p.sinceLastRun[1], 1e-6f);
    ASSERT_EQ(&p, manager.GetEntry(1).mpProcess);
    EXPECT_NEAR(0.6f, manager.GetEntry(1).mfSinceScheduled, 1e-5f);
    EXPECT_NEAR(p.ranFrames.back() == 6 ? 0.0f : 0.1f, manager.GetEntry(1).mfSinceLastRun, 1e-6f);
    // An entry that never runs still ages.
    EXPECT_NEAR(0.6f, manager.GetEntry(0).mfSinceScheduled, 1e-5f);
    EXPECT_NEAR(0.6f, manager.GetEntry(0).mfSinceLastRun, 1e-5f);
    // The update of the last run, counted as GetFrame counts; 0 for never.
    EXPECT_EQ(p.ranFrames.back(), manager.GetLastRunFrame(1));
    EXPECT_EQ(0u, manager.GetLastRunFrame(0));
    EXPECT_EQ(0u, manager.GetLastRunFrame(2)) << "past the schedule";
}

TEST(ProcessManager, AddThenRemoveBeforeAnUpdateLeavesTheScheduleAndCallsNoStop)
{
    ProcessManager manager;
    Recorder p(1), q(1);
    int data = 0;
    manager.AddProcess(&q, &data);
    manager.Update(0.0f, 1.0f);
    ASSERT_TRUE(manager.AddProcess(&p, &data));
    ASSERT_TRUE(manager.RemoveProcess(&p, &data));
    manager.Update(0.0f, 1.0f);
    EXPECT_EQ(1u, manager.GetCount());
    EXPECT_EQ(0, p.stops);
    EXPECT_EQ(0, p.starts);

    // Removing a scheduled pair stops it at once and unschedules it next update.
    ASSERT_TRUE(manager.RemoveProcess(&q, &data));
    EXPECT_EQ(1, q.stops);
    EXPECT_FALSE(manager.IsScheduled(&q, &data));
    manager.Update(0.0f, 1.0f);
    EXPECT_EQ(0u, manager.GetCount());

    // A pair that is nowhere still gets its Stop, and the removal finds nothing.
    int other = 0;
    EXPECT_TRUE(manager.RemoveProcess(&q, &other));
    EXPECT_EQ(2, q.stops);
    manager.Update(0.0f, 1.0f);
    EXPECT_EQ(0u, manager.GetCount());
}

TEST(ProcessManager, SameProcessWithDifferentDataIsTwoEntries)
{
    ProcessManager manager;
    Recorder p(1);
    int a = 0, b = 0;
    manager.AddProcess(&p, &a);
    manager.AddProcess(&p, &b);
    manager.Update(0.0f, 1.0f);
    manager.RemoveProcess(&p, &b);
    manager.Update(0.0f, 1.0f);
    ASSERT_EQ(1u, manager.GetCount());
    EXPECT_EQ(&a, manager.GetEntry(0).mpData);
}

// No addition is lost on the way: one the schedule would have no room for is
// refused at once, with one warning per update naming the counts, and every
// one accepted is taken in at the next update.
TEST(ProcessManager, AdditionsBeyondTheSchedulesRoomAreRefusedAtOnceWithOneWarningPerUpdate)
{
    QorvTest::LogCapture log;
    ProcessManager manager;
    std::vector<int> data(300);
    Recorder p(0);
    for (uint32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(manager.AddProcess(&p, &data[i]));
    manager.Update(0.0f, 1.0f);
    for (uint32_t i = 10; i < ProcessManager::kCapacity; ++i)
        ASSERT_TRUE(manager.AddProcess(&p, &data[i])) << i;
    EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());
    EXPECT_FALSE(manager.AddProcess(&p, &data[256]));
    EXPECT_FALSE(manager.AddProcess(&p, &data[257]));
    const std::vector<std::string> expected = {
        "ProcessManager: schedule full: 10 of 256 entries scheduled, 246 additions and 0 removals queued; "
        "addition refused"};
    EXPECT_EQ(expected, log.Texts(Qorv::Log::kWarning));
    manager.Update(0.0f, 1.0f);
    EXPECT_EQ(256u, manager.GetCount());
    EXPECT_EQ(256, p.starts) << "every accepted addition was taken in";
    EXPECT_FALSE(manager.AddProcess(&p, &data[256]));
    EXPECT_EQ(2u, log.Texts(Qorv::Log::kWarning).size()) << "one warning per update";

    // A queued removal of a scheduled pair makes room; one of a pair that is
    // nowhere does not.
    int nowhere = 0;
    manager.RemoveProcess(&p, &nowhere);
    EXPECT_FALSE(manager.AddProcess(&p, &data[256]));
    manager.RemoveProcess(&p, &data[0]);
    manager.RemoveProcess(&p, &data[0]); // twice frees one entry only
    EXPECT_TRUE(manager.AddProcess(&p, &data[256]));
    EXPECT_FALSE(manager.AddProcess(&p, &data[257]));
    manager.Update(0.0f, 1.0f);
    EXPECT_EQ(256u, manager.GetCount());
    EXPECT_TRUE(manager.IsScheduled(&p, &data[256]));
    EXPECT_FALSE(manager.IsScheduled(&p, &data[0]));
}

namespace {

// Schedules followers when it starts, while the rest of its update's
// additions are still waiting to be taken in.
class Crowder : public Process
{
public:
    Crowder(ProcessManager& manager, Process& follower) : Process(250, 1), mManager(manager), mFollower(follower) {}
    void Start(ProcessParameters&) override
    {
        for (int& slot : maData)
            accepted += mManager.AddProcess(&mFollower, &slot) ? 1 : 0;
    }
    ProcessManager& mManager;
    Process& mFollower;
    int maData[ProcessManager::kCapacity] = {};
    int accepted = 0;
};

} // namespace

TEST(ProcessManager, AdditionsMadeWhileStartingCountTheOnesNotYetTakenIn)
{
    QorvTest::LogCapture log;
    ProcessManager manager;
    Recorder follower(0), other(0);
    Crowder crowder(manager, follower);
    std::vector<int> data(100);
    manager.AddProcess(&crowder, nullptr); // taken in first, before the 100 behind it
    for (int& slot : data)
        manager.AddProcess(&other, &slot);
    manager.Update(0.0f, 1.0f);
    EXPECT_EQ(155, crowder.accepted);
    manager.Update(0.0f, 1.0f);
    EXPECT_EQ(256u, manager.GetCount());
    EXPECT_EQ(100, other.starts);
    EXPECT_EQ(155, follower.starts);
}

TEST(ProcessManager, FullRemovalQueueOutsideAnUpdateRemovesAtOnce)
{
    ProcessManager manager;
    std::vector<int> data(300);
    Recorder p(0);
    manager.AddProcess(&p, &data[0]);
    manager.Update(0.0f, 1.0f);
    for (uint32_t i = 1; i <= ProcessManager::kCapacity; ++i)
        ASSERT_TRUE(manager.RemoveProcess(&p, &data[i]));
    ASSERT_TRUE(manager.RemoveProcess(&p, &data[0]));
    EXPECT_EQ(0u, manager.GetCount()) << "nothing may keep pointing at a process about to be deleted";
    EXPECT_EQ(257, p.stops);
}

namespace {

// Fills the removal queue of its manager while the manager updates.
class QueueFiller : public Process
{
public:
    QueueFiller(ProcessManager& manager) : Process(250, 1), mManager(manager) {}
    uint32_t Execute(ProcessParameters&, float) override
    {
        for (uint32_t i = 0; i < ProcessManager::kCapacity; ++i)
            mManager.RemoveProcess(this, &maData[i]);
        refused = !mManager.RemoveProcess(this, &maData[ProcessManager::kCapacity]);
        return 1;
    }
    ProcessManager& mManager;
    int maData[ProcessManager::kCapacity + 1] = {};
    bool refused = false;
};

} // namespace

TEST(ProcessManager, FullRemovalQueueDuringAnUpdateRefuses)
{
    ProcessManager manager;
    QueueFiller filler(manager);
    manager.AddProcess(&filler, nullptr);
    manager.Update(0.0f, 1.0f);
    EXPECT_TRUE(filler.refused);
    manager.PurgeAll();
    EXPECT_EQ(0u, manager.GetCount());
    manager.Update(0.0f, 1.0f);
    EXPECT_EQ(0u, manager.GetCount()) << "purging drops the queues too";
}

namespace {

// Schedules a follower when it starts.
class Spawner : public Process
{
public:
    Spawner(ProcessManager& manager, Process& follower) : Process(250, 1), mManager(manager), mFollower(follower) {}
    void Start(ProcessParameters&) override { mManager.AddProcess(&mFollower, nullptr); }
    ProcessManager& mManager;
    Process& mFollower;
};

} // namespace

TEST(ProcessManager, AdditionQueuedWhileStartingWaitsForTheNextUpdate)
{
    ProcessManager manager;
    Recorder follower(1);
    Spawner spawner(manager, follower);
    manager.AddProcess(&spawner, nullptr);
    manager.Update(0.0f, 1.0f);
    EXPECT_EQ(1u, manager.GetCount());
    EXPECT_EQ(0, follower.starts);
    manager.Update(0.0f, 1.0f);
    EXPECT_EQ(2u, manager.GetCount());
    EXPECT_EQ(1, follower.starts);
}
