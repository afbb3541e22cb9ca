// The game HUD of two players (scene "hud_split", Level2.stream with
// demo.ini): Zeth and Zeth2 face north, Zeth2 ten metres east of Zeth.
// Each view shows its green health bar bottom left, its minimap bottom right
// with the other alien's cyan blip (east is left of the centre, so on the
// left in view 0 and on the right in view 1) and its white cross at the
// view's centre. Aiming the disintegrator at TargetBarrel shows the red
// health arc beside view 0's cross and the amber ammunition count.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool isHudSplitGreen(uint8_t r, uint8_t g, uint8_t b)
{
    return r < 40 && g > 180 && b < 40;
}
bool isHudSplitDisc(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 18 && r <= 30 && g >= 18 && g <= 30 && b >= 26 && b <= 38;
}
bool isHudSplitCyan(uint8_t r, uint8_t g, uint8_t b)
{
    return r < 40 && g > 230 && b > 230;
}
bool isHudSplitWhite(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 250 && g >= 250 && b >= 250;
}
bool isHudSplitRed(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 240 && g < 30 && b < 30;
}
bool isHudSplitAmber(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 240 && g >= 200 && g <= 240 && b < 40;
}

TEST(SceneHudSplit, EachViewShowsItsBarMinimapAndReticuleAndAimingShowsTheArc)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("hud_split");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog, {"HUD: game HUD for 2 players, 49 of 67 objects",
                                           "qorv: scene hud_split starts", "qorv: mark start", "qorv: mark aim"});
    const QorvTest::SShot& start = run.Mark("start");
    for (unsigned int n = 0; n < 2; ++n)
    {
        SCOPED_TRACE(n);
        const QorvTest::SViewRect view = run.View(n);
        ASSERT_GT(view.w, 200u);
        // The bar bottom left; the disc of 80 pixels bottom right, centred 52 in
        // (both 3/4 as wide on a wide screen).
        EXPECT_GE(start.Count(view.x, view.y + view.h * 3 / 4, view.x + view.w / 2, view.y + view.h, isHudSplitGreen),
                  unsigned(800 * start.Squeeze()));
        const unsigned int cx = view.x + view.w - 52;
        const unsigned int cy = view.y + view.h - 52;
        EXPECT_GE(start.Count(cx - 40, cy - 40, cx + 40, cy + 40, isHudSplitDisc), unsigned(4000 * start.Squeeze()));
        const unsigned int left = start.Count(cx - 40, cy - 40, cx, cy + 40, isHudSplitCyan);
        const unsigned int right = start.Count(cx, cy - 40, cx + 40, cy + 40, isHudSplitCyan);
        EXPECT_GE(n == 0 ? left : right, 40u);
        EXPECT_EQ(0u, n == 0 ? right : left);
        const unsigned int mx = view.x + view.w / 2;
        const unsigned int my = view.y + view.h / 2;
        EXPECT_GE(start.Count(mx - 8, my - 8, mx + 8, my + 8, isHudSplitWhite), 40u) << "the cross";
    }

    const QorvTest::SShot& aim = run.Mark("aim");
    const QorvTest::SViewRect view = run.View(0);
    const unsigned int mx = view.x + view.w / 2;
    const unsigned int my = view.y + view.h / 2;
    EXPECT_GE(aim.Count(mx - 10, my - 40, mx + 60, my + 70, isHudSplitRed), 100u) << "the health arc";
    const unsigned int ammoX = view.x + view.w - 150;
    EXPECT_EQ(0u, start.Count(ammoX, view.y + 60, view.x + view.w, view.y + 84, isHudSplitAmber)) << "the zapper";
    EXPECT_GE(aim.Count(ammoX, view.y + 60, view.x + view.w, view.y + 84, isHudSplitAmber), 30u) << "the count";
}

