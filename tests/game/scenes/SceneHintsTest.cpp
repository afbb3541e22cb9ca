// Popup hints (scene "hints", Level2.stream with demo_solo.ini): the jump hint
// shows in "HintWindow" (framed from "WindowBorder", white DemoFont glyphs) at
// the top centre of view 0 until Zeth's jump falls, which ends it completed;
// in the summoned mech's entry zone the entry hint shows by itself and times
// out six seconds later. The level script hears both ends and logs them; no
// word of them reaches the screen.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const QorvTest::SSceneRun& hintsRun()
{
    return QorvTest::SceneRun("hints");
}

// The hint window's band: the top of the screen, centred.
constexpr unsigned int kHintBandX0 = 120, kHintBandY0 = 20, kHintBandX1 = 520, kHintBandY1 = 150;

bool isHintBorder(uint8_t r, uint8_t g, uint8_t b)
{
    constexpr int kTolerance = 24;
    return std::abs(r - 40) <= kTolerance && std::abs(g - 60) <= kTolerance && std::abs(b - 200) <= kTolerance;
}

bool isHintGlyph(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 230 && g >= 230 && b >= 230;
}

struct SHintBox
{
    unsigned int x0 = ~0u, y0 = ~0u, x1 = 0, y1 = 0; // inclusive corners of the border
    unsigned int border = 0;
};

SHintBox findHintBox(const QorvTest::SShot& shot)
{
    SHintBox box;
    for (unsigned int y = kHintBandY0; y < kHintBandY1; ++y)
        for (unsigned int x = kHintBandX0; x < kHintBandX1; ++x)
        {
            const uint8_t* p = shot.Pixel(x, y);
            if (!isHintBorder(p[0], p[1], p[2]))
                continue;
            ++box.border;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    return box;
}

TEST(SceneHints, TheJumpEndsItsHintCompletedAndTheEntryHintTimesOutByItself)
{
    const QorvTest::SSceneRun& run = hintsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog,
                                {"qorv: scene hints starts", "qorv: mark jump_hint",
                                 "Lua: Level2.stream: GBL_HintCompleted HintJump completed", "qorv: mark after",
                                 "Lua: Level2.stream: GBL_HintCompleted HintMechEnter timed"});
}

TEST(SceneHints, TheJumpHintShowsAtTheTopCentreAndHasGoneOnceItEnds)
{
    const QorvTest::SSceneRun& run = hintsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shown = run.Mark("jump_hint");
    const SHintBox box = findHintBox(shown);
    ASSERT_GT(box.border, 0u) << "no hint window";
    EXPECT_NEAR(320.0, (box.x0 + box.x1) / 2.0, 3.0) << box.x0 << " to " << box.x1;
    EXPECT_GE(box.border, 2u * ((box.x1 - box.x0) + (box.y1 - box.y0))) << "a whole frame";
    EXPECT_GE(shown.Count(box.x0 + 1, box.y0 + 1, box.x1, box.y1, isHintGlyph), 100u) << "the glyphs of its text";
    // Both lines ("Press A to", "jump") stand clear of the frame's bottom edge.
    unsigned int lastGlyphRow = 0;
    for (unsigned int y = box.y0 + 1; y < box.y1; ++y)
        if (shown.Count(box.x0 + 1, y, box.x1, y + 1, isHintGlyph) > 0)
            lastGlyphRow = y;
    EXPECT_LE(lastGlyphRow + 8, box.y1) << "above the bottom border";

    EXPECT_LT(findHintBox(run.Mark("after")).border, 50u) << "the window has gone";
}

// How a hint ended is the log's ("completed", "timed"): no word of it shows
// low in the middle of the screen once the jump hint has ended, nor after
// the entry hint has timed out.
TEST(SceneHints, NoWordOfAHintsEndShowsOnScreen)
{
    const QorvTest::SSceneRun& run = hintsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    ASSERT_NE(std::string::npos, run.mLog.find("GBL_HintCompleted HintMechEnter timed")) << "the answer in the log";
    const auto wordGlyphs = [](const QorvTest::SShot& shot) { return shot.Count(250, 413, 390, 432, isHintGlyph); };
    EXPECT_LT(wordGlyphs(run.Mark("after")), 10u) << "completed";
    EXPECT_LT(wordGlyphs(run), 10u) << "timed";
}

} // namespace
