// The solo story's saucer entry and abduction ray (scene "abduction",
// Level2.stream with demo_solo.ini): Zeth waits on UFOPad1, opens the entry
// menu on its empty page, summons the saucer and, in the saucer's zone, opens
// it again on the saucer's page and flies in. The script flies the saucer 8 m
// above AbBarrel, view 0 looking down. Z held (from frame 290) puts the ray
// on, A picks AbBarrel up, B held drains it to death, A picks Dummy5 up and 1
// abducts it; in AbductZone B held drains with nothing held, and Z is let go
// (630). The with-target reticule lies cyan round AbBarrel before the pickup,
// under the ray's see-through green beam that hangs from the saucer down to
// the ground; the tether shows orange while the ray carries, hot along its
// core and clear at its edges; the tether loop (590 Hz)
// sounds while it holds, the drain loop (1350 Hz) only while it drains,
// tones no other demo sound uses. The Tower falls as the scene starts and
// the heat rises twice. With two players (scene "saucer_two_players") the
// saucer takes nobody: Up on the pad opens no menu.
#include "tests/game/scenes/SceneRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kSaucerLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& abductionRun()
{
    return QorvTest::SceneRun("abduction");
}

// The with-target reticule's cyan band texture, lit or not.
bool isReticuleCyan(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 200 && b >= 200 && r <= 80;
}

// The tether's orange (255, 128, 0).
bool isTetherOrange(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 230 && g >= 100 && g <= 170 && b <= 40;
}

// The abduction beam's pale green (170, 255, 190) over the floor and the walls.
bool isAbductBeamGreen(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 180 && g >= r + 30 && g >= b + 30 && r >= 100;
}

TEST(SceneSoloSaucer, ZethSummonsTheSaucerOnceAndFliesIn)
{
    const QorvTest::SSceneRun& run = abductionRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"ReadIniFile: demo_solo.ini read", kSaucerLua + "Zeth waits on UFOPad1",
                                       "qorv: scene abduction starts", "HUD: SummonAvatarPrompt shown",
                                       "Shell: UFOEntryShell on page ufo_empty", "UFO: summoned to UFOPad1",
                                       "HUD: UFOEntryPrompt shown", "Shell: UFOEntryShell on page ufo_entry",
                                       "UFO: taken by player 0", kSaucerLua + "UFO over AbBarrel"});
    // The saucer's second opening takes Zeth aboard: one summons.
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "UFO: summoned")) << run.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Players: player 1")) << run.mLog;
}

TEST(SceneSoloSaucer, WithTwoPlayersUpOnThePadOpensNoMenuAndSummonsNothing)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("saucer_two_players");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog,
                            {"ReadIniFile: demo.ini read", "Players: player 1 drives Zeth2 in view 1, cameras 21 to 38",
                             kSaucerLua + "Zeth waits on UFOPad1", "qorv: mark pressed"});
    for (const char* absent : {"summoned", "UFOEntryShell on page", "SummonAvatarPrompt", "Missions: SoloStory",
                               "AbBarrel spawned", "Dummy5 spawned", "Inventory: "})
        EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, absent)) << absent;
}

TEST(SceneSoloSaucer, TheRayTakesAbBarrelAndDummy5AndDrainsInAbductZoneInOrder)
{
    const QorvTest::SSceneRun& run = abductionRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string lua = kSaucerLua;
    QorvTest::ExpectInOrder(
        run.mLog, {"UFO: taken by player 0", lua + "GBL_OnAbductionRayPickup AbBarrel",
                   lua + "GBL_OnAbductionRayRelease AbBarrel", lua + "AbBarrel died, Type_None, UFO_ABDUCTION_DRAIN",
                   lua + "GBL_OnAbductionRayPickup Dummy5", "UFO: abducted Dummy5",
                   lua + "GBL_OnAbductionRayAbduct Dummy5", lua + "GBL_SpecialAbductionDrainBegin",
                   lua + "GBL_SpecialAbductionDrainEnd", lua + "UFO aims at Ray1", "qorv: mark rayoff"});
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "did not take its block")) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "GBL_SpecialAbductionDrainBegin"));
    // AbBarrel's drain to death is the level's "AbductDrain1": the ray's set 0
    // reaches level 1, told once and noticed, and the level reached is saved
    // to slot 1.
    // The notice and the save may come in one tick, in either order.
    QorvTest::ExpectInOrder(run.mLog, {lua + "GBL_OnAbductionRayPickup AbBarrel", "Inventory: ABDUCTRAY set 0 level 1",
                                       lua + "GBL_OnAbductionRayRelease AbBarrel", "Notifications: ABDUCTRAY_UPGRADED",
                                       lua + "GBL_OnAbductionRayPickup Dummy5"});
    QorvTest::ExpectInOrder(run.mLog, {lua + "GBL_OnAbductionRayRelease AbBarrel", "Save: slot 1 written, map 1",
                                       lua + "GBL_OnAbductionRayPickup Dummy5"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Inventory: ")) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Notifications: ")) << "the upgrade's notice only";
    ASSERT_EQ(1u, run.mSaves.count("Slot1"));
    const std::string& record = run.mSaves.at("Slot1");
    ASSERT_GE(record.size(), 150u);
    EXPECT_EQ(std::string("\0\0\0\1", 4), record.substr(58 + 4 * 22, 4)) << "general item 22, the drains to death";
}

