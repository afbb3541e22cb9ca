// The demo disc's loading screen as the OpenGL backend (offscreen driver)
// draws it from its own thread while the second level's stream is held back:
// the picture of the bank LoadingBank fills the frame, and the flip book steps
// from its first frame to its second once its refresh time has passed. The
// frames are read back through the render context's lock, which the screen
// holds from the start of a frame to its swap, and compared with a reference
// in images/.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/asset/StreamHandler.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderContextInit.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "framework/main/Game.h"
#include "framework/media/ConversationManager.h"
#include "framework/media/VideoManager.h"
#include "framework/screen/CLoadingScreen.h"
#include "framework/state/GameState.h"
#include "platform/GpuBackend.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/HeadlessFrame.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits on a condition of the screen thread; the bound only turns a screen
// that never gets there into a failure instead of a hang.
template <class Condition>
bool waitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The last frame the screen thread showed. The lock waits for the frame in
// progress to be swapped; the GPU context then comes to this thread, which
// keeps it between frames as the frame loop does, so it hands it back to the
// screen, which would otherwise wait for it at its next frame for good.
std::vector<uint8_t> shownFrame()
{
    std::vector<uint8_t> pixels(size_t(QorvTest::kFrameWidth) * QorvTest::kFrameHeight * 4);
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    context->_acquire();
    EXPECT_TRUE(context->ReadLastFrame(pixels.data(), QorvTest::kFrameWidth, QorvTest::kFrameHeight));
    context->_release();
    context->HandOverGpu();
    return pixels;
}

struct SHeld
{
    QorvTest::ManualClock* mpClock = nullptr;
    bool mbReached = false;
    std::vector<uint8_t> mFirst; // the flip book's first frame
    std::vector<uint8_t> mStep;  // after one refresh time
};
SHeld gHeld;

// The stream loader of the test: the second level's read waits while the
// screen draws and the test takes its pictures.
bool holdTheSecondLevel(const char* path, bool store, bool progress)
{
    if (std::strcmp(path, "Level2.stream") == 0 && CLoadingScreen::IsRunning())
    {
        gHeld.mbReached = waitFor([] { return CLoadingScreen::GetFramesDrawn() >= 1; });
        if (gHeld.mbReached)
        {
            gHeld.mFirst = shownFrame();
            // The flip book steps once its timer passes the refresh time; the
            // clock stands still otherwise. A step that read the time before
            // the advance may still draw a frame: the one after it reads it after.
            gHeld.mpClock->Advance(0.15);
            const unsigned drawn = CLoadingScreen::GetFramesDrawn();
            gHeld.mbReached = waitFor([drawn] { return CLoadingScreen::GetFramesDrawn() >= drawn + 2; });
            if (gHeld.mbReached)
                gHeld.mStep = shownFrame();
        }
    }
    return Qorv::StreamHandler::LoadStream(path, store, progress);
}

uint32_t pixel(const std::vector<uint8_t>& frame, unsigned x, unsigned y)
{
    return QorvTest::PixelAt(frame, QorvTest::kFrameWidth, x, y) | 0xFF;
}

class DemoLoadingScreenImageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        VideoManager::Flush();
        Qorv::SetCurrentLanguage("ENG");
        ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
        if (!Qorv::StringTableManager::IsInitialised())
        {
            ASSERT_TRUE(Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG"));
        }
        ConversationManager::Shutdown();
        ConversationManager::Init("CONV", "ENG", 0, 3);
        mpPrevious = Qorv::RenderContext::GetCurrent();
        Qorv::Platform::ConfigureVideo(true, true);
        Qorv::RenderContext* context = Qorv::RenderContext::Create();
        context->Init(Qorv::RenderContextInit());
        Qorv::RenderContext::SetCurrent(context);
        Qorv::VertexFormatManager::FlushVAT(); // formats bound for other backends go to this GPU anew
        mbGpu = context->IsSetUp();
    }
    void TearDown() override
    {
        ::Game::SetStreamLoader(::Game::kDefaultStreamLoader);
        VideoManager::Flush();
        QorvTest::UnloadLevel();
        Qorv::Platform::GpuShutdown();
        Qorv::Platform::ConfigureVideo(false, true);
        Qorv::RenderContext::smpCurrent = mpPrevious;
        gHeld = SHeld();
    }

    QorvTest::ManualClock mClock;
    Qorv::RenderContext* mpPrevious = nullptr;
    bool mbGpu = false;
};

TEST_F(DemoLoadingScreenImageTest, ThePictureShowsAndTheFlipBookStepsWhileTheSecondLevelIsRead)
{
    if (!mbGpu)
        GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    gHeld.mpClock = &mClock;
    ::Game::SStreamLoader loader = ::Game::kDefaultStreamLoader;
    loader.mpLoadStream = &holdTheSecondLevel;
    ::Game::SetStreamLoader(loader);
    testing::internal::CaptureStderr();
    ::Game::RequestLoadLevel("Level2.stream", nullptr, false);
    ::Game::_doLevelChange();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    ASSERT_TRUE(gHeld.mbReached) << "the screen drew while the level was held\n" << log;
    EXPECT_FALSE(CLoadingScreen::IsRunning()) << "gone once the level is in";

    // The picture's purple fills the frame; the flip book at (560, 24), 48
    // pixels square, shows its first frame in orange, then its second in red.
    for (const std::vector<uint8_t>* frame : {&gHeld.mFirst, &gHeld.mStep})
    {
        const uint32_t centre = pixel(*frame, 320, 240);
        EXPECT_GT(centre >> 8 & 0xFF, 100u) << std::hex << centre;
        EXPECT_LT(centre >> 24, 160u) << std::hex << centre;
    }
    EXPECT_EQ(0xFFC800FFu, pixel(gHeld.mFirst, 584, 48));
    EXPECT_EQ(0xFF0000FFu, pixel(gHeld.mStep, 584, 48));
    QorvTest::ExpectLikeReferenceImage(__FILE__, "demo_loading_screen_step.png", gHeld.mStep, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
}

} // namespace
