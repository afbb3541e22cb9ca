/*
 * Drives the kernel's handling of disc states, reset and power requests and the watchdog, and
 * checks the status, exit request or forced exit that follows. Most tests call MonitorStep or
 * WatchdogStep by hand on the test thread, so the number of steps is exact; one test waits for the
 * steps of the thread that Init starts. The kernel's state is static and outlives a test, so the
 * fixture shuts the kernel down before and after each one. Callbacks write to file-level
 * variables, which the tests compare with the expected sequence.
 */
#include "engine/core/system/Kernel.h"

#include "platform/HostDisc.h"
#include "platform/HostSystem.h"

#include <condition_variable>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

using namespace Qorv;

namespace {

std::vector<std::string> gEvents;

// Records whether the exit request was already set when the callback ran. A test that expects the
// plain "pre-shutdown" therefore also checks that the callback comes before the request becomes
// visible.
void _preShutdown()
{
    gEvents.push_back(Kernel::GetExitRequest() == Kernel::kExitNone ? "pre-shutdown" : "pre-shutdown after exit");
}

void _monitor(Kernel::ESystemStatus status)
{
    gEvents.push_back("status " + std::to_string(status));
}

class KernelTest : public ::testing::Test
{
protected:
    // The events are cleared after the shutdown, so nothing recorded while the old state is
    // dropped counts for the new test.
    void SetUp() override
    {
        Kernel::Shutdown();
        Platform::DiscSetDriveStatus(Platform::kDriveIdle);
        gEvents.clear();
        Kernel::RegisterPlatformPreShutdown(_preShutdown);
    }
    void TearDown() override
    {
        Kernel::Shutdown();
        Platform::DiscSetDriveStatus(Platform::kDriveIdle);
    }
};

} // namespace

TEST_F(KernelTest, DriveStatesLatchIntoTheSystemStatus)
{
    // The rows run in order on one kernel, so an expected status can be the one left by the row
    // before: kDriveFatal still reads kStatusRetry after the retry row, and the value 99 still
    // reads kStatusNoDisc after the wrong disc.
    struct
    {
        int drive;
        Kernel::ESystemStatus expected;
    } steps[] = {
        {Platform::kDriveNoDisc, Kernel::kStatusNoDisc},    {Platform::kDriveCoverOpen, Kernel::kStatusNoDisc},
        {Platform::kDriveBusy, Kernel::kStatusNormal},      {Platform::kDriveRetry, Kernel::kStatusRetry},
        {Platform::kDriveFatal, Kernel::kStatusRetry},      {Platform::kDrivePausing, Kernel::kStatusNormal},
        {Platform::kDriveWrongDisc, Kernel::kStatusNoDisc}, {99, Kernel::kStatusNoDisc},
        {Platform::kDriveIdle, Kernel::kStatusNormal},
    };
    Kernel::RegisterPlatformSystemMonitor(_monitor);
    for (const auto& step : steps)
    {
        Platform::DiscSetDriveStatus(step.drive);
        Kernel::MonitorStep();
        EXPECT_EQ(step.expected, Kernel::GetSystemStatus()) << "drive " << step.drive;
    }
    // The callback hears every step, not only the changes.
    EXPECT_EQ(9u, gEvents.size());
    // The second event belongs to the cover-open row: the status did not change there, yet it was
    // reported again.
    EXPECT_EQ("status 1", gEvents[1]);
}

TEST_F(KernelTest, AResetDuringASaveWaitsForTheSaveThenRestarts)
{
    // The save is marked before the press, and two steps are made during it, so the wait must last
    // longer than a single step.
    Kernel::SetOperationInProgress(true);
    Kernel::_onReset();
    Kernel::MonitorStep();
    Kernel::MonitorStep();
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(Kernel::kExitNone, Kernel::GetExitRequest());
    Kernel::SetOperationInProgress(false);
    Kernel::MonitorStep();
    EXPECT_EQ(std::vector<std::string>{"pre-shutdown"}, gEvents);
    EXPECT_EQ(Kernel::kExitRestart, Kernel::GetExitRequest());
    // One more step after the request must not run the callback a second time.
    Kernel::MonitorStep();
    EXPECT_EQ(1u, gEvents.size());
}

