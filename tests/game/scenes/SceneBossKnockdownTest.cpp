// The boss mech knocked down and killed (scene "boss_knockdown", BossMech.stream
// with demo_solo.ini): the set-up of boss_shield, player 0's mech 7 m east of
// the boss's line, the boss 20 m south and left of the mech on screen (mark
// "standing"). The heat beam breaks the shield, each 25
// of it reported; the next burn knocks the boss down and B is let go as it
// falls. It lies on its back (mark "down"), and B held again burns it lying
// at twice the damage until it dies: it gets up, falls dead and blows up.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

const QorvTest::SSceneRun& bossKnockdownRun()
{
    return QorvTest::SceneRun("boss_knockdown");
}

// The boss's steel grey (90, 90, 110), mostly in shade from the player's
// side: red and green alike, a little more blue. The player's mech is
// orange, the sky far bluer and brighter.
bool isBossSteel(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 12 && r <= 130 && std::abs(r - g) <= 8 && b >= g + 6 && b <= g + 45;
}

TEST(SceneBossKnockdown, ShieldKnockDownAndDeathAreReportedInOrder)
{
    const QorvTest::SSceneRun& run = bossKnockdownRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // Burns of a sixth of the shield: a report each time 25 more is lost,
    // with the shield before that burn. The blow that empties the shield
    // cannot knock the boss down; the next one does.
    QorvTest::ExpectInOrder(
        run.mLog, {"qorv: scene boss_knockdown starts", "Lua: BossMech.stream: GBL_ShieldDamaged 83", "qorv: mark beam",
                   "Lua: BossMech.stream: GBL_ShieldDamaged 50", "Lua: BossMech.stream: GBL_ShieldDamaged 17",
                   "Lua: BossMech.stream: GBL_ShieldDestroyed", "Lua: BossMech.stream: GBL_MechKnockedDown",
                   "Lua: BossMech.stream: GBL_HealthDamaged 70", "qorv: mark down"});
    // Lying, it takes double; how much is left for the last report depends
    // on how many burns landed as it fell.
    QorvTest::ExpectInOrderNear(run.mLog, {"qorv: mark down", "Lua: BossMech.stream: GBL_HealthDamaged {20~17}",
                                           "Lua: BossMech.stream: BossMech died, Type_None, GORBO_HEAT_BEAM_EYES",
                                           "StunZones: zone 0 at {14~0.1} {0~0.1} {-18~0.1} hurls {3~3} props"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "GBL_MechKnockedDown")) << "the immunity outlasts the fall";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "GBL_ShieldDestroyed")) << run.mLog;
    EXPECT_EQ(2u, QorvTest::CountInLog(run.mLog, "GBL_HealthDamaged")) << run.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Lua: error")) << run.mLog;
}

TEST(SceneBossKnockdown, LyingDownItsGreyIsBelowItsStandingChest)
{
    const QorvTest::SSceneRun& run = bossKnockdownRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    // The standing boss's chest, left of the player's mech and clear of it, and
    // the band below it where the boss lies fallen on its back, where only its
    // cup shows while it stands.
    const QorvTest::SViewRect chest = view.Percent(20, 16, 18, 8);
    const QorvTest::SViewRect ground = view.Percent(22, 39, 17, 5);
    const QorvTest::SShot& standing = run.Mark("standing");
    const QorvTest::SShot& down = run.Mark("down");
    EXPECT_GE(standing.Count(chest, isBossSteel), 1500u) << "the boss stands in view, not behind the mech";
    QorvTest::ExpectLikeReference("scene_boss_knockdown_standing.png",
                                  QorvTest::Crop(standing, view.Percent(15, 5, 22, 50)));
    EXPECT_EQ(0u, down.Count(chest, isBossSteel)) << "nothing of it stands at chest height";
    const unsigned int low = down.Count(ground, isBossSteel);
    EXPECT_GE(low, 600u);
    EXPECT_GT(low, 4 * standing.Count(ground, isBossSteel)) << "its body lies low";
}

// As the first burn lands (mark "beam") the beam's bright orange runs left
// from the mech's head to the boss's chest; nothing of it while it stands.
TEST(SceneBossKnockdown, HeldTheBeamShowsBesideTheMech)
{
    const QorvTest::SSceneRun& run = bossKnockdownRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const auto beam = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 200 && g >= 100 && g <= 190 && b <= 90; };
    const QorvTest::SViewRect view = run.View(0);
    // Between the mech's head and the boss's chest, at the head's height.
    const QorvTest::SViewRect span = view.Percent(31, 29, 14, 8);
    EXPECT_GE(run.Mark("beam").Count(span, beam), 1000u);
    EXPECT_LT(run.Mark("standing").Count(span, beam), 50u);
}

// Let go (mark "down", and at the end, B let go again), the beam is gone, and
// with the pointer put away nothing is aimed at, so the idle eyes draw no
// lasers: no orange streak runs from the mech's head up into the sky above it.
TEST(SceneBossKnockdown, LetGoTheBeamLeavesNothingAboveTheHead)
{
    const QorvTest::SSceneRun& run = bossKnockdownRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const auto streak = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 150 && r > g + 40 && g > b + 20; };
    // Above the head's top, against the sky (some 60 pixels of streak while they were drawn).
    const QorvTest::SViewRect above = run.View(0).Percent(47, 8, 7, 21);
    EXPECT_LT(run.Mark("down").Count(above, streak), 20u) << "down";
    EXPECT_LT(run.Count(above, streak), 20u) << "the end";
}

} // namespace
