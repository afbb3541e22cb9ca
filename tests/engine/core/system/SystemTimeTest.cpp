/*
 * Checks tick times held as two 32-bit words, the stopwatch and the platform's fast tick source.
 * The stopwatch tests drive time through ManualClock or virtual time, so the expected values need
 * only a small float tolerance. The fast source is also compared with the running host clock.
 */
#include "engine/core/system/SystemTime.h"
#include "engine/core/system/StopWatch.h"
#include "platform/HostTime.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

using Qorv::StopWatch;
using Qorv::SystemTime;

TEST(SystemTime, SubtractOfALaterTimeGivesZeroNotAWrappedValue)
{
    SystemTime result(7, 7);
    // The result starts as 7, 7, so both words must really be written; 5 - 2^32 would be negative
    // and becomes 0.
    SystemTime::Subtract(result, SystemTime(0, 5), SystemTime(1, 0));
    EXPECT_EQ(0u, result.muHigh);
    EXPECT_EQ(0u, result.muLow);
}

TEST(SystemTime, AddAndSubtractCarryAcrossTheWords)
{
    SystemTime sum;
    // 0xFFFFFFFF + 2 = 2^32 + 1, which is 1 in each word. Taking the 2 away again borrows from the
    // high word.
    SystemTime::Add(sum, SystemTime(0, 0xFFFFFFFFu), SystemTime(0, 2));
    EXPECT_EQ(1u, sum.muHigh);
    EXPECT_EQ(1u, sum.muLow);
    SystemTime diff;
    SystemTime::Subtract(diff, sum, SystemTime(0, 2));
    EXPECT_EQ(0u, diff.muHigh);
    EXPECT_EQ(0xFFFFFFFFu, diff.muLow);
}

TEST(SystemTime, ConvertsTicksToSecondsThroughBothWords)
{
    SystemTime::Init();
    const SystemTime oneSecond = SystemTime::FromTicks(Qorv::Platform::kTicksPerSecond);
    EXPECT_NEAR(1.0f, oneSecond.GetSeconds(), 1e-6f);
    EXPECT_NEAR(1000.0f, oneSecond.GetMilliSeconds(), 1e-3f);
    // 2^32 ticks at 60.75 MHz is about 70.7 s: the high word must count.
    EXPECT_NEAR(4294967296.0f / 60750000.0f, SystemTime(1, 0).GetSeconds(), 1e-4f);
}

TEST(StopWatch, AccumulatesLapsAndIgnoresRepeatedStartAndStop)
{
    QorvTest::ManualClock clock;
    StopWatch watch;
    EXPECT_EQ(0.0f, watch.GetSeconds());
    watch.Start();
    clock.Advance(1.0);
    watch.Start(); // keeps the first start
    clock.Advance(1.0);
    EXPECT_NEAR(2.0f, watch.GetSeconds(), 1e-5f); // running lap counts
    watch.Stop();
    clock.Advance(5.0);
    watch.Stop(); // adds nothing
    EXPECT_NEAR(2.0f, watch.GetSeconds(), 1e-5f);
    // A new lap adds to the stored 2 s: 2 + 0.5 s = 2500 ms.
    watch.Start();
    clock.Advance(0.5);
    watch.Stop();
    EXPECT_NEAR(2500.0f, watch.GetMilliSeconds(), 1e-2f);
}

TEST(StopWatch, ClearWhileRunningRestartsTheLap)
{
    QorvTest::ManualClock clock;
    StopWatch watch;
    watch.Start();
    clock.Advance(3.0);
    // Drops the 3 s so far but leaves the watch running, so only the second after it counts.
    watch.Clear();
    clock.Advance(1.0);
    EXPECT_NEAR(1.0f, watch.GetSeconds(), 1e-5f);
}

// Also once the cycle counter's rate is taken and the fast reading is inline.
TEST(SystemTime, FastStopWatchFollowsAManualClockAndVirtualTime)
{
    // Keeps reading for a fifteenth of a second, about 67 ms of host time, before the first fast
    // watch is made.
    const uint64_t until = Qorv::Platform::GetTicks() + Qorv::Platform::kTicksPerSecond / 15;
    while (Qorv::Platform::GetTicks() < until)
        Qorv::Platform::GetFastTicks();
    {
        QorvTest::ManualClock clock;
        StopWatch watch(StopWatch::EClock::kFast);
        watch.Start();
        clock.Advance(0.25);
        EXPECT_NEAR(0.25f, watch.GetSeconds(), 1e-5f);
    }
    // The manual clock has gone out of scope by now, so virtual time alone drives the second
    // watch.
    Qorv::Platform::SetVirtualTime(true);
    StopWatch watch(StopWatch::EClock::kFast);
    watch.Start();
    Qorv::Platform::AdvanceVirtualTime(Qorv::Platform::kTicksPerSecond / 2);
    // Read before virtual time is switched off, since the watch would otherwise compare readings
    // of two different clocks.
    const float seconds = watch.GetSeconds();
    Qorv::Platform::SetVirtualTime(false);
    EXPECT_NEAR(0.5f, seconds, 1e-5f);
}

// Over long enough for the cycle counter's rate to be taken, an interval of
// fast ticks stays within the host readings around its ends (0.1 ms slack).
TEST(SystemTime, FastTicksMeasureIntervalsAsTheHostClockDoes)
{
    using Qorv::Platform::GetFastTicks;
    using Qorv::Platform::GetTicks;
    const uint64_t slack = Qorv::Platform::kTicksPerSecond / 10000;
    // Host readings bracket each fast one. With before0 = 100, after0 = 110, before = 500 and
    // after = 510, the fast interval must lie between 390 and 410, give or take the slack.
    const uint64_t before0 = GetTicks();
    const uint64_t fast0 = GetFastTicks();
    const uint64_t after0 = GetTicks();
    uint64_t last = fast0;
    // Starting at after0 keeps before - after0 from wrapping below zero in the first round.
    for (uint64_t before = after0; before - before0 < Qorv::Platform::kTicksPerSecond / 10; before = GetTicks())
    {
        const uint64_t fast = GetFastTicks();
        const uint64_t after = GetTicks();
        // The slack is added to the larger side and never subtracted, because these are unsigned
        // values.
        ASSERT_LE(before - after0, fast - fast0 + slack);
        ASSERT_LE(fast - fast0, after - before0 + slack);
        ASSERT_LE(last, fast + slack) << "never back";
        last = fast;
    }
}
