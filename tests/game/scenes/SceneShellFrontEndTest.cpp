// The front end as scenes on the shell stream. "frontend": the menu
// "FrontEndMenu" on page Main (the title, Play focused, captions in
// DemoFont); the pointer on Options takes the focus and A opens it, the
// arrow drawn where it points; the music slider moves from 100 round to two
// blocks, B reports it, and Play sets up the save files and loads the second
// level. "frontend_solo": Solo loads the second level for one player.
#include "game/main/CQexSaveData.h"
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

const std::string kShell = "Lua: SHELL_WII_WIDE.STREAM: ";

uint32_t be32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

TEST(SceneShellFrontEnd, TheMenuShowsItsMainPageWithPlayFocused)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("frontend");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kShell + "GBL_SetUpLevel", "qorv: scene frontend starts",
                                       "Game: level \"SHELL_WII_WIDE.STREAM\" loaded (full load)",
                                       "Shell: FrontEndMenu on page Main", "qorv: mark main"});
    EXPECT_GT(run.mLog.find("ReadIniFile: demo.ini"), run.mLog.find("qorv: mark main")) << "read by Play only";
    const QorvTest::SShot& shot = run.Mark("main");
    ASSERT_EQ(640u, shot.muWidth);
    ASSERT_EQ(480u, shot.muHeight);
    QorvTest::ExpectLikeReference("demo_front_end.png", shot);
}

// Above the buttons the game's name in large amber letters; the pointer,
// which starts at the screen's centre, stands in the gap between Play and
// the row below, over no button.
TEST(SceneShellFrontEnd, TheTitleNamesTheGameAndThePointerCoversNoButton)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("frontend");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("main");
    const QorvTest::SViewRect page = QorvTest::MenuPage(shot);
    EXPECT_GT(shot.Count(page.Percent(30, 10, 40, 14), QorvTest::IsMenuAmber), 1200u) << "\"Qorv\"";
    const QorvTest::SViewRect pointer = page.Percent(47, 46, 6, 8);
    EXPECT_GT(shot.Count(pointer, QorvTest::IsMenuWhite), 10u) << "the pointer";
    const auto coloured = [](uint8_t r, uint8_t g, uint8_t b) {
        return std::max({r, g, b}) - std::min({r, g, b}) > 40;
    };
    EXPECT_EQ(shot.Count(pointer, coloured), 0u) << "no button under it";
}

// Each button's caption fits inside it: the longest, "Multiplayer" (its button
// 200 pixels wide about x = 530, y = 370), leaves a margin at both ends.
TEST(SceneShellFrontEnd, TheLongestCaptionFitsInsideItsButton)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("frontend");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("main");
    const auto white = [](int r, int g, int b) { return std::min({r, g, b}) >= 230; };
    // x of the 640 x 480 menu as drawn: narrowed about the middle on a wide screen.
    const auto at = [&](int x) { return unsigned(320.0f + float(x - 320) * shot.Squeeze()); };
    EXPECT_GE(shot.Count(at(438), 355, at(622), 386, white), unsigned(150 * shot.Squeeze())) << "the caption";
    EXPECT_EQ(0u, shot.Count(at(428), 355, at(438), 386, white)) << "its left end";
    EXPECT_EQ(0u, shot.Count(at(622), 355, at(632), 386, white)) << "its right end";
}

// The letters with tails hang them below the line: under the foot of the
// capital that starts "Multiplayer" and "Options", the p's and the y's tails
// show, where a caption of letters without tails leaves nothing.
TEST(SceneShellFrontEnd, TheCaptionsLettersWithTailsHangThemBelowTheLine)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("frontend");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("main");
    const auto white = [&](unsigned int x, unsigned int y) {
        const uint8_t* p = shot.Pixel(x, y);
        return std::min({p[0], p[1], p[2]}) >= 230;
    };
    const struct
    {
        const char* caption;
        unsigned int x0, y0, x1, y1; // inside its button
        unsigned int tails;          // the tails' pixels at least
    } cases[] = {{"Multiplayer", 438, 355, 622, 390, 6}, {"Options", 228, 295, 412, 330, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.caption);
        unsigned int first = c.x1, foot = 0;
        for (unsigned int x = c.x0; x < c.x1 && first == c.x1; ++x)
            for (unsigned int y = c.y0; y < c.y1; ++y)
                first = white(x, y) ? x : first;
        ASSERT_LT(first, c.x1) << "the caption";
        for (unsigned int x = first; x < first + 12; ++x)
            for (unsigned int y = c.y0; y < c.y1; ++y)
                foot = white(x, y) ? std::max(foot, y) : foot;
        EXPECT_GE(shot.Count(c.x0, foot + 1, c.x1, c.y1, [](int r, int g, int b) { return std::min({r, g, b}) >= 230; }),
                  c.tails);
    }
}

