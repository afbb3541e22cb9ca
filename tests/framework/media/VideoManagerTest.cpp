/*
 * Plays generated clips through the video manager one step at a time and checks what each playback
 * leaves behind. A test writes clip bytes to a scratch disc, queues a name with an agent and then
 * steps a manual clock, the pad, the manager and the drawing together. The results show in shared
 * fixture state: how often the agent ran, whether it was deleted, and the highest number of pause
 * requests seen. Later tests run the whole game loop instead, and some of those compare pixels
 * read back from the screen. Much of the state is global, so setup and teardown both flush the
 * manager and reset the game.
 */
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/system/Agent.h"
#include "engine/core/text/Language.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/VideoPlayer.h"
#include "engine/input/Controller.h"
#include "engine/input/Controls.h"
#include "engine/shell/Variable.h"
#include "framework/main/Game.h"
#include "framework/media/VideoManager.h"
#include "framework/render/RenderSys.h"
#include "framework/screen/HomeMenu.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "platform/GpuBackend.h"
#include "platform/HostDisc.h"
#include "platform/PlatformInput.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/ManualClock.h"
#include "tools/lib/video/VideoClipWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace Input = Qorv::PlatformInput;

// One step of the clock and of the manager. The tests count on one clip frame per step, so five
// steps leave the player at frame 5.
constexpr float kVideoFrame = 1.0f / 30.0f;

// The clip is square, with side as both width and height. A failed write is recorded as a test
// failure, but the bytes are still returned and the test goes on.
std::vector<uint8_t> makeClip(int frames, int side = 32)
{
    Qorv::Tools::SVideoClipDesc desc;
    desc.miWidth = desc.miHeight = side;
    desc.miFrameCount = frames;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Qorv::Tools::VideoClipWriter::Write(desc, bytes, error)) << error;
    return bytes;
}

// Counts its runs and notes its deletion.
struct VideoCountingAgent : Qorv::Agent
{
    // Only references are kept, so both variables must outlive the agent. That is also how a test
    // can see the deletion once the object is gone.
    VideoCountingAgent(int& runs, bool& deleted) : miRuns(runs), mbDeleted(deleted) {}
    ~VideoCountingAgent() override { mbDeleted = true; }
    void Do(void*) override { ++miRuns; }
    int& miRuns;
    bool& mbDeleted;
};

// True when the last frame shown has the colour of clip frame index all over:
// at the centre and next to each corner.
bool screenShowsFrame(int index)
{
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    unsigned int width, height;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    // Four bytes per pixel. Widening before the multiplication keeps the size from overflowing 32
    // bits, and a zero dimension gives an empty buffer, which counts as no match.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    if (!context || pixels.empty())
        return false;
    context->_acquire();
    const bool read = context->ReadLastFrame(pixels.data(), width, height);
    // Released before the result is tested, so a failed read does not leave the context acquired.
    context->_release();
    if (!read)
        return false;
    uint8_t expected[3];
    Qorv::Tools::VideoClipWriter::FrameColour(index, expected);
    // The points pair up by index: the centre, then two pixels in from each corner. Both
    // dimensions must be at least 3, as the subtraction is unsigned.
    const unsigned int xs[] = {width / 2, 2, width - 3, 2, width - 3};
    const unsigned int ys[] = {height / 2, 2, 2, height - 3, height - 3};
    for (int i = 0; i < 5; ++i)
    {
        // With a width of 640, the point (637, 2) is pixel 2 * 640 + 637 = 1917 and starts at byte
        // 7668.
        const uint8_t* p = &pixels[(static_cast<size_t>(ys[i]) * width + xs[i]) * 4];
        // A channel may be off by 16 but not by 17. The fourth byte is not compared.
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - expected[c]) > 16)
                return false;
    }
    return true;
}