TEST_F(KernelTest, AResetWithoutTheDiscReturnsToTheMenu)
{
    // The disc goes missing after the press but before the step, so the kind of exit is settled in
    // the step and not at the press.
    Kernel::SetResetButtonPressed();
    Platform::DiscSetDriveStatus(Platform::kDriveNoDisc);
    Kernel::MonitorStep();
    EXPECT_EQ(Kernel::kExitReturnToMenu, Kernel::GetExitRequest());
    EXPECT_EQ(Kernel::kStatusNoDisc, Kernel::GetSystemStatus());
}

TEST_F(KernelTest, PowerTogetherWithResetPowersOff)
{
    // Both presses are pending when the single step runs: power wins, and the callback runs once
    // for the two.
    Kernel::_onReset();
    Kernel::_onPowerDown();
    Kernel::MonitorStep();
    EXPECT_EQ(std::vector<std::string>{"pre-shutdown"}, gEvents);
    EXPECT_EQ(Kernel::kExitPowerOff, Kernel::GetExitRequest());
}

TEST_F(KernelTest, CorruptSystemMemoryIsFinal)
{
    // The flag has to be set before the presses, which then leave no trace: neither press flag is
    // set and the step requests no exit.
    Kernel::FlagNANDCorruptSystemMemory();
    Platform::DiscSetDriveStatus(Platform::kDriveNoDisc);
    Kernel::_onReset();
    Kernel::_onPowerDown();
    Kernel::MonitorStep();
    EXPECT_TRUE(Kernel::IsNANDSystemMemoryCorrupt());
    EXPECT_FALSE(Kernel::IsResetting());
    EXPECT_FALSE(Kernel::IsPoweringDown());
    EXPECT_EQ(Kernel::kExitNone, Kernel::GetExitRequest());
}

TEST_F(KernelTest, TheHostsCloseRequestAndSignalsPressPowerOnceInitialised)
{
    // Before Init the host's power button does not reach the kernel, so this press is lost.
    Platform::SystemPressPowerButton();
    EXPECT_FALSE(Kernel::IsPoweringDown());
    Kernel::Init();
    Platform::SystemPressResetButton();
    EXPECT_TRUE(Kernel::IsResetting());
    Kernel::Shutdown();
    Kernel::Init();
    // std::raise returns only after the signal handler has run, so the flag can be read at once.
    std::raise(SIGTERM);
    EXPECT_TRUE(Kernel::IsPoweringDown());
    Kernel::Shutdown();
    EXPECT_FALSE(Kernel::IsPoweringDown());
}

namespace {

// gSteps is written by the monitor thread and read by the test thread, so both hold gStepMutex
// while they touch it.
std::mutex gStepMutex;
std::condition_variable gStepSignal;
int gSteps = 0;

void _countStep(Kernel::ESystemStatus)
{
    std::lock_guard<std::mutex> lock(gStepMutex);
    ++gSteps;
    gStepSignal.notify_all();
}

} // namespace

TEST_F(KernelTest, TheMonitorThreadReportsTheStatusOnEveryStep)
{
    // The count is zeroed and the callback registered before Init, because the thread may step as
    // soon as it exists.
    gSteps = 0;
    Kernel::RegisterPlatformSystemMonitor(_countStep);
    Kernel::Init();
    {
        // The wait gives up the mutex while it sleeps, so _countStep can enter. The block ends
        // before Shutdown, as a lock still held there would keep the monitor thread stuck in its
        // callback.
        std::unique_lock<std::mutex> lock(gStepMutex);
        gStepSignal.wait(lock, [] { return gSteps >= 3; });
    }
    Kernel::Shutdown();
    std::lock_guard<std::mutex> lock(gStepMutex);
    int steps = gSteps;
    EXPECT_GE(steps, 3);
}

