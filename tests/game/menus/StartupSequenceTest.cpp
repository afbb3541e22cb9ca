// The boot movies: queued for the screen shape with the HOME menu blocked;
// missing from the disc, each counts as ended, so the block is released and
// the front end asked for at once. The placed skip button counts from 1 and
// gives the old one back when it goes.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/main/Game.h"
#include "framework/media/VideoManager.h"
#include "framework/render/RenderSys.h"
#include "framework/screen/HomeMenu.h"
#include "game/menus/CVideoManagerParams.h"
#include "game/menus/StartupSequence.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

class StartupSequenceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        VideoManager::Flush();
        mfSavedAspect = RenderSys::GetScreenAspectRatio();
    }
    void TearDown() override
    {
        VideoManager::Flush();
        Game::CancelLevelChangeRequest();
        RenderSys::SetScreenAspectRatio(mfSavedAspect);
        QorvTest::ResetGameState();
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    float mfSavedAspect = 0.0f;
};

TEST_F(StartupSequenceTest, MoviesMissingFromTheDiscEndAtOnceAndReleaseTheHomeBlock)
{
    for (const bool wide : {true, false})
    {
        DiscScratch disc; // holds no movie
        disc.Mount();
        QorvTest::LogCapture log;
        RenderSys::SetScreenAspectRatio(wide ? RenderSys::kAspectRatioWide : RenderSys::kAspectRatioStandard);
        const int blocks = HomeMenu::m_DisallowCount;
        StartupSequence::StartupSequenceBegin();
        EXPECT_EQ(blocks + 1, HomeMenu::m_DisallowCount);
        EXPECT_TRUE(StartupSequence::IsRunning());
        StartupSequence::StartupSequenceBegin();
        EXPECT_EQ(blocks + 1, HomeMenu::m_DisallowCount) << "a second start queues nothing";
        for (int frame = 0; frame < 10 && StartupSequence::IsRunning(); ++frame)
            VideoManager::Update(1.0f / 30.0f);
        EXPECT_FALSE(StartupSequence::IsRunning());
        EXPECT_EQ(blocks, HomeMenu::m_DisallowCount) << "HOME is allowed again";
        EXPECT_TRUE(Game::IsLevelQueuedForLoad()) << "the front end";
        const std::vector<std::string> info = log.Texts(Qorv::Log::kInfo);
        EXPECT_TRUE(Has(info, wide ? "StartupSequence: 5 movies queued, wide screen"
                                   : "StartupSequence: 5 movies queued, standard screen"));
        const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
        EXPECT_TRUE(Has(warnings, wide ? "VideoManager: no video \"01BOOTWS\" for language \"ENG\""
                                       : "VideoManager: no video \"01BOOT\" for language \"ENG\""))
            << "the localised movie in the console's language";
        Game::CancelLevelChangeRequest();
    }
}

// A level change flushing the queue mid-sequence ends it without the front
// end: HOME is allowed again and a later start queues the movies anew.
TEST_F(StartupSequenceTest, AFlushedSequenceReleasesTheHomeBlockAndCanStartAgain)
{
    DiscScratch disc;
    disc.Mount();
    const int blocks = HomeMenu::m_DisallowCount;
    StartupSequence::StartupSequenceBegin();
    ASSERT_TRUE(StartupSequence::IsRunning());
    VideoManager::Flush();
    EXPECT_FALSE(StartupSequence::IsRunning());
    EXPECT_EQ(blocks, HomeMenu::m_DisallowCount);
    EXPECT_FALSE(Game::IsLevelQueuedForLoad()) << "no front end";
    QorvTest::LogCapture log;
    StartupSequence::StartupSequenceBegin();
    EXPECT_TRUE(StartupSequence::IsRunning());
    const std::vector<std::string> info = log.Texts(Qorv::Log::kInfo);
    EXPECT_EQ(1, std::count_if(info.begin(), info.end(),
                               [](const std::string& line) { return line.find("movies queued") != std::string::npos; }));
    VideoManager::Flush();
}

// Exposes the init step and the stream's value.
struct SkipParams : CVideoManagerParams
{
    using CVideoManagerParams::_onInit;
    void SetStreamValue(int value) { miSkipButton = value; }
};

TEST_F(StartupSequenceTest, TheSkipButtonCountsFromOneAndTheOldOneComesBack)
{
    const int saved = VideoManager::GetSkipButton();
    VideoManager::SetSkipButton(1);
    {
        SkipParams params;
        params.SetStreamValue(0);
        EXPECT_EQ(0u, params._onInit());
        EXPECT_EQ(-1, VideoManager::GetSkipButton()) << "0: any button";
        {
            SkipParams inner;
            inner.SetStreamValue(4);
            EXPECT_EQ(0u, inner._onInit());
            EXPECT_EQ(3, VideoManager::GetSkipButton());
        }
        EXPECT_EQ(-1, VideoManager::GetSkipButton());
        SkipParams never; // never initialised: it took nothing over and gives nothing back
    }
    EXPECT_EQ(1, VideoManager::GetSkipButton());
    VideoManager::SetSkipButton(saved);
}

} // namespace