struct VideoManagerTest : testing::Test
{
    QorvTest::ManualClock clock;
    DiscScratch disc;
    int runs = 0;
    bool deleted = false;
    // Updated only by frame(), so it stays 0 in tests that step the game loop directly.
    unsigned int maxRequests = 0;

    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        // Videos duck the sound, which a bank test before this one may have left quiet.
        mSavedBanks = SoundManager::GetBankBookkeeping();
        // The change is made on a copy, so mSavedBanks keeps the original flag for TearDown to put
        // back.
        SoundManager::SBankBookkeeping audible = mSavedBanks;
        audible.mbQuiet = false;
        SoundManager::SetBankBookkeeping(audible);
        VideoManager::Flush();
        // The skip button outlives a test and TearDown leaves it alone, so a test that sets one
        // relies on this reset for those after it.
        VideoManager::SetSkipButton(-1);
        // Videos queued with a null language are looked up under this one.
        Qorv::SetCurrentLanguage("ENG");
        Input::SelectBackend(Input::kBackendManual);
        Input::SetRemoteConnected(0, true);
        Input::Remote(0).mLive.muButtons = 0;
    }
    void TearDown() override
    {
        // Agents still queued hold references to runs and deleted, so they have to go while the
        // fixture is alive.
        VideoManager::Flush();
        Input::Remote(0).mLive.muButtons = 0;
        Input::SetRemoteConnected(0, false);
        QorvTest::ResetGameState();
        SoundManager::SetBankBookkeeping(mSavedBanks);
    }
    SoundManager::SBankBookkeeping mSavedBanks{};

    // Mounts again after each write, so a test can add several files before it queues anything.
    void put(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        disc.Write(path, bytes);
        disc.Mount();
    }
    // The caller does not delete the agent; the manager does, after running it or in a flush. All
    // agents made here share the fixture's counters, so a test with two agents needs separate
    // variables for one of them.
    Qorv::Agent* agent() { return new VideoCountingAgent(runs, deleted); }

    // One game frame: the pad is read with the given remote buttons, the
    // manager updates and the video is drawn.
    void frame(uint32_t buttons = 0)
    {
        // The order matters: time moves first, then the pad takes in the buttons, so the manager's
        // update already sees this frame's input.
        clock.Advance(kVideoFrame);
        Input::Remote(0).mLive.muButtons = buttons;
        Qorv::Controls::Update();
        if (Qorv::Controls::Controller* pad = GameState::GetSystemPad())
            pad->Update();
        VideoManager::Update(kVideoFrame);
        Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
        // Drawing happens with the context acquired when there is one, and Render is called even
        // without one.
        if (context)
            context->_acquire();
        VideoManager::Render();
        if (context)
            context->_release();
        maxRequests = std::max(maxRequests, GameState::GetSimPauseRequestCount());
    }

    // True when no trace of a video is left: no sound category is ducked, no pause request is
    // outstanding and standard rendering is on again.
    static bool restored()
    {
        for (int category = 0; category < SoundManager::kCategoryCount; ++category)
            if (SoundManager::IsDucked(static_cast<SoundManager::ESoundCategory>(category)))
                return false;
        return GameState::GetSimPauseRequestCount() == 0 && !GameState::IsSimPaused() &&
               RenderSys::IsStandardRenderingEnabled();
    }
};

TEST_F(VideoManagerTest, TwoVideosPlayBackToBackUnderOneSimulationPauseRequest)
{
    put("MPEG/first.mkv", makeClip(3));
    put("MPEG/second.mkv", makeClip(4));
    int firstRuns = 0;
    bool firstDeleted = false;
    // This agent has its own counters, so the end of the first video can be told from the end of
    // the second.
    VideoManager::Queue("first", nullptr, -1.0f, new VideoCountingAgent(firstRuns, firstDeleted), -1, -1);
    VideoManager::Queue("second", nullptr, -1.0f, agent(), -1, -1);
    EXPECT_TRUE(VideoManager::IsPlaying()); // queued counts as playing

    frame();
    ASSERT_TRUE(VideoManager::GetPlayer()->IsPlaying());
    EXPECT_EQ(1u, GameState::GetSimPauseRequestCount());
    // A playing video ducks the sound, down to silence for category 0, and turns standard
    // rendering off. The call to restored() at the end checks that this is undone.
    EXPECT_TRUE(SoundManager::IsDucked(SoundManager::ESoundCategory(5)));
    EXPECT_EQ(0.0f, SoundManager::GetDuckScale(SoundManager::ESoundCategory(0)));
    EXPECT_FALSE(RenderSys::IsStandardRenderingEnabled());
    int frames = 1;
    while (runs == 0 && frames < 40)
    {
        frame();
        ++frames;
        // The pause may be gone only in the frame that ends the second video. The changeover
        // between the two must stay paused.
        EXPECT_TRUE(GameState::IsSimPaused() || runs > 0) << "frame " << frames;
        if (firstRuns == 1 && runs == 0)
        {
            EXPECT_EQ(4, VideoManager::GetPlayer()->GetFrameCount()); // the second follows at once
        }
    }
    EXPECT_EQ(1, firstRuns);
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(1, runs);
    EXPECT_TRUE(deleted);
    // Two overlapping requests, one per video, would have shown up here as 2.
    EXPECT_EQ(1u, maxRequests);
    EXPECT_GE(frames, 7); // three frames, then four
    EXPECT_TRUE(restored());
    EXPECT_FALSE(VideoManager::IsPlaying());
}

