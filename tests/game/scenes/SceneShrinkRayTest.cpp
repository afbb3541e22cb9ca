// The shrink ray, a bonus weapon (scene "shrink_ray", from the front end):
// its code entered among the unlockables unlocks bonus 17 and A switches it
// on (mark "unlocked"); Solo starts the second level, where Zeth stands 2.5 m
// north of ShrinkBoxSpot facing it and the box spawns. 1 steps to the shrink
// ray, the pointer aims at the box (mark "aimed", view 0 looking at the two
// from the side) and B fires: the box shrinks, which the level's script hears
// as its death (mark "shrunk").
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

const QorvTest::SSceneRun& shrinkRayRun()
{
    return QorvTest::SceneRun("shrink_ray");
}

// The box's wood, its lit top or its shaded sides; not the ground's browner
// grey (more green for its red) nor Zeth's violet.
bool isShrinkBoxWood(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 40 && r > g && g > b && g * 10 >= r * 4 && g * 10 <= r * 7 && b * 10 <= r * 5;
}

TEST(SceneShrinkRay, TheUnlockedShrinkRayShrinksTheBoxInTheSoloGame)
{
    const QorvTest::SSceneRun& run = shrinkRayRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(
        run.mLog,
        {"qorv: scene shrink_ray starts", "Shell: FrontEndMenu on page unlockables",
         "Shell: ConfirmShell on page unlock_entry", "Lua: SHELL_WII_WIDE.STREAM: unlockable 16 unlocked, on",
         "qorv: mark unlocked", "Lua: SHELL_WII_WIDE.STREAM: Solo", "ReadIniFile: demo_solo.ini read",
         "Lua: Level2.stream: Zeth faces ShrinkBoxSpot", "Props: ShrinkBox spawned at -9.0 0.5 -19.0",
         "qorv: mark aimed", "Lua: Level2.stream: ShrinkBox died, Type_None, SHRINK_RAY", "qorv: mark shrunk"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "ShrinkBox died")) << run.mLog;
}

bool isShrinkRayZeth(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 60 && r > g + 12 && b > r;
}

// Seen from the side, Zeth stands left of the middle and the box right of it,
// whole; once shrunk it keeps less than half its wood.
TEST(SceneShrinkRay, TheShrunkBoxShowsLessThanHalfItsWood)
{
    const QorvTest::SSceneRun& run = shrinkRayRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SViewRect box = view.Percent(55, 50, 17, 25);
    const QorvTest::SShot& aimed = run.Mark("aimed");
    const unsigned int before = aimed.Count(box, isShrinkBoxWood);
    const unsigned int after = run.Mark("shrunk").Count(box, isShrinkBoxWood);
    EXPECT_GE(before, 3000u);
    EXPECT_LT(after * 2, before);
    EXPECT_GT(aimed.Count(view.Percent(30, 35, 15, 40), isShrinkRayZeth), 800u) << "Zeth beside it";
}

// The unlocked mark: the unlockables scrolled down to the seventeenth, its
// name ("Shrink ray", wider than a numbered "Bonus 17") and "On" on the one
// lit row, the scroll bar's thumb over its track.
TEST(SceneShrinkRay, TheUnlockablesNameTheShrinkRayOnItsLitRow)
{
    const QorvTest::SSceneRun& run = shrinkRayRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("unlocked");
    const QorvTest::SViewRect page = QorvTest::MenuPage(shot);
    const QorvTest::SViewRect lit = page.Percent(8, 56, 84, 4); // the window's sixth row
    EXPECT_GT(shot.Count(lit, QorvTest::IsMenuRowBlue), 5000u) << "the cursor's row lit";
    EXPECT_EQ(shot.Count(page.Percent(8, 31, 84, 20), QorvTest::IsMenuRowBlue), 0u) << "and no other";
    const QorvTest::SViewRect label = page.Percent(8, 56, 40, 4);
    unsigned int first = ~0u, last = 0;
    for (unsigned int x = label.x; x < label.x + label.w; ++x)
        if (shot.Count(x, label.y, x + 1, label.y + label.h, QorvTest::IsMenuWhite) > 0)
        {
            first = std::min(first, x);
            last = x;
        }
    ASSERT_LT(first, last) << "the label";
    EXPECT_GE((last - first) * 640 / page.w, 110u) << "a name as wide as \"Shrink ray\"";
    EXPECT_GT(shot.Count(page.Percent(64, 56, 10, 4), QorvTest::IsMenuWhite), 40u) << "\"On\"";
    const QorvTest::SViewRect bar = QorvTest::ScrollBarColumn(shot);
    EXPECT_GT(shot.Count(bar, QorvTest::IsMenuAmber), 100u) << "the thumb";
    EXPECT_GT(shot.Count(bar, QorvTest::IsScrollTrackSlate), 300u) << "its track";
}

} // namespace
