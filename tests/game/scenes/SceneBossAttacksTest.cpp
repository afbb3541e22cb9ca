// The boss mech's attacks one at a time (scene "boss_attacks", Arena.stream
// with demo_solo.ini): the boss fights BossBattle at ArenaA_In, 10 m before
// GorboPad1, the player's mech 7 m east of the pad so that the boss shows
// left of it, each attack enabled when the last completes. A kick and a
// swing, then a ram that knocks the mech onto its back (mark "rammed"); the
// heat beam, seen from the mech's eyes to the boss's hips, knocks the boss
// down (mark "beam"), and it heals from a summoned
// rock, slams its EMP (its 2350 Hz charge between marks "charge" and "slam",
// seen by the pilot walked left of the parked mech), stomps, taunts, destroys
// ArenaA's landing pad, walks to ArenaB and is killed there.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const QorvTest::SSceneRun& bossAttacksRun()
{
    return QorvTest::SceneRun("boss_attacks");
}

// The player's mech's back: orange in its own shade (a dark brown), unlike
// the boss's dark blue steel, its purple cup, the grass and the sky.
bool isOrange(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 40 && 2 * r >= 3 * g && r >= 3 * b;
}

// The boss's steel grey (90, 90, 110), mostly in shade from the player's
// side: red and green alike, a little more blue.
bool isAttackerSteel(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 12 && r <= 130 && std::abs(r - g) <= 8 && b >= g + 6 && b <= g + 45;
}

// The boss's cup glowing red while the EMP charges.
bool isAttackerCupRed(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 90 && g * 4 <= r && b * 4 <= r;
}

TEST(SceneBossAttacks, TheBossRunsThroughItsAttacksAndDiesKilledInTheOtherArea)
{
    const QorvTest::SSceneRun& run = bossAttacksRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // The boss's reports come through BossMech.lua, under its level's name.
    QorvTest::ExpectInOrder(run.mLog, {"qorv: scene boss_attacks starts",
                                       "Lua: Arena.stream: GBL_ActionCompleted melee_kick 0",
                                       "Lua: Arena.stream: GBL_ActionCompleted melee_standard 0",
                                       "Lua: Arena.stream: GBL_ActionSuccess ram_attack",
                                       "Lua: Arena.stream: GBL_ActionCompleted ram_attack 1",
                                       "qorv: mark rammed",
                                       "Lua: BossMech.stream: GBL_ShieldDamaged 83",
                                       "Lua: BossMech.stream: GBL_ShieldDestroyed",
                                       "qorv: mark beam",
                                       "Lua: BossMech.stream: GBL_MechKnockedDown",
                                       "Lua: BossMech.stream: GBL_HealthDamaged 350",
                                       "Lua: BossMech.stream: GBL_ShieldRecharging",
                                       "Lua: BossMech.stream: @HealRockType_27 died, Type_None, STANDARD",
                                       "Lua: Arena.stream: GBL_ActionCompleted heal 0",
                                       "Lua: Arena.stream: GBL_ActionSuccess emp_slam",
                                       "Lua: Arena.stream: GBL_ActionCompleted emp_slam 1",
                                       "Lua: Arena.stream: GBL_ActionCompleted melee_stomp 0",
                                       "Lua: Arena.stream: GBL_ActionCompleted taunt 0",
                                       "Lua: BossMech.stream: GBL_LandingPadDestroy",
                                       "Lua: Arena.stream: BossMech reached its destination",
                                       "Lua: BossMech.stream: GBL_ShieldDamaged 60",
                                       "Lua: BossMech.stream: GBL_ShieldDestroyed",
                                       "Lua: BossMech.stream: BossMech died, Type_None, STANDARD",
                                       "Lua: BossMech.stream: GBL_HealthDamaged 0"});
    // One of each.
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "GBL_ActionSuccess ram_attack")) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "GBL_MechKnockedDown")) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "GBL_LandingPadDestroy")) << run.mLog;
    EXPECT_EQ(7u, QorvTest::CountInLog(run.mLog, "GBL_ActionCompleted")) << "the seven attacks stepped through";
}