TEST_F(VideoManagerTest, ASkipDelayHoldsOffTheSkipAndANegativeOneNeverEnds)
{
    // At one frame per step the clip lasts 5 seconds, so the 3 second loop below cannot reach its
    // natural end.
    put("MPEG/long.mkv", makeClip(150));
    const struct
    {
        float delay;
        bool skippable;
    } cases[] = {{2.0f, true}, {-1.0f, false}};
    for (const auto& c : cases)
    {
        runs = 0;
        VideoManager::Queue("long", nullptr, c.delay, agent(), -1, -1);
        frame(); // starts it
        // Passing true asks whether the video can be skipped at all, even during its delay;
        // passing false asks whether it can be skipped now.
        EXPECT_EQ(c.skippable, VideoManager::IsInterruptible(true)) << c.delay;
        float played = 0.0f;
        uint32_t buttons = 0;
        while (runs == 0 && played < 3.0f)
        {
            // Toggling presses the button in one frame and releases it in the next, so there is
            // fresh input as soon as the delay is over.
            buttons ^= Input::kRemoteA; // the input changes every frame
            frame(buttons);
            played += kVideoFrame;
            // Stops just short of 2 seconds to leave room for rounding: step 59 is at about 1.967
            // and is checked, step 60 is at about 2.0 and is not.
            if (played < 1.99f)
            {
                EXPECT_FALSE(VideoManager::IsInterruptible(false)) << c.delay << " at " << played;
            }
        }
        if (c.skippable)
        {
            EXPECT_EQ(1, runs);
            // The tolerance is three steps either way.
            EXPECT_NEAR(2.0f, played, 0.1f);
            EXPECT_TRUE(restored());
        }
        else
        {
            EXPECT_EQ(0, runs);
            EXPECT_TRUE(VideoManager::GetPlayer()->IsPlaying());
        }
        VideoManager::Flush();
    }
}

TEST_F(VideoManagerTest, TheSkipButtonSkipsWhenReleased)
{
    put("MPEG/long.mkv", makeClip(150));
    VideoManager::SetSkipButton(0);
    VideoManager::Queue("long", nullptr, 0.0f, agent(), -1, -1);
    frame();
    frame();
    ASSERT_TRUE(VideoManager::IsInterruptible(false));
    // Find a remote button that drives virtual button 0, then release it.
    uint32_t held = 0;
    // Tries the bits from 1 to 0x4000, one per frame, each replacing the one before. That is at
    // most 15 frames, so the 150-frame clip cannot end by itself meanwhile.
    for (uint32_t bit = 1; bit < 0x8000 && !held; bit <<= 1)
    {
        frame(bit);
        if (GameState::GetSystemPad()->Value(0) != 0)
            held = bit;
    }
    ASSERT_NE(0u, held);
    // Neither the press itself nor the other buttons tried on the way may skip the video.
    EXPECT_EQ(0, runs);
    frame(0);
    EXPECT_EQ(1, runs);
    EXPECT_TRUE(restored());
}

