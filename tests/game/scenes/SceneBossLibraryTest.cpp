// The boss mech's script table (scene "boss_library", BossMech.stream with
// demo_solo.ini): the boss is enabled at BossSpot and the scene's script
// tries "mechboss": an action enabled by a name in capitals reads back
// enabled, an unknown name gives no result, a call with too few arguments is
// refused as a script error that pcall catches, and the pathing sub-state
// takes the sprint. Nothing is pressed.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SceneBossLibrary, TheScriptTableReachesTheBossAndRefusesABadCall)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("boss_library");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"AISpawn: BossSpot handed over", "Lua: BossMech.stream: emp_slam enabled true",
                                       "Lua: BossMech.stream: bogus gives 0 results",
                                       "Lua: BossMech.stream: set_movement_params refused",
                                       "Lua: BossMech.stream: movement substate set",
                                       "qorv: scene boss_library starts", "qorv: mark standing"});
    const size_t set = run.mLog.find("Lua: BossMech.stream: movement substate set");
    ASSERT_NE(std::string::npos, set);
    EXPECT_EQ(std::string::npos, run.mLog.find("error", set)) << "no error line follows";
}

} // namespace
