// The saucer's sonic boom (scene "saucer_sonic", Level2.stream with
// demo_solo.ini): the saucer lifts off UFOPad1 with player 0 in it and the
// script turns it to face Split1. Its weapon ring steps past the death ray
// onto the sonic boom (mark "ring": the second entry lit) and letting go
// chooses it; B fires one shot, which bursts at Split1 in the sonic boom's own
// blast (mark "burst").
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneWeaponRing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kSonicLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& saucerSonicRun()
{
    return QorvTest::SceneRun("saucer_sonic");
}

// A ring entry's lit look (200, 255, 60).
bool isSonicRingLit(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 220 && r >= 170 && r + 20 <= g && b <= 110;
}

TEST(SceneSaucerSonic, TheSonicBoomsShotBurstsAtSplit1AndKillsIt)
{
    const QorvTest::SSceneRun& run = saucerSonicRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kSonicLua + "GBL_OnUFOEntered UFO", "qorv: scene saucer_sonic starts",
                                       "Props: Split1 spawned at -14.0 0.6 2.0", kSonicLua + "UFO aims at Split1",
                                       "Shell: UfoWeaponShell on page ufo_weapons", "qorv: mark ring",
                                       "UfoWeaponSelector: player 0 chose HUD_UFO_SONICBOOM",
                                       "StunZones: zone 0 at -14.0 0.8 1.5 hurls 1 props",
                                       kSonicLua + "Split1 died, Type_None, UFO_SONIC_BOOM", "qorv: mark burst"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Split1 died")) << run.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "UFO back over UFOPad1")) << "the weapons' story does not run";
}

// The ring lights its second entry, right of the top one, and no other.
TEST(SceneSaucerSonic, TheRingLightsTheSonicBoom)
{
    const QorvTest::SSceneRun& run = saucerSonicRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SShot& ring = run.Mark("ring");
    const unsigned int lit = ring.Count(ring.MenuBox(view, 396, 215, 48, 48), isSonicRingLit);
    EXPECT_GE(lit, 450u) << "most of a 48 x 48 box, narrowed to 36 x 48 on a wide screen";
    EXPECT_LT(ring.Count(view, isSonicRingLit), lit + lit / 4) << "one entry lit";
}

// Each entry shows its own weapon's icon, and the lit one's name, "SONIC
// BOOM", runs across the ring's centre.
TEST(SceneSaucerSonic, TheRingsEntriesShowTheirWeapons)
{
    const QorvTest::SSceneRun& run = saucerSonicRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    QorvTest::ExpectDistinctRingIcons(run.Mark("ring"), view, QorvTest::SaucerRingIcons());
    EXPECT_GE(QorvTest::RingNameWhite(run.Mark("ring"), view), 150u);
    EXPECT_LT(QorvTest::RingNameWhite(run.Mark("aimed"), view), 20u) << "gone with the ring";
}

} // namespace