TEST_F(VideoManagerTest, AVideoMissingFromBothFoldersRunsItsAgentAtOnce)
{
    put("outside.mkv", makeClip(2)); // on the disc, but not under "MPEG/"
    // Joined to "MPEG/", the name "../outside" would lead to the file in the root, and
    // "../../outside" would do so from "MPEG/FRE/". Both must count as missing, just like a name
    // that exists nowhere.
    for (const char* name : {"nowhere", "../outside", "../../outside"})
    {
        runs = 0;
        deleted = false;
        VideoManager::Queue(name, "FRE", 2.0f, agent(), -1, -1);
        frame();
        EXPECT_EQ(1, runs) << name;
        EXPECT_TRUE(deleted) << name;
        EXPECT_FALSE(VideoManager::IsPlaying()) << name;
    }
    // A video that cannot be found must not pause the simulation even for one frame.
    EXPECT_EQ(0u, maxRequests);
    EXPECT_TRUE(restored());
}

TEST_F(VideoManagerTest, TheLanguageFolderComesFirstThenTheCommonOne)
{
    // The clips differ in length so that the frame count tells which file was opened.
    put("MPEG/FRE/intro.mkv", makeClip(2));
    put("MPEG/intro.mkv", makeClip(5));
    VideoManager::Queue("intro", "FRE", -1.0f, nullptr, -1, -1);
    frame();
    EXPECT_EQ(2, VideoManager::GetPlayer()->GetFrameCount());
    VideoManager::Flush();
    VideoManager::Queue("intro", nullptr, -1.0f, nullptr, -1, -1); // ENG has none
    frame();
    EXPECT_EQ(5, VideoManager::GetPlayer()->GetFrameCount());
}

// A broken file must end like a finished one: retrying it would hold the
// game in the video for ever.
TEST_F(VideoManagerTest, AnUnplayableVideoEndsOnceAndRunsItsAgent)
{
    std::vector<uint8_t> broken = makeClip(24, 96);
    // Cut to two thirds of its bytes, this file begins like a proper clip and then breaks off,
    // while the other one is no clip from its first byte.
    broken.resize(broken.size() * 2 / 3);
    put("MPEG/garbage.mkv", std::vector<uint8_t>(700, 0xC3));
    put("MPEG/broken.mkv", broken);
    for (const char* name : {"garbage", "broken"})
    {
        runs = 0;
        VideoManager::Queue(name, nullptr, -1.0f, agent(), -1, -1);
        for (int i = 0; i < 40 && runs == 0; ++i)
            frame();
        EXPECT_EQ(1, runs) << name;
        // A few more frames after the end would bring out a late restart or a second run of the
        // agent.
        for (int i = 0; i < 5; ++i)
            frame();
        EXPECT_EQ(1, runs) << name;
        EXPECT_FALSE(VideoManager::IsPlaying()) << name;
        EXPECT_TRUE(restored()) << name;
    }
}

// A disc read that fails is worth a retry from the start (the disc may come
// back); a few failures in a row end the video.
TEST_F(VideoManagerTest, AReadFailureStartsTheVideoAgainAFewTimesThenEndsIt)
{
    Qorv::Tools::SVideoClipDesc desc;
    desc.miWidth = desc.miHeight = 256;
    desc.miFrameCount = 40;
    desc.miKeyInterval = 1; // large frames, so playing keeps reading the disc
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Qorv::Tools::VideoClipWriter::Write(desc, bytes, error)) << error;
    put("MPEG/clip.mkv", bytes);
    VideoManager::Queue("clip", nullptr, 0.5f, agent(), -1, -1);
    for (int i = 0; i < 5; ++i)
        frame();
    ASSERT_EQ(5, VideoManager::GetPlayer()->GetCurrentFrame());
    Qorv::Platform::DiscSetReadFailure(true);
    // The failure shows only when the player next needs data from the disc, which may take several
    // frames.
    for (int i = 0; i < 20 && VideoManager::GetPlayer()->GetLastEnd() == Qorv::VideoPlayer::kEndNone; ++i)
        frame();
    // The disc works again before the next frame, so the restart can succeed.
    Qorv::Platform::DiscSetReadFailure(false);
    ASSERT_EQ(Qorv::VideoPlayer::kEndReadError, VideoManager::GetPlayer()->GetLastEnd());
    frame(); // put back at the front and started again in the same update
    EXPECT_TRUE(VideoManager::GetPlayer()->IsPlaying());
    // Frame 1 shows that playback began again from the start instead of going on from where it
    // stopped.
    EXPECT_EQ(1, VideoManager::GetPlayer()->GetCurrentFrame());
    EXPECT_TRUE(VideoManager::IsInterruptible(true));
    EXPECT_FALSE(VideoManager::IsInterruptible(false)); // the skip delay starts over
    EXPECT_EQ(0, runs);
    // The retry must not add a second pause request to the first.
    EXPECT_EQ(1u, maxRequests);

    // This time the failure lasts, so the retries run out and the agent runs once. The limit of
    // 200 keeps an endless retry from hanging the test.
    Qorv::Platform::DiscSetReadFailure(true);
    for (int i = 0; i < 200 && runs == 0; ++i)
        frame();
    Qorv::Platform::DiscSetReadFailure(false);
    EXPECT_EQ(1, runs);
    EXPECT_TRUE(restored());
    EXPECT_FALSE(VideoManager::IsPlaying());
}