// At the end two of the crates' rest marks lie on the ground left of Zeth
// in view 0: round spots, each row across them widest in the middle and
// narrow at the top and bottom, where a mark drawn as a flat square would
// be as wide as in its middle. A mark is a dark tint blended over the
// ground: the checker's green and brown squares both show through it.
TEST(SceneHudSplit, TheCratesMarksLieOnTheGroundAsRoundSpots)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("hud_split");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    // Darker than either ground square, and not the sky's or an alien's blue.
    const auto isMark = [](int r, int g, int b) { return r + g + b < 200 && std::max(r, g) > b + 10; };
    std::vector<unsigned int> widths;
    for (unsigned int y = 230; y < 290; ++y)
    {
        const unsigned int mark = run.Count(view.x, y, view.x + view.w / 2, y + 1, isMark);
        if (mark > 0)
            widths.push_back(mark);
    }
    ASSERT_GE(widths.size(), 6u) << "the marks' rows";
    const unsigned int widest = *std::max_element(widths.begin(), widths.end());
    EXPECT_LT(2 * widths.front(), widest);
    EXPECT_LT(2 * widths.back(), widest);
    const QorvTest::SViewRect marks = {view.x, 230, view.w / 2, 60};
    EXPECT_GE(run.Count(marks, [&](int r, int g, int b) { return isMark(r, g, b) && g > r + 8; }), 40u)
        << "a green square under a mark";
    EXPECT_GE(run.Count(marks, [&](int r, int g, int b) { return isMark(r, g, b) && r > g + 8; }), 40u)
        << "a brown square under a mark";
    EXPECT_EQ(0u, run.Count(marks, [](int r, int g, int b) { return g >= 180 && r <= 90 && b <= 90; }))
        << "no flat bright green";
}

// Each view's weapon name (the disintegrator's in view 0, the zapper's in
// view 1) ends inside its view: before the split line when the views stand
// side by side (16:9), before the screen's edge when one stands above the
// other (4:3).
TEST(SceneHudSplit, EachWeaponNameStaysInsideItsView)
{
    for (const char* aspect : {"", "--aspect 4:3"})
    {
        SCOPED_TRACE(aspect);
        const QorvTest::SSceneRun& run = QorvTest::SceneRun("hud_split", aspect);
        ASSERT_EQ(0, run.miStatus) << run.mLog;
        const QorvTest::SShot& aim = run.Mark("aim");
        for (unsigned int n = 0; n < 2; ++n)
        {
            SCOPED_TRACE(n);
            const QorvTest::SViewRect view = run.View(n);
            ASSERT_GT(view.w, 200u);
            const unsigned int right = view.x + view.w;
            // Past the view's right edge too, where a name running over it would show.
            const QorvTest::SGlyphSpan name = QorvTest::HudGlyphs(aim, view.x + view.w / 2, view.y + 47,
                                                                  std::min(right + 40, aim.muWidth), view.y + 64);
            EXPECT_GE(name.count, n == 0 ? 120u : 50u) << (n == 0 ? "DISINTEGRATOR" : "ZAPPER");
            EXPECT_LT(name.x1 + 4, right) << "inside the view";
        }
    }
}


// At either screen shape each view's top holds its own player's row: "COINS"
// and its count at the left and the energy meter (under them where the views
// stand side by side, at the right where one stands above the other), and
// nothing of the saucer's olive or the mech's orange icon shows under them on
// foot: those icons show only aboard, beside the weapon's name.
TEST(SceneHudSplit, EachViewHasItsOwnCoinsAndMeterAndNoBareSquaresUnderThem)
{
    for (const char* aspect : {"", "--aspect 4:3"})
    {
        SCOPED_TRACE(aspect);
        const QorvTest::SSceneRun& run = QorvTest::SceneRun("hud_split", aspect);
        ASSERT_EQ(0, run.miStatus) << run.mLog;
        const QorvTest::SShot& start = run.Mark("start");
        for (unsigned int n = 0; n < 2; ++n)
        {
            SCOPED_TRACE(n);
            const QorvTest::SViewRect view = run.View(n);
            const QorvTest::SGlyphSpan label =
                QorvTest::HudGlyphs(start, view.x + 36, view.y + 10, view.x + 140, view.y + 30);
            EXPECT_GE(label.count, 60u) << "COINS and its count";
            EXPECT_GE(start.Count(view.x, view.y + 8, view.x + view.w, view.y + 48,
                                  [](uint8_t r, uint8_t g, uint8_t b) { return g >= 180 && r <= 120 && b <= 120; }),
                      600u)
                << "the energy meter";
            const QorvTest::SViewRect under{view.x, view.y + 36, view.w / 2, 40};
            EXPECT_EQ(0u, start.Count(under, [](uint8_t r, uint8_t g, uint8_t b) {
                          return r >= 100 && r <= 150 && g >= 100 && g <= 150 && b < 30;
                      })) << "olive";
            EXPECT_EQ(0u, start.Count(under, [](uint8_t r, uint8_t g, uint8_t b) {
                          return r >= 240 && g >= 120 && g <= 160 && b < 30;
                      })) << "orange";
        }
    }
}

} // namespace
