#include "engine/ai/ProcessManager.h"
#include "engine/ai/Process.h"
#include "engine/ai/ProcessParameters.h"
#include "engine/core/math/Random.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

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

    std::vector<uint32_t> ranFrames;
    std::vector<float> timesLeft;
    std::vector<float> sinceLastRun;
    int starts = 0;
    int stops = 0;
    uint32_t muFrame = 0;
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

TEST(ProcessManager, ProcessRunsEveryFrequencyFramesFromItsRandomPhase)
{
    QorvTest::ManualClock clock;
    Qorv::gDefaultRandom.SetSeed(1234);
    Qorv::Random expected(1234);
    const uint32_t frequencies[] = {1, 2, 3, 5, 0};
    for (uint32_t frequency : frequencies)
    {
        ProcessManager manager;
        Recorder p(frequency);
        int data = 0;
        ASSERT_TRUE(manager.AddProcess(&p, &data));
        runFrames(manager, {&p}, 16);
        ASSERT_EQ(1u, manager.GetCount());
        const uint32_t phase = manager.GetEntry(0).muPhase;
        EXPECT_EQ(frequency ? expected.urand(frequency) : 0u, phase) << "frequency " << frequency;
        std::vector<uint32_t> due;
        for (uint32_t frame = 1; frame <= 16 && frequency; ++frame)
            if ((frame - phase) % frequency == 0)
                due.push_back(frame);
        EXPECT_EQ(due, p.ranFrames) << "frequency " << frequency << " phase " << phase;
        EXPECT_EQ(1, p.starts);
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
    manager.Update(0.0f, 1.0f);
    EXPECT_EQ((std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), log); // newcomers go before equal frequencies
    for (Recorder& p : processes)
        p.mpClock = &clock;
    // Each process costs 1 ms of a 4.5 ms budget. The clock is read by the
    // first, fifth and ninth to run: the ninth finds the budget gone.
    log.clear();
    manager.Update(0.0f, 0.0045f);
    EXPECT_EQ((std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), log);
    const float expectedLeft[10] = {-0.0035f, -0.0035f, 0.0005f, 0.0005f, 0.0005f,
                                    0.0005f,  0.0045f,  0.0045f, 0.0045f, 0.0045f};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(expectedLeft[i], processes[i].timesLeft.back(), 1e-5f) << "process " << i;
    log.clear();
    manager.Update(0.0f, 0.0045f);
    EXPECT_EQ((std::vector<int>{0, 9, 8, 7, 6, 5, 4, 3, 2, 1}), log) << "every due process still runs";
    log.clear();
    manager.Update(0.0f, 0.0045f);
    EXPECT_EQ((std::vector<int>{1, 0, 9, 8, 7, 6, 5, 4, 3, 2}), log);

    // Without the budget flag each process is told the whole budget.
    manager.SetBudgetFlag(false);
    manager.Update(0.0f, 0.0045f);
    for (Recorder& p : processes)
        EXPECT_FLOAT_EQ(0.0045f, p.timesLeft.back());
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
    Recorder p(2);
    manager.AddProcess(&p, nullptr);
    runFrames(manager, {&p}, 6);
    ASSERT_EQ(3u, p.sinceLastRun.size());
    // Later runs see two frames of dt since the last run.
    EXPECT_NEAR(0.2f, p.sinceLastRun[1], 1e-6f);
    EXPECT_NEAR(0.6f, manager.GetEntry(0).mfSinceScheduled, 1e-5f);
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