TEST_F(VideoManagerTest, FlushRestoresEverythingAndDropsTheAgentsUnrun)
{
    put("MPEG/clip.mkv", makeClip(20));
    // One agent belongs to the playing video and the other to the one still waiting, since a flush
    // has to drop both.
    int queuedRuns = 0;
    bool queuedDeleted = false;
    VideoManager::Queue("clip", nullptr, -1.0f, agent(), -1, -1);
    VideoManager::Queue("clip", nullptr, -1.0f, new VideoCountingAgent(queuedRuns, queuedDeleted), -1, -1);
    frame();
    frame();
    // Makes sure the video has really taken hold; otherwise the checks after the flush would prove
    // nothing.
    ASSERT_TRUE(GameState::IsSimPaused());
    VideoManager::Flush();
    EXPECT_TRUE(restored());
    EXPECT_FALSE(VideoManager::IsPlaying());
    EXPECT_EQ(0, runs);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(0, queuedRuns);
    EXPECT_TRUE(queuedDeleted);
    EXPECT_FALSE(VideoManager::IsInterruptible(true));
}

} // namespace

namespace {

TEST_F(VideoManagerTest, TheDemoDiscIntroPlaysToItsEnd)
{
    ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
    VideoManager::Queue("intro", nullptr, -1.0f, agent(), -1, -1);
    frame();
    ASSERT_TRUE(VideoManager::GetPlayer()->IsPlaying());
    ASSERT_NE(nullptr, VideoManager::GetPlayer()->GetTexture());
    EXPECT_EQ(320, VideoManager::GetPlayer()->GetTexture()->muWidth);
    const int length = VideoManager::GetPlayer()->GetFrameCount();
    EXPECT_EQ(60, length);
    // One frame has been stepped already, so two more than the length is enough to reach the end,
    // and a stalled video fails the check on runs.
    for (int i = 0; i < length + 2 && runs == 0; ++i)
        frame();
    EXPECT_EQ(1, runs);
    EXPECT_TRUE(restored());
}

} // namespace

