// The start-up level's welcome conversation as a scene: its first line shows
// in "SubtitleWindow" (a box framed from "WindowBorder", centred in the lower
// third, white DemoFont glyphs inside) while the mark "line1" is taken, then
// its second line, and the screen fades to black without the front end.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct SBox
{
    unsigned int x0 = ~0u, y0 = ~0u, x1 = 0, y1 = 0; // inclusive corners
    unsigned int border = 0;                         // border-coloured pixels
};

bool isBorder(const uint8_t* p)
{
    constexpr int kTolerance = 24;
    return std::abs(p[0] - 40) <= kTolerance && std::abs(p[1] - 60) <= kTolerance && std::abs(p[2] - 200) <= kTolerance;
}

SBox findBox(const QorvTest::SShot& shot)
{
    SBox box;
    for (unsigned int y = 0; y < shot.muHeight; ++y)
        for (unsigned int x = 0; x < shot.muWidth; ++x)
            if (isBorder(shot.Pixel(x, y)))
            {
                ++box.border;
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    return box;
}

TEST(SceneSubtitles, BothLinesShowInOrderAndTheSceneStaysOutOfTheFrontEnd)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("subtitles");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {
                                          "Lua: Startup.stream: GBL_SetUpLevel",
                                          "Lua: Startup.stream: conversation DemoWelcome line 1",
                                          "qorv: scene subtitles starts",
                                          "qorv: mark line1",
                                          "Lua: Startup.stream: conversation DemoWelcome line 2",
                                          "Lua: Startup.stream: conversation DemoWelcome done",
                                          "Lua: Startup.stream: faded to black",
                                      });
    // The scene's set-up leaves out the long story's splash and cutscene.
    EXPECT_EQ(std::string::npos, run.mLog.find("queueing video splash")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("Intro cutscene")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("SHELL_WII")) << "no front end\n" << run.mLog;
}

TEST(SceneSubtitles, TheFirstLineShowsInABorderedBoxCentredInTheLowerThird)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("subtitles");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("line1");
    ASSERT_EQ(640u, shot.muWidth);
    const SBox box = findBox(shot);
    ASSERT_GT(box.border, 0u) << "no border pixels";
    EXPECT_GE(box.y0, 320u) << "the box lies in the lower third";
    EXPECT_NEAR(320.0, (box.x0 + box.x1) / 2.0, 2.0) << "centred: " << box.x0 << " to " << box.x1;
    // A frame all round: the border's pixels outnumber the box's perimeter.
    EXPECT_GE(box.border, 2u * ((box.x1 - box.x0) + (box.y1 - box.y0))) << box.border;
    const unsigned int glyphs = shot.Count(box.x0 + 1, box.y0 + 1, box.x1, box.y1, [](uint8_t r, uint8_t g, uint8_t b) {
        return r >= 230 && g >= 230 && b >= 230;
    });
    EXPECT_GE(glyphs, 300u) << "the line's glyphs";
    QorvTest::ExpectLikeReference("demo_subtitle.png", shot);
    // At the end the screen has faded to black: no box is left.
    EXPECT_LT(findBox(run).border, 100u);
}

} // namespace
