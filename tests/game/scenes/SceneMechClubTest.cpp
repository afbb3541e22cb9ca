// The mech's club (scene "mech_club", Level2.stream with demo_mech.ini): the
// mech stands at MechArena facing MechCrate, BelchBox a metre right of the
// crate, player 0 in it. Z and C held grab the crate (mark "carry"); the grab
// still held, a swing of the remote swings the crate as a club, and its blow,
// a zone at the club's hit point, kills BelchBox (mark "clubbed").
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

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
                             kMechClubLua + "Gorbo Club", kMechClubLua + "BelchBox died, Type_None, GORBO_CLUB",
                             "qorv: mark clubbed"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "BelchBox died")) << run.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "MechCrate died")) << "the club itself is spared";
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Gorbo Throw")) << "a swing with the grab held is no throw";
}

} // namespace
