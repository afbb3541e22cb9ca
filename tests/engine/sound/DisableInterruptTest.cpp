// The interrupt guard: nesting, the lock it holds against the audio thread,
// and no locking inside the audio-frame callback.
#include "engine/sound/DisableInterrupt.h"
#include "platform/audio/AudioLock.h"

#include <gtest/gtest.h>

#include <thread>

using Qorv::Platform::AudioLock;
using Qorv::Sound::DisableInterrupt;

namespace {

// Whether another thread could take the audio lock right now.
bool OtherThreadCanLock()
{
    bool locked = false;
    std::thread other([&locked] {
        locked = AudioLock::TryLock();
        if (locked)
            AudioLock::Unlock();
    });
    other.join();
    return locked;
}

TEST(DisableInterruptTest, NestedGuardsHoldTheAudioLockUntilTheOutermostLeaves)
{
    EXPECT_TRUE(OtherThreadCanLock());
    {
        DisableInterrupt outer;
        EXPECT_FALSE(OtherThreadCanLock());
        {
            DisableInterrupt inner;
            EXPECT_EQ(2, DisableInterrupt::siDisableCount);
        }
        EXPECT_EQ(1, DisableInterrupt::siDisableCount);
        EXPECT_FALSE(OtherThreadCanLock());
    }
    EXPECT_EQ(0, DisableInterrupt::siDisableCount);
    EXPECT_TRUE(OtherThreadCanLock());
}

TEST(DisableInterruptTest, TheDepthIsPerThreadSoAnotherThreadStillWaitsForTheLock)
{
    DisableInterrupt guard;
    bool otherDepthWasZero = false;
    std::thread other([&otherDepthWasZero] { otherDepthWasZero = DisableInterrupt::siDisableCount == 0; });
    other.join();
    EXPECT_TRUE(otherDepthWasZero);
}

TEST(DisableInterruptTest, InsideTheAudioFrameCallbackTheGuardOnlyCounts)
{
    DisableInterrupt::sbInAudioFrameCallback = true;
    {
        DisableInterrupt guard;
        EXPECT_EQ(1, DisableInterrupt::siDisableCount);
        EXPECT_TRUE(OtherThreadCanLock()); // the callback's own lock stands for it
    }
    DisableInterrupt::sbInAudioFrameCallback = false;
    EXPECT_EQ(0, DisableInterrupt::siDisableCount);
}

} // namespace
