// The parked saucer (scene "saucer_parked", Level2.stream with demo.ini, two
// players): Zeth stands 10 m from the saucer at LOC_UFOStartPos, facing it,
// inside the range in which a parked saucer shows itself; Zeth2 stands
// beside Zeth turned away. At mark "parked" view 0 shows the olive hull, the
// green entry beam under its hatch, and view 1 none of it. Zeth then hops,
// climbs on its jetpack, flies forward over the saucer and lets go: it comes
// down onto the hull (mark "landed") and stands on its top (mark "standing").
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The hull's flat olive (150, 150, 40), lit or in its own shade.
bool isParkedSaucerOlive(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 30 && g * 10 >= r * 8 && g * 10 <= r * 12 && b * 10 <= r * 5;
}

// The entry/exit effect's green (90, 255, 120), brighter than the ground's and
// unlike the HUD's pure green bars.
bool isParkedSaucerBeam(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 180 && r >= 40 && r * 10 <= g * 7 && b * 10 <= g * 7;
}

// The arena's brick walls, lit or blurred.
bool isParkedSceneBrick(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 110 && g * 100 >= r * 40 && g * 100 <= r * 72 && b * 100 <= r * 55;
}

// The alien's violet (120, 50, 200) and its shades.
bool isParkedSceneZeth(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 100 && r >= 60 && g * 10 <= r * 5 && g * 10 <= b * 4;
}

TEST(SceneSaucerParked, TheParkedSaucerStandsBeforeZethAndNotBehindZeth2)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("saucer_parked");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog, {"Lua: Level2.stream: Zeth {10~0.1} m from the parked saucer",
                                           "qorv: scene saucer_parked starts", "qorv: mark parked"});
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "UFO: taken")) << run.mLog;
    const QorvTest::SShot& parked = run.Mark("parked");
    EXPECT_GE(parked.Count(run.View(0), isParkedSaucerOlive), 300u);
    // Below view 1's top row, whose coin icon has the olive's shades.
    EXPECT_LT(parked.Count(run.View(1).Percent(0, 8, 100, 92), isParkedSaucerOlive), 50u);
    QorvTest::SViewRect sky = run.View(0); // the saucer stands above the horizon
    sky.h /= 2;
    EXPECT_GE(parked.Count(sky, isParkedSaucerBeam), 200u) << "the entry beam of the landed saucer";
    // Each view of the split screen draws the static world as its own camera
    // sees it: the east wall stands behind the saucer in view 0, though
    // Zeth2's view, culled last, looks away from it.
    EXPECT_GE(parked.Count(run.View(0), isParkedSceneBrick), 5000u) << "the east wall behind the saucer";
}

// The parked saucer is solid: Zeth, flown onto it, stands on its top, 4.2 m
// up (the hull's centre 3.7 m up and the body 0.45 m above it), not fallen
// through to the ground under it; view 0 looks past Zeth at the east wall, 4 m
// beyond the saucer, not out over the arena's edge.
TEST(SceneSaucerParked, ZethJetpacksOntoTheParkedSaucerAndStandsOnItsTop)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("saucer_parked");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(
        run.mLog, {"qorv: mark parked", "qorv: mark landed",
                   "Lua: Level2.stream: Zeth stands {4.2~0.3} m above the ground, {1.2~1.5} m from the saucer's centre",
                   "Lua: Level2.stream: the saucer's centre {3.7~0.1} m above the ground", "qorv: mark standing"});
    const QorvTest::SViewRect view = run.View(0);
    QorvTest::SViewRect top = view;
    top.h /= 2;
    QorvTest::SViewRect bottom = top;
    bottom.y = view.y + view.h / 2;
    EXPECT_GE(run.Mark("landed").Count(top, isParkedSceneZeth), 300u) << "coming down over the hull";
    const QorvTest::SShot& standing = run.Mark("standing");
    EXPECT_GE(standing.Count(bottom, isParkedSaucerOlive), 6000u) << "the hull under Zeth's feet";
    EXPECT_GE(standing.Count(view, isParkedSceneBrick), 20000u) << "the east wall beyond it";
    EXPECT_LT(run.Mark("parked").Count(bottom, isParkedSaucerOlive), 2000u);
}

} // namespace
