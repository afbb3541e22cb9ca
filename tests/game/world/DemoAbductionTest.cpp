// The solo leg's abduction ray: aboard, the saucer is flown 8 m above
// AbBarrel and view 0 looks down on it. Z held puts the ray on (frame 470),
// A picks AbBarrel up (let go at 492), B held drains it to death (from 530),
// A picks Dummy5 up (642) and 1 abducts it (672); in AbductZone B held
// drains with nothing held (760 to 800) and Z is let go (810). The ray's
// with-target reticule lies cyan on the ground below the saucer before the
// pickup, its tether shows orange while it carries; the tether loop
// (590 Hz) sounds while it holds, the drain loop (1350 Hz) only while it
// drains. Neither tone is used by another demo sound. The drain to death
// reaches the ray's first upgrade level.
#include "engine/core/math/Scalar.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using QorvTest::SDemoRun;

QORV_DEMO_STOPS(QorvTest::DemoSoloOptions(), QorvTest::kSoloRayOnFrames, QorvTest::kSoloReticuleFrames,
                QorvTest::kSoloTetherFrames, QorvTest::kSoloFrames);
QORV_DEMO_STOPS("", QorvTest::kReadmeFrames);

const SDemoRun& soloRun(long frames)
{
    return QorvTest::DemoRun(frames, QorvTest::DemoSoloOptions());
}

// The with-target reticule's cyan band texture, lit or not.
bool isReticuleCyan(int r, int g, int b)
{
    return g >= 200 && b >= 200 && r <= 80;
}

// The tether's orange (255, 128, 0).
bool isTetherOrange(int r, int g, int b)
{
    return r >= 230 && g >= 100 && g <= 170 && b <= 40;
}