TEST(SceneBossAttacks, RammedThePlayersMechLiesDown)
{
    const QorvTest::SSceneRun& run = bossAttacksRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    // The mech's back, before the camera: its chest standing, its bottom edge
    // lying, where a shaded brown fist of the boss's may reach in.
    const QorvTest::SViewRect chest = view.Percent(42, 50, 16, 15);
    const unsigned int chestArea = chest.w * chest.h;
    EXPECT_GT(run.Mark("standing").Count(chest, isOrange), chestArea / 2) << "the mech up";
    EXPECT_LT(run.Mark("rammed").Count(chest, isOrange), chestArea / 8) << "the mech down";
}

TEST(SceneBossAttacks, TheBossShowsBesideTheMechNotBehindIt)
{
    const QorvTest::SSceneRun& run = bossAttacksRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    // Left of the player's mech, at the boss's chest height.
    const QorvTest::SViewRect chest = view.Percent(18, 20, 18, 20);
    for (const char* mark : {"standing", "rammed", "beam"})
        EXPECT_GE(run.Mark(mark).Count(chest, isAttackerSteel), 2000u) << mark << ": the boss's chest in view";
    // From the pilot walked left of the parked mech: the boss's legs right of
    // the middle, and its cup below them, red while the EMP charges only. The
    // cup is counted right of the pilot's pointer, whose red arc stays.
    const QorvTest::SViewRect legs = view.Percent(58, 20, 16, 22);
    const QorvTest::SViewRect cup = view.Percent(47, 36, 28, 14);
    for (const char* mark : {"charge", "slam"})
        EXPECT_GE(run.Mark(mark).Count(legs, isAttackerSteel), 2000u) << mark << ": the boss's legs beside the mech";
    EXPECT_GE(run.Mark("charge").Count(cup, isAttackerCupRed), 600u) << "the cup glows while the EMP charges";
    EXPECT_LT(run.Mark("slam").Count(cup, isAttackerCupRed), 100u) << "and no longer once it slams";
}

// The heat beam runs from the mech's eyes past the left of its head to the
// boss's hips, where the boss's dark steel stands before the beam and after.
TEST(SceneBossAttacks, TheHeatBeamIsSeenBetweenTheMechsHeadAndTheBoss)
{
    const QorvTest::SSceneRun& run = bossAttacksRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const auto beam = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 170 && g >= 90 && r >= b + 60; };
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SViewRect beside = view.Percent(40, 31, 6, 14);
    EXPECT_LT(run.Mark("rammed").Count(beside, beam), 60u);
    EXPECT_GE(run.Mark("beam").Count(beside, beam), 250u) << "about 430 with the beam";
}

TEST(SceneBossAttacks, TheEMPChargesAtTwentyThreeFiftyHertzAfterTheHeal)
{
    const QorvTest::SSceneRun& run = bossAttacksRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Lua: Arena.stream: GBL_ActionCompleted heal 0", "qorv: mark charge",
                                       "qorv: mark slam", "Lua: Arena.stream: GBL_ActionSuccess emp_slam"});
    const SWavData& wav = run.mWav;
    const double charge = QorvTest::MarkSeconds(run, "charge");
    const double slam = QorvTest::MarkSeconds(run, "slam");
    const auto energy = [&](double from, double to) {
        return WindowedToneEnergy(wav, size_t(from * wav.muRate), size_t(to * wav.muRate), 2350.0);
    };
    const double charging = energy(charge, slam);
    ASSERT_GT(charging, 0.0);
    const double span = slam - charge;
    EXPECT_LT(energy(charge - 4 * span, charge - 3 * span), 0.05 * charging) << "none while it heals";
}

} // namespace
