// The demo's front end after the start-up level: the menu "FrontEndMenu" on
// page Main (the title, Play focused, Options and Solo, captions in
// DemoFont), and the same menu driven from remote 0 through Options and back
// to Play, or to Solo, before its attract timer would have played.
#include "tests/game/world/DemoRun.h"
#include "tests/support/SourcePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace {

// The README's frame on the front end: the title has slid in and Play has the focus.
constexpr long kMenuFrame = QorvTest::kSubtitleFrames + 60;

std::string inputFile(const char* name)
{
    return (std::filesystem::path(QorvTest::SourcePath(__FILE__)).parent_path().parent_path() / "main" / "inputs" /
            name)
        .string();
}

QORV_DEMO_STOPS("", kMenuFrame);
QORV_DEMO_STOPS("--input " + inputFile("front_end_options.input"), QorvTest::kSubtitleFrames + 110);
QORV_DEMO_STOPS("--input " + inputFile("front_end_solo.input"), QorvTest::kSubtitleFrames + 90);
QORV_DEMO_STOPS("--input " + inputFile("front_end_pointer.input"), QorvTest::kSubtitleFrames + 62);

TEST(DemoFrontEnd, TheMenuShowsItsMainPageWithPlayFocused)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(kMenuFrame);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(
        run.mLog, {"Lua: Startup.stream: faded to black", "Lua: SHELL_WII_WIDE.STREAM: GBL_SetUpLevel",
                   "Game: level \"SHELL_WII_WIDE.STREAM\" loaded (full load)", "Shell: FrontEndMenu on page Main"});
    EXPECT_EQ(std::string::npos, run.mLog.find("ReadIniFile: demo.ini")) << "read by Play only";
    ASSERT_EQ(640u, run.muWidth);
    ASSERT_EQ(480u, run.muHeight);
    QorvTest::ExpectLikeReference("demo_front_end.png", run);
}

// Down, A, Right twice, B, A: the slider moves the music volume from 100
// round to 20 (two blocks), the back handler reports it, and Play loads the
// second level before the attract timer's three seconds are up.
TEST(DemoFrontEnd, RemoteZeroOpensOptionsMovesTheMusicSliderAndPlays)
{
    const QorvTest::SDemoRun& run =
        QorvTest::DemoRun(QorvTest::kSubtitleFrames + 110, "--input " + inputFile("front_end_options.input"));
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Shell: FrontEndMenu on page Main", "Shell: FrontEndMenu on page Options",
                                       "Lua: SHELL_WII_WIDE.STREAM: volume_music 2", "Shell: FrontEndMenu on page Main",
                                       "Lua: SHELL_WII_WIDE.STREAM: Play", "ReadIniFile: demo.ini read",
                                       "Game: level \"Level2.stream\" loaded (full load)"});
}

// Down twice and A: Solo reads the one-player settings and loads the second
// level with player 0 alone, in the whole screen.
TEST(DemoFrontEnd, SoloLoadsTheSecondLevelForOnePlayer)
{
    const QorvTest::SDemoRun& run =
        QorvTest::DemoRun(QorvTest::kSubtitleFrames + 90, "--input " + inputFile("front_end_solo.input"));
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Shell: FrontEndMenu on page Main", "Lua: SHELL_WII_WIDE.STREAM: Solo",
                                       "ReadIniFile: demo_solo.ini read",
                                       "Players: player 0 drives Zeth in view 0, cameras 3 to 20",
                                       "GameSpecific: layout 1 player, wide: view 0 (0, 0, 640, 480)",
                                       "Game: level \"Level2.stream\" loaded (full load)"});
    EXPECT_EQ(std::string::npos, run.mLog.find("Players: player 1")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("SHELL_WII_WIDE.STREAM: Play")) << run.mLog;
}

// The pointer on the Options button: the zone's "ENTER" moves the focus there
// and the press opens Options, where the pointer sprite is drawn centred on
// the pointer (a white arrow in the bank "PointerBank").
TEST(DemoFrontEnd, APointerOnAZoneTakesTheFocusAndIsDrawn)
{
    const QorvTest::SDemoRun& run =
        QorvTest::DemoRun(QorvTest::kSubtitleFrames + 62, "--input " + inputFile("front_end_pointer.input"));
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Shell: FrontEndMenu on page Main", "Shell: FrontEndMenu on page Options"});
    EXPECT_EQ(std::string::npos, run.mLog.find("SHELL_WII_WIDE.STREAM: Play")) << run.mLog;
    ASSERT_EQ(640u, run.muWidth);
    unsigned int white = 0;
    for (unsigned int y = 298; y < 322; ++y)
        for (unsigned int x = 312; x < 328; ++x)
        {
            const uint8_t* p = run.Pixel(x, y);
            white += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
        }
    EXPECT_GT(white, 10u) << "the arrow's white pixels";
}

} // namespace
