/*
 * Checks how elapsed time becomes whole simulation ticks. Each test step moves a manual clock,
 * runs _updateTimer and looks at the ticks it granted. Granted ticks are taken out of
 * mfSimAccumulator, which may go negative because a tick can be given early, while
 * mfRunAccumulator sums the time counted, even during a pause.
 */
#include "engine/core/system/TimeSync.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

using Qorv::TimeSync;

namespace {

constexpr float kTick = 0.0333667f;

struct TimeSyncTest : testing::Test
{
    // Declared before sync, so the manual clock is already in force when TimeSync is constructed
    // and until it is destroyed.
    QorvTest::ManualClock clock;
    TimeSync sync;

    // Zeroes the pending ticks first, so the result counts this update alone.
    uint32_t update(double seconds)
    {
        clock.Advance(seconds);
        sync.muPendingTicks = 0;
        sync._updateTimer();
        return sync.muPendingTicks;
    }
};

} // namespace

TEST_F(TimeSyncTest, DefaultsMatchTheUnsetClock)
{
    EXPECT_FALSE(sync.mbRunning);
    EXPECT_TRUE(sync.mbKeepPendingTicks);
    EXPECT_EQ(1u, sync.muLeadAllowance);
    EXPECT_FLOAT_EQ(0.0667334f, sync.mfMaxStep);
    EXPECT_FLOAT_EQ(0.03333334f, sync.mfForcedStep);
}

TEST_F(TimeSyncTest, ProducesNoTicksWhileNotRunning)
{
    sync.Init(kTick, 8, false);
    EXPECT_EQ(0u, update(10.0));
    EXPECT_EQ(0.0f, sync.mfRunAccumulator);
}

TEST_F(TimeSyncTest, AClockWithoutATickLengthProducesNoTicks)
{
    sync.StartClock();
    EXPECT_EQ(0u, update(0.5));
    float accumulator = 0.0f;
    EXPECT_EQ(0u, TimeSync::TakeTicks(accumulator, 0.0f, 1));
}

TEST_F(TimeSyncTest, RunsOneTickAheadOfRealTime)
{
    sync.Init(kTick, 8, false);
    sync.StartClock();
    // Any time above zero earns a whole tick early: 0.02 - 0.0333667 = -0.0133667. Until later
    // time lifts that debt above zero, an update grants nothing.
    EXPECT_EQ(1u, update(0.02));
    EXPECT_NEAR(-0.0133667f, sync.mfSimAccumulator, 1e-6f);
    EXPECT_EQ(1u, update(0.02)); // accumulator 0.0066333 > 0
    EXPECT_NEAR(0.0066333f - kTick, sync.mfSimAccumulator, 1e-6f);
    EXPECT_EQ(0u, update(0.0));
    EXPECT_EQ(3u, update(3 * kTick + 0.03)); // a = 3L + 0.0033: whole ticks, remainder kept
    EXPECT_NEAR(0.0032666f, sync.mfSimAccumulator, 1e-5f);
}

TEST_F(TimeSyncTest, ALongStallCountsAsOneTick)
{
    sync.Init(kTick, 8, false);
    EXPECT_FLOAT_EQ(kTick * 8, sync.mfMaxStep);
    sync.StartClock();
    // One second exceeds the limit of 8 ticks, about 0.267 s, so it is counted as one tick and not
    // cut to eight.
    EXPECT_EQ(1u, update(1.0));
    EXPECT_NEAR(kTick, sync.mfRunAccumulator, 1e-6f);
}

TEST_F(TimeSyncTest, ALargerLeadAllowanceHoldsBackTheEarlyTick)
{
    sync.Init(kTick, 8, false);
    sync.muLeadAllowance = 2;
    sync.StartClock();
    // With an allowance of 2 a negative accumulator can still earn a tick. -0.05005 + 0.01 =
    // -0.04005 is more than a tick below zero and earns none; half a tick below zero earns one.
    sync.mfSimAccumulator = -1.5f * kTick; // already more than one tick ahead
    EXPECT_EQ(0u, update(0.01));
    sync.mfSimAccumulator = -0.5f * kTick;
    EXPECT_EQ(1u, update(0.0));
}

TEST_F(TimeSyncTest, APausedClockAdvancesOnlyItsRunTimeAndResumeDropsBoth)
{
    sync.Init(kTick, 8, false);
    sync.StartClock();
    sync.PauseClock();
    EXPECT_EQ(0u, update(0.05));
    EXPECT_NEAR(0.05f, sync.mfRunAccumulator, 1e-6f);
    EXPECT_EQ(0.0f, sync.mfSimAccumulator);
    // These 5 s pass without an update, so the resume itself must restart the measuring.
    clock.Advance(5.0);
    sync.ResumeClock();
    EXPECT_EQ(0.0f, sync.mfRunAccumulator);
    EXPECT_EQ(0.0f, sync.mfSimAccumulator);
    EXPECT_EQ(1u, update(0.01)); // the paused time is not counted
    EXPECT_NEAR(0.01f, sync.mfRunAccumulator, 1e-6f);
}

TEST_F(TimeSyncTest, AForcedClockUsesItsFixedStep)
{
    sync.Init(kTick, 8, false);
    sync.SetForced(true, 0.1f);
    sync.StartClock();
    // No time passes, yet the step of 0.1 counts: 0.1 / 0.0333667 is about 2.997, so two whole
    // ticks.
    EXPECT_EQ(2u, update(0.0));
    EXPECT_NEAR(0.1f, sync.mfRunAccumulator, 1e-6f);
}

TEST_F(TimeSyncTest, SyncToTurnClearsTheFractionsAndSetsTheTurn)
{
    sync.Init(kTick, 8, true);
    sync.StartClock();
    // Leaves fractions in both accumulators, so the zeros below come from the sync.
    update(0.05);
    sync.SyncClockToTurn(12);
    EXPECT_EQ(12u, sync.muTurn);
    EXPECT_EQ(0u, sync.muPendingTicks);
    EXPECT_EQ(0.0f, sync.mfSimAccumulator);
    EXPECT_EQ(0.0f, sync.mfRunAccumulator);
}