namespace {

// Drawn by the OpenGL backend (offscreen driver), read back from the frame.
struct VideoOnScreenTest : VideoManagerTest
{
    // The context is made once and shared by the tests of this suite. It has to be current before
    // Init is called through GetCurrent.
    static void SetUpTestSuite()
    {
        Qorv::Platform::ConfigureVideo(true, true);
        Qorv::RenderContext::SetCurrent(Qorv::RenderContext::Create());
        Qorv::RenderContext::GetCurrent()->Init(Qorv::RenderContextInit());
    }
    static void TearDownTestSuite()
    {
        Qorv::Platform::GpuShutdown();
        Qorv::Platform::ConfigureVideo(false, true);
    }
    void SetUp() override
    {
        // The base setup comes first because TearDown still runs after a skip and undoes it.
        VideoManagerTest::SetUp();
        if (!Qorv::RenderContext::smpCurrent.load()->IsSetUp())
            GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    }
};

// The frame loop keeps drawing while the video holds the simulation, so the
// video's frames reach the screen, and it ends and gives the simulation back.
TEST_F(VideoOnScreenTest, AVideoPlaysThroughTheFrameLoopWhileTheSimulationWaits)
{
    QorvTest::RecordingGameMode mode;
    GameState::SetGameMode(&mode);
    put("MPEG/clip.mkv", makeClip(6));
    VideoManager::Queue("clip", nullptr, -1.0f, agent(), -1, -1);
    int frames = 0;
    // Game::Run replaces frame() here, so the clock has to be advanced by hand.
    for (; frames < 30 && runs == 0; ++frames)
    {
        clock.Advance(kVideoFrame);
        ::Game::Run();
        if (frames > 0 && runs == 0)
        {
            EXPECT_TRUE(GameState::IsSimPaused()) << frames;
            const int shown = VideoManager::GetPlayer()->GetCurrentFrame();
            // The player counts from one and the clip from zero: when it reports 3, the screen
            // must show clip frame 2.
            EXPECT_TRUE(screenShowsFrame(shown - 1)) << "frame " << shown;
        }
    }
    EXPECT_EQ(1, runs);
    // Six clip frames plus at most four passes for starting and ending.
    EXPECT_LE(frames, 10);
    EXPECT_TRUE(restored());
    // The mode is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    GameState::SetGameMode(nullptr);
}

} // namespace

namespace {

// HOME waits while a skippable video is in its skip delay; an unskippable
// video does not hold it back.
TEST_F(VideoManagerTest, HomeWaitsOnlyForASkippableVideoInItsSkipDelay)
{
    QorvTest::RecordingGameMode mode;
    GameState::SetGameMode(&mode);
    HomeMenu::Init(1, true, true);
    put("MPEG/long.mkv", makeClip(150));
    const struct
    {
        float delay;
        bool opens;
    } cases[] = {{2.0f, false}, {-1.0f, true}};
    for (const auto& c : cases)
    {
        VideoManager::Queue("long", nullptr, c.delay, nullptr, -1, -1);
        clock.Advance(kVideoFrame);
        ::Game::Run(); // starts the video
        // Four passes take about 0.13 seconds, well inside the 2 second delay, with HOME held down
        // throughout.
        for (int i = 0; i < 4 && !HomeMenu::m_bActive; ++i)
        {
            Input::Remote(0).mLive.muButtons = Input::kRemoteHome;
            clock.Advance(kVideoFrame);
            ::Game::Run();
        }
        EXPECT_EQ(c.opens, HomeMenu::m_bActive) << c.delay;
        Input::Remote(0).mLive.muButtons = 0;
        HomeMenu::Stop();
        VideoManager::Flush();
        QorvTest::ResetGameState();
        // Set again because the state has just been reset between the two cases.
        GameState::SetGameMode(&mode);
    }
    GameState::SetGameMode(nullptr);
}

} // namespace

TEST_F(VideoManagerTest, TheSoundManagersMovieVolumeReachesThePlayer)
{
    Qorv::VideoPlayer* player = VideoManager::GetPlayer();
    ASSERT_NE(nullptr, player);
    int setting = 0;
    const bool hadSetting = Qorv::Shell::Variable::GetIntegerValue("volume_movie", setting);
    SoundManager::SetMasterVolume(1.0f);
    ASSERT_TRUE(Qorv::Shell::Variable::SetIntegerValue("volume_movie", 80));
    SoundManager::SetPeakMovieVolume(0.5f);
    // Read straight after the peak is set, with no frame in between, so the change must reach the
    // player at once.
    const float half = player->GetVolume();
    SoundManager::SetPeakMovieVolume(0.25f);
    const float quarter = player->GetVolume();
    SoundManager::SetPeakMovieVolume(1.0f);
    const float full = player->GetVolume();
    if (hadSetting)
        Qorv::Shell::Variable::SetIntegerValue("volume_movie", setting);
    // 0.5 * 80 / 100 * 1.0 = 0.4; the other two peaks give 0.2 and 0.8 in the same way.
    EXPECT_FLOAT_EQ(0.4f, half); // peak x shell setting x master
    EXPECT_FLOAT_EQ(0.2f, quarter);
    EXPECT_FLOAT_EQ(0.8f, full);
}
