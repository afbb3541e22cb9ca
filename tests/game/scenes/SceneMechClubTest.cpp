// The mech's club (scene "mech_club", Level2.stream with demo_mech.ini): the
// mech stands at MechArena facing MechCrate, BelchBox a metre right of the
// crate, player 0 in it, seen from ahead and to the right. Z and C held grab
// the crate, held before the mech's chest (mark "carry"); the grab still
// held, a swing of the remote swings the crate up as a club (mark "swing"),
// and its blow, a zone at the club's hit point, kills BelchBox (mark
// "clubbed").
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kMechClubLua = "Lua: Level2.stream: ";

TEST(SceneMechClub, TheCarriedCrateSwungAsAClubKillsTheBoxBesideIt)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("mech_club");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog,
                            {kMechClubLua + "GBL_OnGorboEntered Gorbo", "qorv: scene mech_club starts",
                             "Props: MechCrate spawned at 2.0 0.6 -34.0", "Props: BelchBox spawned at 3.0 0.6 -34.0",
                             kMechClubLua + "Gorbo PickedUpObject MechCrate other", "qorv: mark carry",
                             kMechClubLua + "Gorbo Club", "qorv: mark swing",
                             kMechClubLua + "BelchBox died, Type_None, GORBO_CLUB", "qorv: mark clubbed"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "BelchBox died")) << run.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "MechCrate died")) << "the club itself is spared";
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Gorbo Throw")) << "a swing with the grab held is no throw";
}

// The carried crate and the struck box flash in the same red.
bool isClubRed(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 150 && r > g + 55 && b >= 50 && b < 130;
}

bool isMechClubBody(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 50 && r < 200 && r > g + 20 && g >= b;
}

// The mech right of the middle: the crate in its hand before its chest, then
// swung up by its head while BelchBox before its feet flashes with the blow.
TEST(SceneMechClub, TheCrateIsSeenCarriedAndSwungOntoTheBox)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("mech_club");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SViewRect chest = view.Percent(38, 35, 10, 12);
    const QorvTest::SViewRect raised = view.Percent(37, 20, 10, 14);
    const QorvTest::SViewRect box = view.Percent(37, 62, 7, 18);
    for (const char* mark : {"carry", "swing", "clubbed"})
        EXPECT_GT(run.Mark(mark).Count(view.Percent(45, 10, 25, 80), isMechClubBody), 10000u) << mark << ": the mech";
    const QorvTest::SShot& carry = run.Mark("carry");
    EXPECT_GT(carry.Count(chest, isClubRed), 600u) << "the crate carried";
    EXPECT_EQ(0u, carry.Count(raised, isClubRed) + carry.Count(box, isClubRed)) << "not yet swung";
    const QorvTest::SShot& swing = run.Mark("swing");
    EXPECT_GT(swing.Count(raised, isClubRed), 800u) << "the crate swung up";
    EXPECT_GT(swing.Count(box, isClubRed), 400u) << "the box struck";
    EXPECT_EQ(0u, run.Mark("clubbed").Count(box, isClubRed)) << "the blow's flash over";
}

} // namespace