TEST(DemoAbduction, TheRayTakesAbBarrelAndDummy5AndDrainsInAbductZoneInOrder)
{
    const SDemoRun& run = soloRun(QorvTest::kSoloFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string lua = "Lua: Level2.stream: ";
    QorvTest::ExpectInOrder(
        run.mLog, {"UFO: taken by player 0", lua + "GBL_OnAbductionRayPickup AbBarrel",
                   lua + "GBL_OnAbductionRayRelease AbBarrel", lua + "AbBarrel died, Type_None, UFO_ABDUCTION_DRAIN",
                   lua + "GBL_OnAbductionRayPickup Dummy5", "UFO: abducted Dummy5",
                   lua + "GBL_OnAbductionRayAbduct Dummy5", lua + "GBL_SpecialAbductionDrainBegin",
                   lua + "GBL_SpecialAbductionDrainEnd", "UFO: player 0 left", "Gorbo: summoned to GorboPad1"});
    EXPECT_EQ(std::string::npos, run.mLog.find("HUD_UFO_ABDUCTRAY did not take its block")) << run.mLog;
    // AbBarrel's drain to death is the level's "AbductDrain1": the ray's set 0
    // reaches level 1, told once, and the level reached is saved to slot 1.
    QorvTest::ExpectInOrder(run.mLog, {lua + "GBL_OnAbductionRayPickup AbBarrel", "Inventory: ABDUCTRAY set 0 level 1",
                                       lua + "GBL_OnAbductionRayRelease AbBarrel", "Save: slot 1 written, map 1",
                                       lua + "GBL_OnAbductionRayPickup Dummy5"});
    EXPECT_EQ(run.mLog.find("Inventory: "), run.mLog.rfind("Inventory: ")) << run.mLog;
    ASSERT_EQ(1u, run.mSaves.count("Slot1"));
    const std::string& record = run.mSaves.at("Slot1");
    ASSERT_GE(record.size(), 150u);
    EXPECT_EQ(std::string("\0\0\0\1", 4), record.substr(58 + 4 * 22, 4)) << "general item 22, the drains to death";
    EXPECT_EQ(run.mLog.find("GBL_SpecialAbductionDrainBegin"), run.mLog.rfind("GBL_SpecialAbductionDrainBegin"));
}

TEST(DemoAbduction, TheTwoPlayerRunHasNoneOfItAndKeepsNoProgress)
{
    const SDemoRun& run = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    for (const char* absent : {"AbBarrel spawned", "GBL_OnAbductionRay", "GBL_SpecialAbduction", "Inventory: "})
        EXPECT_EQ(std::string::npos, run.mLog.find(absent)) << absent;
    // Dummy5 only comes to stand by the square at the run's end.
    EXPECT_GT(run.mLog.find("Dummy5 spawned"), run.mLog.find("Lua: Level2.stream: Zeth by the square\n"));
}

TEST(DemoAbduction, TheWithTargetReticuleLiesBelowTheSaucerBeforeThePickup)
{
    const SDemoRun& before = soloRun(QorvTest::kSoloRayOnFrames);
    const SDemoRun& offered = soloRun(QorvTest::kSoloReticuleFrames);
    for (const SDemoRun* shot : {&before, &offered})
    {
        ASSERT_EQ(0, shot->miStatus) << shot->mLog;
        ASSERT_EQ(640u, shot->muWidth);
        ASSERT_NE(std::string::npos, shot->mLog.find("Lua: Level2.stream: UFO over AbBarrel")) << shot->mLog;
    }
    EXPECT_EQ(std::string::npos, offered.mLog.find("GBL_OnAbductionRayPickup")) << "not picked up yet";
    EXPECT_EQ(0u, before.Count(0, 0, 640, 480, isReticuleCyan)) << "the ray is off";
    // View 0 looks down on AbBarrel: the ring lies round it, mid-view.
    const unsigned int centre = offered.Count(220, 160, 420, 340, isReticuleCyan);
    EXPECT_GE(centre, 400u);
    EXPECT_EQ(centre, offered.Count(0, 0, 640, 480, isReticuleCyan)) << "nowhere else";
    // Where the tether would hang; the civilians' shaded yellow by the square
    // lies lower right.
    EXPECT_EQ(0u, offered.Count(240, 0, 400, 160, isTetherOrange)) << "no tether yet";
}

TEST(DemoAbduction, TheTetherShowsOrangeWhileTheRayCarries)
{
    const SDemoRun& carrying = soloRun(QorvTest::kSoloTetherFrames);
    ASSERT_EQ(0, carrying.miStatus) << carrying.mLog;
    ASSERT_NE(std::string::npos, carrying.mLog.find("GBL_OnAbductionRayPickup AbBarrel")) << carrying.mLog;
    EXPECT_EQ(std::string::npos, carrying.mLog.find("AbBarrel died")) << "carried, not drained";
    // From the saucer above the view down to the barrel in its middle.
    EXPECT_GE(carrying.Count(240, 0, 400, 160, isTetherOrange), 2000u);
    EXPECT_EQ(0u, carrying.Count(0, 0, 640, 480, isReticuleCyan)) << "no reticule while carrying";
}

TEST(DemoAbduction, TheTetherLoopSoundsWhileHoldingAndTheDrainLoopOnlyWhileDraining)
{
    const SDemoRun& run = soloRun(QorvTest::kSoloFrames);
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    auto energy = [&](long fromFrame, long toFrame, double hz) {
        const size_t a = size_t(double(fromFrame) / 30.0 * wav.muRate);
        const size_t b = size_t(double(toFrame) / 30.0 * wav.muRate);
        double sum = 0.0;
        for (uint32_t channel = 0; channel < wav.muChannels; ++channel)
        {
            std::vector<float> samples = WavChannel(wav.maSamples, wav.muChannels, channel, a, b);
            const size_t n = samples.size();
            for (size_t i = 0; n > 1 && i < n; ++i)
                samples[i] *= float(0.5 - 0.5 * std::cos(2.0 * Qorv::kPiDouble * double(i) / double(n - 1)));
            sum += GoertzelEnergy(samples, hz, wav.muRate);
        }
        return sum;
    };
    const double tether = energy(500, 520, 590.0);
    const double drain = energy(540, 560, 1350.0);
    ASSERT_GT(tether, 0.0);
    ASSERT_GT(drain, 0.0);
    // The windows in frames, a few frames inside each step; the drain in
    // AbductZone holds nothing, yet it plays both loops as any drain does.
    struct SWindow
    {
        long from, to;
        bool tether, drain;
        const char* what;
    };
    const SWindow windows[] = {
        {440, 486, false, false, "before the pickup"},     {496, 526, true, false, "carrying AbBarrel"},
        {534, 584, true, true, "draining AbBarrel"},       {596, 636, false, false, "AbBarrel gone"},
        {646, 730, true, false, "carrying Dummy5 aboard"}, {742, 754, false, false, "Dummy5 abducted"},
        {764, 794, true, true, "draining in AbductZone"},  {806, 840, false, false, "the ray off"},
    };
    for (const SWindow& w : windows)
        for (long f = w.from; f + 6 <= w.to; f += 6)
        {
            const double t = energy(f, f + 6, 590.0), d = energy(f, f + 6, 1350.0);
            if (w.tether)
                EXPECT_GT(t, 0.2 * tether) << w.what << " at frame " << f;
            else
                EXPECT_LT(t, 0.01 * tether) << w.what << " at frame " << f;
            if (w.drain)
                EXPECT_GT(d, 0.2 * drain) << w.what << " at frame " << f;
            else
                EXPECT_LT(d, 0.01 * drain) << w.what << " at frame " << f;
        }
}

} // namespace
