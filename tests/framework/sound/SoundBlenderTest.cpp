// The engine-sound blender and its piecewise-linear lookup, driven by a small
// owner the way a vehicle's engine sound drives it.
#include "engine/sound/EventSFX.h"
#include "framework/sound/CSequenceInterpolator.h"
#include "framework/sound/CSoundBlender1D.h"

#include <gtest/gtest.h>

namespace {

// Index finds the segment for x and Interpolation then applies that position to a value array, so
// one search can serve several curves over the same keys. At x = 5, halfway from 0 to 10, the
// result is halfway from 1 to 3, which is 2; at 15 it is halfway from 3 to -1, which is 1.
TEST(SequenceInterpolatorTest, InterpolatesInsideAndHoldsTheEndValuesOutside)
{
    const float keys[3] = {0.0f, 10.0f, 20.0f};
    const float values[3] = {1.0f, 3.0f, -1.0f};
    CSequenceInterpolator lookup;
    lookup.Initialize(3, keys);
    const struct
    {
        float x, expected;
    } cases[] = {{-5.0f, 1.0f},  {0.0f, 1.0f},   {5.0f, 2.0f}, {10.0f, 3.0f}, {15.0f, 1.0f},
                 {20.0f, -1.0f}, {99.0f, -1.0f}, {2.5f, 1.5f}, {-1.0f, 1.0f}};
    for (const auto& c : cases) // in this order the search walks both ways from its last position
    {
        lookup.Index(c.x);
        EXPECT_FLOAT_EQ(c.expected, lookup.Interpolation(values)) << "x " << c.x;
    }
}

// A vehicle-like owner: three bands over revolutions.
struct EngineOwner
{
    // The fourth key, 2000, falls below the third, so it ends the key list and its pitch of 9 must
    // never be heard. The four points of a band are fade-in start, full volume, fade-out start and
    // silence. Each band is validated once its points are written, and ConfigurationComplete comes
    // last, when keys, curves and events are in place.
    EngineOwner()
    {
        const float keys[4] = {0.0f, 1000.0f, 3000.0f, 2000.0f};
        const float pitch[4] = {0.5f, 1.0f, 2.0f, 9.0f};
        for (int i = 0; i < 4; ++i)
        {
            blender.mafControlKeys[i] = keys[i];
            blender.mafMasterPitch[i] = pitch[i];
            blender.mafMasterVolume[i] = 1.0f;
        }
        const float bands[2][4] = {{0.0f, 0.0f, 800.0f, 1200.0f}, {1000.0f, 1500.0f, 2500.0f, 3000.0f}};
        for (int i = 0; i < 2; ++i)
        {
            blender.mapEvents[i] = &events[i];
            blender.mafPitch[i] = 1.0f;
            blender.mafVolume[i] = 1.0f;
            for (int p = 0; p < 4; ++p)
                blender.mafBands[i][p] = bands[i][p];
            blender.ValidateValues(i);
        }
        blender.ConfigurationComplete();
    }
    // The events are declared before the blender that points to them, so they are destroyed after
    // it.
    Qorv::Sound::EventSFX events[2];
    CSoundBlender1D blender;
};

TEST(SoundBlenderTest, KeysCountUpToTheFirstThatDoesNotRise)
{
    EngineOwner owner;
    EXPECT_EQ(3u, owner.blender.GetKeyCount());
    EXPECT_EQ(2u, owner.blender.GetSoundCount());
    // Stretching the fade-out of sound 1 to 6000 keeps it active at 5000; with the original end of
    // 3000 its pitch would not be written. The expected 2.0 is the master pitch at key 3000 times
    // the sound's own pitch of 1.
    owner.blender.mafBands[1][3] = 6000.0f;
    owner.blender.Play();
    owner.blender.Update(5000.0f, 0.1f); // above the last counted key: its value, not the 4th
    EXPECT_FLOAT_EQ(2.0f, owner.events[1].mfPitch);
}

// Sound 1 rises from 1000 to 1500 and falls from 2500 to 3000. So 1250 and 2750 each lie halfway
// along a fade and give 0.5, 2000 lies on the plateau, and 900 and 3100 lie outside.
TEST(SoundBlenderTest, ASoundSoundsOnlyInsideItsBandWithLinearFades)
{
    EngineOwner owner;
    owner.blender.Play();
    const struct
    {
        float control;
        bool active;
        float volume;
    } cases[] = {{900.0f, false, 0.0f},
                 {1250.0f, true, 0.5f},
                 {2000.0f, true, 1.0f},
                 {2750.0f, true, 0.5f},
                 {3100.0f, false, 0.0f}};
    for (const auto& c : cases)
    {
        // Clearing the volume first proves that an active row's value was written by this very
        // update.
        owner.events[1].mfVolume = 0.0f;
        owner.blender.Update(c.control, 0.1f);
        EXPECT_EQ(c.active, owner.blender.IsActive(1)) << c.control;
        if (c.active)
        {
            EXPECT_NEAR(c.volume, owner.events[1].mfVolume, 1e-5f) << c.control;
        }
    }
    // Inactive sounds are left alone: the volume written last stays.
    EXPECT_FLOAT_EQ(0.0f, owner.events[1].mfVolume);
}

TEST(SoundBlenderTest, DampingSmoothsPerUpdate)
{
    EngineOwner owner;
    // Each update keeps 0.9 of the old value and adds 0.1 of the new one: from 0 to 100, then 90 +
    // 100 = 190. The elapsed times of 0.016 and 0.5 make no difference.
    owner.blender.SetDamping(0.9f);
    owner.blender.Play();
    owner.blender.Update(1000.0f, 0.016f);
    EXPECT_NEAR(100.0f, owner.blender.GetDampedValue(), 1e-3f);
    owner.blender.Update(1000.0f, 0.5f);
    EXPECT_NEAR(190.0f, owner.blender.GetDampedValue(), 1e-3f);
}

TEST(SoundBlenderTest, MasterVolumeAndStopTouchOnlyActiveSounds)
{
    EngineOwner owner;
    owner.events[0].mfVolume = 0.7f;
    // The value is remembered while stopped: the first update after Play applies it, giving 0.5 on
    // the plateau of sound 0.
    owner.blender.SetMasterVolume(0.5f); // stopped: nothing is active
    EXPECT_FLOAT_EQ(0.7f, owner.events[0].mfVolume);
    owner.blender.Update(500.0f, 0.1f); // not playing: no change
    EXPECT_FALSE(owner.blender.IsActive(0));
    owner.blender.Play();
    owner.blender.Update(500.0f, 0.1f);
    EXPECT_TRUE(owner.blender.IsActive(0));
    EXPECT_NEAR(0.5f, owner.events[0].mfVolume, 1e-6f);
    EXPECT_NEAR(0.75f, owner.events[0].mfPitch, 1e-6f); // halfway up the master pitch curve
    // An active sound takes the new master volume at once, without another Update.
    owner.blender.SetMasterVolume(0.25f);
    EXPECT_NEAR(0.25f, owner.events[0].mfVolume, 1e-6f);
}

TEST(SoundBlenderTest, ValidateValuesMakesBandsRiseIgnoringUnsetPoints)
{
    // A point is raised to the one just before it: 500 after 1000 becomes 1000, and 2000 after
    // 3000 becomes 3000. Zero means unset and stays zero, and the 400 that follows a zero is kept
    // although 1000 stands earlier in the band.
    CSoundBlender1D blender;
    const float bands[2][4] = {{1000.0f, 500.0f, 0.0f, 400.0f}, {0.0f, 0.0f, 3000.0f, 2000.0f}};
    const float expected[2][4] = {{1000.0f, 1000.0f, 0.0f, 400.0f}, {0.0f, 0.0f, 3000.0f, 3000.0f}};
    for (int i = 0; i < 2; ++i)
    {
        for (int p = 0; p < 4; ++p)
            blender.mafBands[i][p] = bands[i][p];
        blender.ValidateValues(i);
        for (int p = 0; p < 4; ++p)
            EXPECT_FLOAT_EQ(expected[i][p], blender.mafBands[i][p]) << i << "," << p;
    }
}

} // namespace