// The Tower's collapse, with Zeth on foot, raises the heat to 1 and 3 s later
// to 2; nobody sees the solo story's alien.
TEST(SceneSoloSaucer, TheTowersFallRaisesTheHeatTwice)
{
    const QorvTest::SSceneRun& run = abductionRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog,
                            {kSaucerLua + "GBL_OnBuildingDestroyed Tower", "Sound: HeatRise pan 0.000",
                             kSaucerLua + "heat up to 1", "Sound: HeatRise pan 0.000", kSaucerLua + "heat up to 2"});
    EXPECT_EQ(2u, QorvTest::CountInLog(run.mLog, "Sound: HeatRise pan "));
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Sound: HeatFall pan "));
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "the players are")) << "the solo story registers no sightings";
}

TEST(SceneSoloSaucer, TheWithTargetReticuleLiesBelowTheSaucerBeforeThePickup)
{
    const QorvTest::SSceneRun& run = abductionRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // Both marks come after the saucer's move over AbBarrel and before the pickup.
    QorvTest::ExpectInOrder(run.mLog, {kSaucerLua + "UFO over AbBarrel", "qorv: mark rayon", "qorv: mark offered",
                                       kSaucerLua + "GBL_OnAbductionRayPickup AbBarrel"});
    const QorvTest::SShot& before = run.Mark("rayon");
    const QorvTest::SShot& offered = run.Mark("offered");
    ASSERT_EQ(640u, before.muWidth);
    ASSERT_EQ(640u, offered.muWidth);
    EXPECT_EQ(0u, before.Count(0, 0, 640, 480, isReticuleCyan)) << "the ray is off";
    // View 0 looks down on AbBarrel: the ring lies round it, mid-view.
    const unsigned int centre = offered.Count(220, 160, 420, 340, isReticuleCyan);
    EXPECT_GE(centre, 400u);
    EXPECT_EQ(centre, offered.Count(0, 0, 640, 480, isReticuleCyan)) << "nowhere else";
    // Where the tether would hang.
    EXPECT_EQ(0u, offered.Count(240, 0, 400, 160, isTetherOrange)) << "no tether yet";
    // The searching ray's beam, from the saucer above the view down to the
    // ring, and only while the ray is on.
    EXPECT_GE(offered.Count(280, 0, 360, 230, isAbductBeamGreen), 4000u);
    EXPECT_EQ(0u, before.Count(0, 0, 640, 480, isAbductBeamGreen)) << "the ray is off";
}

TEST(SceneSoloSaucer, TheTetherShowsOrangeWhileTheRayCarries)
{
    const QorvTest::SSceneRun& run = abductionRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kSaucerLua + "GBL_OnAbductionRayPickup AbBarrel", "qorv: mark carrying",
                                       kSaucerLua + "AbBarrel died, Type_None, UFO_ABDUCTION_DRAIN"});
    const QorvTest::SShot& carrying = run.Mark("carrying");
    ASSERT_EQ(640u, carrying.muWidth);
    // From the saucer above the view down to the barrel in its middle.
    EXPECT_GE(carrying.Count(240, 0, 400, 160, isTetherOrange), 1500u);
    // Its full colour only along its core, some 20 of the 64 pixels it spans
    // here: a flat band would be orange from edge to edge.
    EXPECT_LE(carrying.Count(240, 40, 400, 80, isTetherOrange), 1600u);
    EXPECT_EQ(0u, carrying.Count(0, 0, 640, 480, isReticuleCyan)) << "no reticule while carrying";
    EXPECT_EQ(0u, carrying.Count(0, 0, 640, 480, isAbductBeamGreen)) << "the search beam hides while the ray holds";
}

TEST(SceneSoloSaucer, TheTetherLoopSoundsWhileHoldingAndTheDrainLoopOnlyWhileDraining)
{
    const QorvTest::SSceneRun& run = abductionRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    auto energy = [&](long fromFrame, long toFrame, double hz) {
        const size_t a = size_t(double(fromFrame) / 30.0 * wav.muRate);
        const size_t b = size_t(double(toFrame) / 30.0 * wav.muRate);
        return WindowedToneEnergy(wav, a, b, hz);
    };
    const double tether = energy(320, 340, 590.0);
    const double drain = energy(360, 380, 1350.0);
    ASSERT_GT(tether, 0.0);
    ASSERT_GT(drain, 0.0);
    // The windows in frames of data/scenes/abduction.input, a few frames
    // inside each step (Dummy5 is aboard by frame 535); the drain in
    // AbductZone holds nothing, yet it plays both loops as any drain does.
    struct SWindow
    {
        long from, to;
        bool tether, drain;
        const char* what;
    };
    const SWindow windows[] = {
        {260, 306, false, false, "before the pickup"},     {316, 346, true, false, "carrying AbBarrel"},
        {354, 404, true, true, "draining AbBarrel"},       {416, 456, false, false, "AbBarrel gone"},
        {466, 526, true, false, "carrying Dummy5 aboard"}, {544, 574, false, false, "Dummy5 abducted"},
        {584, 614, true, true, "draining in AbductZone"},  {626, 660, false, false, "the ray off"},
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

// Turned to Ray1, the saucer hovers 6 m over the ground and view 0 looks at
// it from the side, 16 m off: its dark underside stands whole in the upper
// frame, clear of the frame's left edge, not cut off by it as from a camera
// close under it.
TEST(SceneSoloSaucer, TurnedToRay1TheSaucerStandsWholeInView)
{
    const QorvTest::SSceneRun& run = abductionRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const auto dark = [](uint8_t r, uint8_t g, uint8_t b) { return r < 50 && g < 50 && b < 70; };
    for (const QorvTest::SShot* shot : {&run.Mark("rayoff"), static_cast<const QorvTest::SShot*>(&run)})
    {
        EXPECT_GE(shot->Count(0, 30, 640, 260, dark), 1500u) << "the hull's underside";
        EXPECT_EQ(0u, shot->Count(0, 60, 4, 260, dark)) << "clear of the left edge";
    }
}

} // namespace