// The pointer on the Options button: the zone's "ENTER" moves the focus there
// and the press opens Options, where the pointer sprite is drawn centred on
// the pointer (a white arrow in the bank "PointerBank").
TEST(SceneShellFrontEnd, APointerOnAZoneTakesTheFocusAndIsDrawn)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("frontend");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Shell: FrontEndMenu on page Main", "qorv: mark main",
                                       "Shell: FrontEndMenu on page Options", "qorv: mark pointer"});
    EXPECT_GT(run.mLog.find(kShell + "Play"), run.mLog.find("qorv: mark pointer")) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("pointer");
    ASSERT_EQ(640u, shot.muWidth);
    const unsigned int white =
        shot.Count(312, 298, 328, 322, [](uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g > 200 && b > 200; });
    EXPECT_GT(white, 10u) << "the arrow's white pixels";
}

// Right twice on the slider moves the music volume from 100 round to 20 (two
// blocks), the back handler reports it, and Play loads the second level.
TEST(SceneShellFrontEnd, OptionsMovesTheMusicSliderAndPlayLoadsTheSecondLevel)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("frontend");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Shell: FrontEndMenu on page Options", kShell + "volume_music 2",
                                       "Shell: FrontEndMenu on page Main", kShell + "Play",
                                       "ReadIniFile: demo.ini read",
                                       "Game: level \"Level2.stream\" loaded (full load)"});
}

// Play on a fresh save directory sets up five empty slots and the banner
// before the second level loads.
TEST(SceneShellFrontEnd, PlayMakesTheBannerAndFiveEmptySlots)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("frontend");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kShell + "Play", "Save: banner.bin created, slots 1-5 empty",
                                       "Game: level \"Level2.stream\" loaded (full load)"});

    ASSERT_EQ(run.mSaves.count("banner.bin"), 1u);
    const std::string& banner = run.mSaves.at("banner.bin");
    ASSERT_EQ(banner.size(), 29344u);
    EXPECT_EQ(banner.substr(32, 10), std::string("\0Q\0o\0r\0v\0\0", 10)) << "\"MS_GameName\"";
    EXPECT_EQ(banner.substr(96, 4), std::string("\0D\0e", 4)) << "\"MS_GameName_Comment\"";
    // The pictures of the shell stream's "SaveBanner" block: opaque pixels
    // have the top bit of their RGB5A3 word set.
    EXPECT_EQ(static_cast<uint8_t>(banner[160]) & 0x80, 0x80);
    EXPECT_EQ(static_cast<uint8_t>(banner[160 + 24576]) & 0x80, 0);
    EXPECT_NE(banner.find_first_not_of('\0', 160 + 24576), std::string::npos) << "the icon has pixels";
    for (unsigned int slot = 1; slot <= 5; ++slot)
    {
        const std::string name = "Slot" + std::to_string(slot);
        ASSERT_EQ(run.mSaves.count(name), 1u) << name;
        const std::string& record = run.mSaves.at(name);
        ASSERT_EQ(record.size(), 16384u) << name;
        const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
        EXPECT_EQ(be32(record, 0), CQexSaveData::Checksum(bytes + 4, 16380)) << name;
        EXPECT_EQ(be32(record, 8), 12u) << name;
        EXPECT_EQ(static_cast<int32_t>(be32(record, 12)), -1) << name << " holds no map";
    }
    ASSERT_EQ(run.mSaves.count("metadata"), 1u);
    const std::string& metadata = run.mSaves.at("metadata");
    ASSERT_EQ(metadata.size(), 16384u);
    for (unsigned int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(static_cast<int32_t>(be32(metadata, 32 * slot + 4)), -1) << "slot " << slot + 1 << " is empty";
}

// Down twice and A: Solo reads the one-player settings and loads the second
// level with player 0 alone, in the whole screen.
TEST(SceneShellFrontEnd, SoloLoadsTheSecondLevelForOnePlayer)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("frontend_solo");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Shell: FrontEndMenu on page Main", kShell + "Solo",
                                       "ReadIniFile: demo_solo.ini read",
                                       "Players: player 0 drives Zeth in view 0, cameras 3 to 20",
                                       "GameSpecific: layout 1 player, wide: view 0 (0, 0, 640, 480)",
                                       "Game: level \"Level2.stream\" loaded (full load)"});
    EXPECT_EQ(std::string::npos, run.mLog.find("Players: player 1")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find(kShell + "Play")) << run.mLog;
}

} // namespace
