// The boss mech's script table (scene "boss_library", BossMech.stream with
// demo_solo.ini): the boss is enabled at BossSpot and the scene's script
// tries "mechboss": an action enabled by a name in capitals reads back
// enabled, an unknown name gives no result, a call with too few arguments is
// refused as a script error that pcall catches, and the pathing sub-state
// takes the sprint. Nothing is pressed; Zeth stands 30 m north of the boss,
// facing it; view 0 looks over Zeth from behind (mark "standing": the boss
// whole above the middle of the view, Zeth before it).
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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

// The boss's steel grey (90, 90, 110), a little more blue than red and green.
bool isBossLibrarySteel(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 12 && r <= 130 && std::abs(r - g) <= 8 && b >= g + 6 && b <= g + 45;
}

bool isBossLibraryZeth(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 60 && r > g + 12 && b > r;
}

// The boss whole above the view's middle, nothing of it at the top edge, and
// Zeth before it, lower left.
TEST(SceneBossLibrary, TheBossStandsInViewBeforeZeth)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("boss_library");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& standing = run.Mark("standing");
    const QorvTest::SViewRect view = run.View(0);
    EXPECT_GE(standing.Count(view.Percent(35, 20, 20, 30), isBossLibrarySteel), 1500u) << "the boss";
    EXPECT_EQ(0u, standing.Count(view.Percent(35, 0, 20, 20), isBossLibrarySteel)) << "its head inside the frame";
    EXPECT_GE(standing.Count(view.Percent(25, 55, 15, 35), isBossLibraryZeth), 1000u) << "Zeth before it";
    // After the opening fade from black: the grass's green checks in full light.
    const auto grass = [](uint8_t r, uint8_t g, uint8_t b) { return g >= 110 && g >= r + 30 && g >= b + 50; };
    EXPECT_GE(standing.Count(view.Percent(30, 60, 40, 40), grass), 5000u) << "the ground in full light";
}

} // namespace
