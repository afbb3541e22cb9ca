/*
 * Checks the engine's threads, mutexes, semaphores and events, with real threads where one has to
 * block or wake another. Results cross between threads in atomics, and the order is forced by
 * semaphores and WaitForCompletion, not by delays. Tests on SleepRecorder install a platform sleep
 * hook that notes each requested time in gSleeps and can set an event in the middle of a wait.
 */
#include "engine/core/system/Thread.h"
#include "engine/core/system/KernelEvent.h"
#include "engine/core/system/Mutex.h"
#include "engine/core/system/Semaphore.h"
#include "platform/HostThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using Qorv::KernelEvent;
using Qorv::Mutex;
using Qorv::Semaphore;
using Qorv::Thread;

namespace {

int SetFlag(void* flag)
{
    static_cast<std::atomic<bool>*>(flag)->store(true);
    return 0;
}

// Both results start as the opposite of what the thread should finally store, so a thread that
// stores nothing fails the test. The mutex and semaphore belong to the test and must outlive the
// thread.
struct LockProbe
{
    Mutex* mutex;
    Semaphore* aboutToLock;
    std::atomic<bool> lockResult{false};
    std::atomic<bool> tryResult{true};
};

// Stores the outcome of Lock(0) before it signals, so the test may read tryResult once its Wait
// returns. Lock(5) then has to block until the test unlocks.
int BlockOnMutex(void* data)
{
    auto* probe = static_cast<LockProbe*>(data);
    probe->tryResult = probe->mutex->Lock(0);
    probe->aboutToLock->Signal();
    probe->lockResult = probe->mutex->Lock(5);
    probe->mutex->Unlock();
    return 0;
}

std::vector<unsigned int> gSleeps;
// While this is set, the sleep hook sets the event during the sleep; null makes the hook a plain
// recorder.
KernelEvent* gEventToSetWhileSleeping = nullptr;

void RecordSleep(unsigned int milliseconds)
{
    gSleeps.push_back(milliseconds);
    if (gEventToSetWhileSleeping)
        gEventToSetWhileSleeping->Set();
}

class SleepRecorder : public testing::Test
{
protected:
    void SetUp() override
    {
        gSleeps.clear();
        gEventToSetWhileSleeping = nullptr;
        Qorv::Platform::SetThreadSleepHook(RecordSleep);
    }
    // The hook is global to the platform layer and would otherwise go on recording in later tests.
    void TearDown() override { Qorv::Platform::SetThreadSleepHook(nullptr); }
};

} // namespace

TEST(Thread, DoesNotRunItsEntryUntilStarted)
{
    std::atomic<bool> ran{false};
    Thread* thread = Thread::Create(&Qorv::Memory::DefaultToken, SetFlag, &ran, 0x1000);
    ASSERT_NE(nullptr, thread);
    EXPECT_TRUE(thread->IsCreated());
    EXPECT_FALSE(thread->HasBegun());
    EXPECT_FALSE(ran);
    thread->Start();
    // Waiting comes before the check and the delete, as the thread writes to a local variable of
    // this test.
    thread->WaitForCompletion();
    EXPECT_TRUE(ran);
    delete thread;
}

TEST(Thread, DestroyedBeforeStartNeverRunsItsEntry)
{
    std::atomic<bool> ran{false};
    Thread* thread = Thread::Create(&Qorv::Memory::DefaultToken, SetFlag, &ran, 0x1000);
    ASSERT_NE(nullptr, thread);
    // The flag is read after the delete, so an entry let loose by the destructor would show.
    delete thread;
    EXPECT_FALSE(ran);
}

TEST(Thread, MapsTheFivePriorityStepsAndPassesOtherValuesThrough)
{
    struct Case
    {
        int step;
        int platform;
    };
    // The platform's numbers fall as the steps rise, from 31 for step 0 to 0 for step 4. Values
    // outside the five steps, 7 and -1, come back unchanged.
    const Case cases[] = {{0, 31}, {1, 24}, {2, 16}, {3, 8}, {4, 0}, {7, 7}, {-1, -1}};
    std::atomic<bool> ran{false};
    Thread thread(SetFlag, &ran, 0x1000);
    EXPECT_EQ(16, thread.GetPlatformPriority());
    for (const Case& c : cases)
    {
        thread.SetPriority(static_cast<Thread::EPriority>(c.step));
        EXPECT_EQ(c.platform, thread.GetPlatformPriority()) << "step " << c.step;
    }
    thread.Start();
    // The thread may already have finished here; the new priority must be reported all the same.
    thread.SetPriority(Thread::kPriorityHigh);
    EXPECT_EQ(8, thread.GetPlatformPriority());
    thread.WaitForCompletion();
}

