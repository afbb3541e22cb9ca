// The Tower of the second level collapses six seconds in (level frame 180),
// seen in view 1 (Zeth2 stands; Zeth walks through view 0 meanwhile) beyond
// the barrels, right of the Beacon: half a second later it has sunk part way
// and fades, at 1.2 s its rubble rises, drawn white while it blends in, and
// from 2 s on the cyan heap of rubble lies where it stood, to the end of the
// README's run, where view 0 looks at it from behind Zeth on the Coin's spot.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using QorvTest::SDemoRun;
using QorvTest::SViewRect;

// The level's first frame, and the frame of the collapse's clock time.
constexpr long kLevelStart = 22 + QorvTest::kLeadInFrames;
constexpr long kCollapseStart = kLevelStart + 180;

// The intact tower's shaded blue-grey, the rubble's cyan (no red in it, so its
// shaded sides never pass for the Beacon's dark red), and the white that the
// constant-colour blend draws.
bool TowerBlue(int r, int g, int b)
{
    return b > r + 15 && b > g + 15 && b < 150;
}
bool RubbleCyan(int r, int g, int b)
{
    return r < 50 && b > 180 && g > 120 && b > g + 15;
}
bool BlendWhite(int r, int g, int b)
{
    return r > 200 && g > 200 && b > 200;
}

struct SAreas
{
    SViewRect upper; // where the standing tower rises above the barrels
    SViewRect lower; // where the rubble lies
    SViewRect view;
};

// In view 1, some twenty metres off.
SAreas areas(const SDemoRun& shot)
{
    const SViewRect view = shot.View(1);
    return {{view.x + 190, 120, 42, 80}, {view.x + 180, 195, 65, 37}, view};
}

QORV_DEMO_STOPS("", kCollapseStart - 4, kCollapseStart + 16, kCollapseStart + 36, kCollapseStart + 66,
                QorvTest::kFiredFrames);

TEST(DemoBuilding, TheTowerSinksItsRubbleRisesAndLiesInViewZero)
{
    struct
    {
        long frame;
        const char* moment;
    } const times[] = {{kCollapseStart - 4, "standing"},
                       {kCollapseStart + 16, "0.5 s"},
                       {kCollapseStart + 36, "1.2 s"},
                       {kCollapseStart + 66, "2 s"}};
    unsigned int blue[4], white[4], cyan[4];
    for (int i = 0; i < 4; ++i)
    {
        const SDemoRun& shot = QorvTest::DemoRun(times[i].frame);
        ASSERT_EQ(0, shot.miStatus) << shot.mLog;
        ASSERT_EQ(640u, shot.muWidth);
        const SAreas a = areas(shot);
        ASSERT_GT(a.view.w, 0u) << shot.mLog;
        blue[i] = shot.Count(a.upper, TowerBlue);
        white[i] = shot.Count(a.lower, BlendWhite);
        cyan[i] = shot.Count(a.view, RubbleCyan);
        SCOPED_TRACE(times[i].moment);
        EXPECT_EQ(i >= 1, shot.mLog.find("Lua: Level2.stream: GBL_OnBuildingDestroyed Tower\n") != std::string::npos);
    }
    EXPECT_GE(blue[0], 200u) << "the tower stands";
    EXPECT_EQ(0u, cyan[0]);
    EXPECT_GE(blue[1], 30u) << "half a second in it has sunk part way";
    EXPECT_LT(blue[1], blue[0] / 2);
    EXPECT_EQ(0u, cyan[1]) << "the rubble is still below the ground";
    EXPECT_LT(blue[2], 10u) << "at 1.2 s the tower is down";
    EXPECT_GE(white[2], 10u) << "and the rubble rises, white while it blends in";
    EXPECT_EQ(0u, cyan[2]);
    EXPECT_GE(cyan[3], 15u) << "from 2 s the cyan rubble lies there, behind the barrels";
    EXPECT_LT(white[3], 10u);
}

TEST(DemoBuilding, TheReadmeRunEndsWithTheRubbleAndNoTower)
{
    const SDemoRun& shot = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(0, shot.miStatus) << shot.mLog;
    const SAreas a = areas(shot);
    ASSERT_GT(a.view.w, 0u) << shot.mLog;
    EXPECT_EQ(0u, shot.Count(a.upper, TowerBlue));
    // View 0, from behind Zeth, sees the heap ahead, past the Beacon's barrels.
    EXPECT_GE(shot.Count(shot.View(0), RubbleCyan), 100u);
}

} // namespace
