// The solo leg's unlock notices: once Zeth is out of the saucer the script
// fires "SoloUnlocks" (the sonic boom, Riduzizor's odd job and the map of
// Riduzizor) and "UnlockMap" again a second later. "Notifier" shows one notice
// at a time for two seconds in "NotifyText", a bordered box at the top centre:
// the unlock first, then the side mission, then the map; the second map
// trigger finds the map unlocked and adds nothing.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using QorvTest::SDemoRun;

// Zeth leaves the saucer in frame 1120 and the first notice shows at once;
// each stop lies a second into its notice's two seconds.
constexpr long kSonicFrames = 1150;
constexpr long kOddJobFrames = 1210;
constexpr long kMapFrames = 1270;
// Two seconds and the window's fade after the map's notice.
constexpr long kGoneFrames = 1340;

QORV_DEMO_STOPS(QorvTest::DemoSoloOptions(), kSonicFrames, kOddJobFrames, kMapFrames, kGoneFrames,
                QorvTest::kSoloFrames);

// NotifyText's box lies in this band of the screen.
constexpr unsigned int kNoticeX0 = 140, kNoticeY0 = 90, kNoticeX1 = 500, kNoticeY1 = 170;

bool isNoticeBorder(uint8_t r, uint8_t g, uint8_t b)
{
    constexpr int kTolerance = 24;
    return std::abs(r - 40) <= kTolerance && std::abs(g - 60) <= kTolerance && std::abs(b - 200) <= kTolerance;
}

bool isNoticeGlyph(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 230 && g >= 230 && b >= 230;
}

const SDemoRun& noticeRun(long frames)
{
    return QorvTest::DemoRun(frames, QorvTest::DemoSoloOptions());
}

std::string noticesIn(const std::string& log)
{
    std::string shown;
    for (size_t at = log.find("Notifications: "); at != std::string::npos; at = log.find("Notifications: ", at + 1))
        shown += log.substr(at, log.find('\n', at) - at + 1);
    return shown;
}

TEST(DemoNotifications, TheUnlocksAfterTheSaucerShowOneAtATimeAndTheSecondMapTriggerAddsNothing)
{
    const SDemoRun& run = noticeRun(QorvTest::kSoloFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const size_t left = run.mLog.find("UFO: player 0 left\n");
    ASSERT_NE(std::string::npos, left) << run.mLog;
    // The abduction ray's upgrade, earlier in the leg, is told too.
    EXPECT_EQ("Notifications: ABDUCTRAY_UPGRADED\n", noticesIn(run.mLog.substr(0, left)));
    EXPECT_EQ("Notifications: SONICBOOM_UNLOCKED\nNotifications: RIDUZIZOR_ODDJOB_UNLOCKED\n"
              "Notifications: MAP_UNLOCKED\n",
              noticesIn(run.mLog.substr(left)));

    // Each notice is the last one logged at its stop.
    const struct
    {
        long frames;
        const char* last;
    } stops[] = {{kSonicFrames, "SONICBOOM_UNLOCKED"},
                 {kOddJobFrames, "RIDUZIZOR_ODDJOB_UNLOCKED"},
                 {kMapFrames, "MAP_UNLOCKED"},
                 {kGoneFrames, "MAP_UNLOCKED"}};
    for (const auto& stop : stops)
    {
        const SDemoRun& at = noticeRun(stop.frames);
        ASSERT_EQ(0, at.miStatus) << at.mLog;
        const std::string shown = noticesIn(at.mLog);
        ASSERT_FALSE(shown.empty()) << stop.frames;
        const size_t lastLine = shown.rfind("Notifications: ");
        EXPECT_EQ(std::string("Notifications: ") + stop.last + "\n", shown.substr(lastLine)) << stop.frames;
    }
}

// The white of the light in the sky stands behind the middle of the box:
// glyphs are counted either side of it.
constexpr unsigned int kLightX0 = 270, kLightX1 = 371;

struct SNoticeBox
{
    unsigned int x0 = ~0u, y0 = ~0u, x1 = 0, y1 = 0; // inclusive corners of the border
    bool Found() const { return x0 < x1; }
};

SNoticeBox findNoticeBox(const SDemoRun& run)
{
    SNoticeBox box;
    for (unsigned int y = kNoticeY0; y < kNoticeY1; ++y)
        for (unsigned int x = kNoticeX0; x < kNoticeX1; ++x)
        {
            const uint8_t* p = run.Pixel(x, y);
            if (!isNoticeBorder(p[0], p[1], p[2]))
                continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    return box;
}

unsigned int glyphsBesideTheLight(const SDemoRun& run, const SNoticeBox& box)
{
    return run.Count(box.x0 + 1, box.y0 + 1, kLightX0, box.y1, isNoticeGlyph) +
           run.Count(kLightX1, box.y0 + 1, box.x1, box.y1, isNoticeGlyph);
}

TEST(DemoNotifications, NotifyTextShowsEachNoticeInItsBoxAtTheTopCentreAndIsGoneAfterTheLast)
{
    unsigned int glyphs[3] = {};
    const long showing[3] = {kSonicFrames, kOddJobFrames, kMapFrames};
    SNoticeBox shown;
    for (int i = 0; i < 3; ++i)
    {
        const SDemoRun& run = noticeRun(showing[i]);
        ASSERT_EQ(0, run.miStatus) << run.mLog;
        ASSERT_EQ(640u, run.muWidth);
        const SNoticeBox box = findNoticeBox(run);
        ASSERT_TRUE(box.Found()) << showing[i] << ": no box";
        EXPECT_NEAR(320.0, (box.x0 + box.x1) / 2.0, 2.0) << showing[i] << ": " << box.x0 << " to " << box.x1;
        EXPECT_LT(box.y1, 200u) << "at the top";
        glyphs[i] = run.Count(box.x0 + 1, box.y0 + 1, box.x1, box.y1, isNoticeGlyph);
        EXPECT_GE(glyphsBesideTheLight(run, box), 100u) << showing[i] << ": the notice's glyphs";
        shown = box;
    }
    // Three texts, three different sets of glyphs.
    EXPECT_NE(glyphs[0], glyphs[1]);
    EXPECT_NE(glyphs[1], glyphs[2]);

    const SDemoRun& gone = noticeRun(kGoneFrames);
    ASSERT_EQ(0, gone.miStatus) << gone.mLog;
    EXPECT_LT(gone.Count(kNoticeX0, kNoticeY0, kNoticeX1, kNoticeY1, isNoticeBorder), 100u) << "the box has gone";
    EXPECT_EQ(0u, glyphsBesideTheLight(gone, shown)) << "no glyphs after the last notice";
}

} // namespace