TEST_F(SleepRecorder, ThreadSleepsMillisecondsOrOnItsQueueUntilWoken)
{
    std::atomic<bool> ran{false};
    Thread thread(SetFlag, &ran, 0x1000);
    thread.Sleep(Thread::kSleepMilliseconds, 20);
    EXPECT_EQ(std::vector<unsigned int>{20}, gSleeps);

    struct Sleeper
    {
        Thread* self;
        std::atomic<bool> woke{false};
    };
    Sleeper sleeper;
    Thread queued(
        [](void* data) {
            auto* s = static_cast<Sleeper*>(data);
            s->self->Sleep(Thread::kSleepOnQueue, 0);
            s->woke = true;
            return 0;
        },
        &sleeper, 0x1000);
    // The thread object must exist before its address can be stored. This is in time because the
    // entry does not run before Start.
    sleeper.self = &queued;
    queued.Start();
    // A single Wakeup could come before the thread has gone to sleep, so it is repeated until the
    // thread reports that it woke.
    while (!sleeper.woke)
        queued.Wakeup();
    queued.WaitForCompletion();
    EXPECT_TRUE(sleeper.woke);
}

TEST(Mutex, LockZeroFailsAtOnceWhileAnotherThreadHoldsItAndNonZeroBlocks)
{
    Mutex* mutex = Mutex::Create(&Qorv::Memory::DefaultToken);
    ASSERT_NE(nullptr, mutex);
    // Starts at zero, so Wait blocks until the probe thread has made its first attempt.
    Semaphore aboutToLock(0, 1, 0);
    LockProbe probe;
    probe.mutex = mutex;
    probe.aboutToLock = &aboutToLock;

    // Taken before the thread starts, so its Lock(0) is sure to find the mutex held.
    ASSERT_TRUE(mutex->Lock(1));
    Thread thread(BlockOnMutex, &probe, 0x1000);
    thread.Start();
    aboutToLock.Wait();
    EXPECT_FALSE(probe.tryResult);
    // Still false wherever the thread is by now, because this thread has not yet unlocked.
    EXPECT_FALSE(probe.lockResult);
    mutex->Unlock();
    thread.WaitForCompletion();
    EXPECT_TRUE(probe.lockResult);

    // Succeeds only if the probe thread gave the mutex back as well.
    EXPECT_TRUE(mutex->Lock(0));
    mutex->Unlock();
    delete mutex;
}

TEST(Semaphore, CountsAndWakesAWaiter)
{
    // The count starts at 2, so two waits pass at once and a third has to wait for a signal.
    Semaphore semaphore(2, 2, 0);
    EXPECT_TRUE(semaphore.Wait());
    EXPECT_TRUE(semaphore.Wait());

    std::atomic<bool> passed{false};
    struct Waiter
    {
        Semaphore* semaphore;
        std::atomic<bool>* passed;
    } waiter{&semaphore, &passed};
    Thread thread(
        [](void* data) {
            auto* w = static_cast<Waiter*>(data);
            w->semaphore->Wait();
            *w->passed = true;
            return 0;
        },
        &waiter, 0x1000);
    thread.Start();
    // Holds whether or not the thread has reached its Wait, as nothing has signalled yet.
    EXPECT_FALSE(passed);
    semaphore.Signal();
    thread.WaitForCompletion();
    EXPECT_TRUE(passed);
}

TEST_F(SleepRecorder, KernelEventIsPolledWithoutSleepingAtZero)
{
    KernelEvent* event = KernelEvent::Create(&Qorv::Memory::DefaultToken);
    ASSERT_NE(nullptr, event);
    EXPECT_FALSE(event->IsSet(0));
    event->Set();
    EXPECT_TRUE(event->IsSet(0));
    // A test does not use up the event, and one that is already set returns without sleeping even
    // with a timeout.
    EXPECT_TRUE(event->IsSet(50));
    event->Reset();
    EXPECT_FALSE(event->IsSet(0));
    EXPECT_TRUE(gSleeps.empty());
    delete event;
}

TEST_F(SleepRecorder, KernelEventWithTimeoutSleepsTheWholeTimeOnceThenTestsAgain)
{
    KernelEvent event;
    EXPECT_FALSE(event.IsSet(50));
    EXPECT_EQ(std::vector<unsigned int>{50}, gSleeps);

    // The hook sets the event during the sleep, so the test made afterwards succeeds; the sleep is
    // still asked for once, at its full 50 ms.
    gEventToSetWhileSleeping = &event;
    EXPECT_TRUE(event.IsSet(50));
    EXPECT_EQ((std::vector<unsigned int>{50, 50}), gSleeps);
}
