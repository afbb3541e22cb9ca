// The mech walking (scene "mech_walk", Level2.stream with demo_solo.ini): the
// mech stands on GorboPad1 facing Heat1's spot with CrushCan on its way, and
// player 0 is put in it. The stick walks it forward through the trigger zone
// MechWalk (mark "walk": its orange fills view 0 from behind), then runs; A
// hops before CrushCan, which the hop lands on, and the stick turns it left
// short of the arena's far wall (mark "turned"). The whole walk stays well
// under the battery's 11 s.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kMechWalkLua = "Lua: Level2.stream: ";

// The mech's flat orange (235, 120, 30), lit or in its own shade.
bool isMechWalkOrange(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 40 && g * 10 >= r * 3 && g * 10 <= r * 7 && b * 10 <= r * 3;
}

TEST(SceneMechWalk, TheMechWalksThroughMechWalkAndItsHopCrushesTheCan)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("mech_walk");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Gorbo: GorboParams linked, blend scale 0.5, target cone cosine 0.866025",
                                       kMechWalkLua + "GBL_OnGorboEntered Gorbo", "qorv: scene mech_walk starts",
                                       // The mech's body and its belch box, each counted once.
                                       kMechWalkLua + "Gorbo entered MechWalk, 2 inside", "qorv: mark walk",
                                       kMechWalkLua + "CrushCan died, Type_None, STANDARD"});
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "MissionReport: success window up")) << "the entry completes nothing";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "CrushCan died")) << run.mLog;
}

TEST(SceneMechWalk, TheWalkShowsTheMechsOrangeFromBehind)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("mech_walk");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& walk = run.Mark("walk");
    EXPECT_GE(walk.Count(run.View(0), isMechWalkOrange), 3000u);
}

// The void's cyan beyond the arena's walls, which the walls, having no
// collision, do not keep the mech or its camera from.
bool isVoidCyan(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 200 && b >= 200 && r >= 90 && r <= 235 && std::abs(g - b) < 40;
}

// Turned, the mech still stands in the arena before its camera: its orange
// in view, and below the horizon the floor and the walls, none of the void.
TEST(SceneMechWalk, TurnedTheMechAndItsCameraStayInTheArena)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("mech_walk");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& turned = run.Mark("turned");
    ASSERT_EQ(640u, turned.muWidth);
    EXPECT_GE(turned.Count(run.View(0), isMechWalkOrange), 3000u);
    EXPECT_LT(turned.Count(0, 200, 640, 480, isVoidCyan), 1000u) << "the camera is outside the arena";
    EXPECT_LT(run.Count(0, 200, 640, 480, isVoidCyan), 1000u) << "at the end too";
    QorvTest::ExpectLikeReference("scene_mech_walk_turned.png", QorvTest::Crop(turned, {200, 120, 240, 300}));
}

} // namespace
