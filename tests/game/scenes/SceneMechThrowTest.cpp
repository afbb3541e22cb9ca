// The mech's grab (scene "mech_throw", Level2.stream with demo_mech.ini, whose
// debug controls are off: their chord is the grab's Z and C): the mech stands
// at MechArena facing MechCrate, ThrowTarget 12 m beyond it and Heat1 off to
// the right, player 0 in it. Z then C, both held, grab the crate (mark
// "carry"); the script hears what it picked up and of what kind.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kMechThrowLua = "Lua: Level2.stream: ";

TEST(SceneMechThrow, TheMechPicksUpMechCrateAsAnOtherProp)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("mech_throw");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kMechThrowLua + "GBL_OnGorboEntered Gorbo", "qorv: scene mech_throw starts",
                                       kMechThrowLua + "Gorbo PickedUpObject MechCrate other", "qorv: mark carry"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "PickedUpObject")) << run.mLog;
}

} // namespace
