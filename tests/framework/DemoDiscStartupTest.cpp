// The demo disc's start-up level, run through the frame loop with a manual
// clock: its splash clip, intro cutscene and welcome conversation come in
// order, and only then does it ask for the second level.
#include "GameTestSupport.h"

#include "engine/core/FileIO.h"
#include "engine/core/Language.h"
#include "engine/core/Memory.h"
#include "engine/core/StringTableManager.h"
#include "engine/gfx/RenderContext.h"
#include "framework/CCutscene.h"
#include "framework/ConversationManager.h"
#include "framework/Game.h"
#include "framework/Lua.h"
#include "framework/VideoManager.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kTick = 0.0333667;

// The script's printed steps, in order.
std::vector<std::string> scriptLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Lua: ", 0) == 0)
            lines.push_back(line.substr(5));
    return lines;
}

class DemoDiscStartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        VideoManager::Flush();
        Qorv::SetCurrentLanguage("ENG");
        ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QORV_DEMO_DISC));
        // Other tests of this process may have shut these down: set up as at game start.
        if (!Qorv::StringTableManager::IsInitialised())
        {
            ASSERT_TRUE(Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG"));
        }
        ConversationManager::Shutdown();
        ConversationManager::Init("CONV", "ENG", 0, 3);
        ConversationManager::SetButtonSource(nullptr);
        ConversationManager::EnableSubtitles(true);
    }
    void TearDown() override
    {
        VideoManager::Flush();
        Game::RequestLoadLevel("none.stream", nullptr, false);
        testing::internal::CaptureStderr();
        Game::_doLevelChange();
        testing::internal::GetCapturedStderr();
        QorvTest::ResetGameState();
        Game::sbLevelPresent = false;
    }
    // One frame a tick long; without a render context the video is drawn here.
    void Frame()
    {
        mClock.Advance(kTick);
        Game::Run();
        if (!Qorv::RenderContext::smpCurrent)
            VideoManager::Render();
    }

    QorvTest::ManualClock mClock;
};

TEST_F(DemoDiscStartupTest, TheStartupLevelPlaysItsSequenceThenLoadsTheSecondLevel)
{
    testing::internal::CaptureStderr();
    Game::RequestLoadLevel("Startup.stream", nullptr, false);
    bool videoPlayed = false;
    auto inLevel2 = [] {
        return std::strcmp(Game::sszStreamFile, "Level2.stream") == 0 && !Game::IsLevelQueuedForLoad();
    };
    for (int frame = 0; frame < 60 && !inLevel2(); ++frame)
    {
        Frame();
        videoPlayed = videoPlayed || VideoManager::IsPlaying();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_STREQ("Level2.stream", Game::sszStreamFile) << log;
    EXPECT_TRUE(Game::IsLevelPresent()) << log;
    EXPECT_TRUE(videoPlayed);
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    // The cutscene starts at the first tick, which may come before or after the
    // clip (it holds the simulation); its events wait until the clip is over.
    std::vector<std::string> lines = scriptLines(log);
    const std::vector<std::string> start = {"Startup.stream: playing cutscene Intro", "Intro cutscene: start"};
    auto started = std::search(lines.begin(), lines.end(), start.begin(), start.end());
    ASSERT_NE(lines.end(), started) << log;
    EXPECT_LT(std::distance(lines.begin(), started), 4);
    lines.erase(started, started + 2);
    const std::vector<std::string> expected = {
        "Startup.stream: GBL_SetUpLevel",
        "Startup.stream: queueing video splash",
        "Startup.stream: video splash done",
        "Intro cutscene: title",
        "Intro cutscene: boom",
        "Intro cutscene: end",
        "Startup.stream: conversation DemoWelcome line 1",
        "Startup.stream: conversation DemoWelcome line 2",
        "Startup.stream: conversation DemoWelcome done",
        "Startup.stream: requesting Level2.stream",
        "Level2.stream: GBL_SetUpLevel, sin 90 =\t1",
    };
    EXPECT_EQ(expected, lines) << log;
}

TEST_F(DemoDiscStartupTest, ScriptsSkipThroughTheLevelsCutscene)
{
    testing::internal::CaptureStderr();
    Game::RequestLoadLevel("Startup.stream", nullptr, false);
    Game::_doLevelChange(); // no frame runs: the set-up timer has not fired
    ASSERT_TRUE(Game::IsLevelPresent()) << testing::internal::GetCapturedStderr();
    const char* play = "game.cutscene_play('Intro') game.cutscene_skip_to_next_keyframe()";
    ASSERT_EQ(0, Lua::LoadBuffer(play, int(std::strlen(play))));
    CCutscene* cutscene = CCutscene::GetActiveCutscene();
    ASSERT_NE(nullptr, cutscene);
    EXPECT_FALSE(cutscene->CutsceneHasEnded());
    const char* end = "game.cutscene_skip_to_end()";
    ASSERT_EQ(0, Lua::LoadBuffer(end, int(std::strlen(end))));
    EXPECT_TRUE(cutscene->CutsceneHasEnded());
    ASSERT_EQ(0, Lua::LoadBuffer(end, int(std::strlen(end)))); // none playing: nothing
    const std::vector<std::string> lines = scriptLines(testing::internal::GetCapturedStderr());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("Intro cutscene: start", lines[lines.size() - 3]);
    EXPECT_EQ("Intro cutscene: end", lines[lines.size() - 2]);
    EXPECT_EQ("Startup.stream: conversation DemoWelcome line 1", lines.back()); // the end script ran
}

} // namespace