namespace {

std::vector<int> gForcedExits;

// Takes the place of the real exit, so the test process lives on and the number of forced exits
// can be checked along with their status.
void _recordForcedExit(int status)
{
    gForcedExits.push_back(status);
}

// Watchdog steps of 50 ms; the main thread beats in each when it runs.
void watch(unsigned int milliseconds, bool mainThreadRuns)
{
    // The beat comes before the step, so each step sees a fresh one. watch(200, ...) makes four
    // steps, at t = 0, 50, 100 and 150.
    for (unsigned int t = 0; t < milliseconds; t += 50)
    {
        if (mainThreadRuns)
            Kernel::Update();
        Kernel::WatchdogStep(50);
    }
}

} // namespace

// The watchdog ends the program only after a press: a main thread that keeps
// beating is left to act on it, one that stalls is ended within the stall
// time (a long stall before the press does not count), and once the loop has
// seen the request only a second power request ends it.
TEST_F(KernelTest, TheWatchdogEndsAMainThreadThatStallsAfterTheButton)
{
    struct
    {
        const char* mpName;
        void (*mpPress)();
        bool mbAcknowledged;
        bool mbEnded;
    } cases[] = {
        {"power", Kernel::_onPowerDown, false, true},
        {"reset", Kernel::_onReset, false, true},
        {"power, loop ended", Kernel::_onPowerDown, true, false},
    };
    for (const auto& c : cases)
    {
        // Each case starts from a fresh kernel, so a press or an acknowledgement from the case
        // before cannot decide this one.
        Kernel::Shutdown();
        gForcedExits.clear();
        Kernel::SetForcedExitHandler(_recordForcedExit);
        watch(2000, false);
        EXPECT_TRUE(gForcedExits.empty()) << c.mpName;
        c.mpPress();
        if (c.mbAcknowledged)
            Kernel::AcknowledgeExit();
        // Two seconds of beats after the press end nothing, and they leave the stall that follows
        // to be measured from its own start.
        watch(2000, true);
        EXPECT_TRUE(gForcedExits.empty()) << c.mpName;
        watch(Kernel::kWatchdogStallMs - 50, false);
        EXPECT_TRUE(gForcedExits.empty()) << c.mpName;
        // Takes the stall past its limit. The expected vector holds one entry, so the steps after
        // the forced exit must not report it again.
        watch(3000, false);
        EXPECT_EQ(c.mbEnded ? std::vector<int>{Kernel::kForcedExitStatus} : std::vector<int>{}, gForcedExits)
            << c.mpName;
    }
}

// A second power request ends the program at once, even where the buttons are
// ignored, but only after a save the running main thread is still writing;
// a stalled main thread can no longer finish its save, which then holds
// nothing up.
TEST_F(KernelTest, ASecondPowerRequestEndsTheProgramAfterARunningSave)
{
    Kernel::SetForcedExitHandler(_recordForcedExit);
    gForcedExits.clear();
    Kernel::FlagNANDCorruptSystemMemory();
    Kernel::_onPowerDown();
    watch(200, true);
    EXPECT_TRUE(gForcedExits.empty());
    // The save begins before the second press, so that press finds it running and has to wait for
    // as long as the main thread beats.
    Kernel::SetOperationInProgress(true);
    Kernel::_onPowerDown();
    watch(2000, true);
    EXPECT_TRUE(gForcedExits.empty());
    Kernel::SetOperationInProgress(false);
    // A single step after the save has ended is enough.
    watch(50, true);
    EXPECT_EQ(std::vector<int>{Kernel::kForcedExitStatus}, gForcedExits);
    watch(200, true);
    EXPECT_EQ(1u, gForcedExits.size()); // once

    // Now the save never ends and the main thread never beats. One press is enough here, since the
    // stall limit ends the program: nothing happens until just before the limit, and the next 100
    // ms cross it.
    Kernel::Shutdown();
    gForcedExits.clear();
    Kernel::SetForcedExitHandler(_recordForcedExit);
    Kernel::SetOperationInProgress(true);
    Kernel::_onPowerDown();
    watch(Kernel::kWatchdogStallMs - 50, false);
    EXPECT_TRUE(gForcedExits.empty());
    watch(100, false);
    EXPECT_EQ(std::vector<int>{Kernel::kForcedExitStatus}, gForcedExits);
}
