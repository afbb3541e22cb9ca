/*
 * Drives the HOME menu through whole game frames with a manually controlled remote. Each frame
 * sets the buttons, advances the clock and runs the game once. A press is polled in one frame and
 * acted on in the next, so opening takes two frames. The tests check that the game stands still
 * meanwhile and which entries request an exit.
 */
#include "tests/framework/main/GameTestSupport.h"

#include "framework/main/Game.h"
#include "framework/screen/HomeMenu.h"
#include "framework/state/GameState.h"
#include "platform/PlatformInput.h"

#include <gtest/gtest.h>

namespace {

namespace Input = Qorv::PlatformInput;

struct HomeMenuFrameTest : QorvTest::GameFrameFixture
{
    void SetUp() override
    {
        GameFrameFixture::SetUp();
        Input::SelectBackend(Input::kBackendManual);
        Input::SetRemoteConnected(0, true);
        Input::Remote(0).mLive.muButtons = 0;
        HomeMenu::Init(1, true, true);
    }
    void TearDown() override
    {
        Input::Remote(0).mLive.muButtons = 0;
        Input::SetRemoteConnected(0, false);
        HomeMenu::Stop();
        GameFrameFixture::TearDown();
        // The exit request is static; left set, it would reach later tests.
        GameState::SetExitRequested(false);
    }

    void frame(uint32_t buttons)
    {
        Input::Remote(0).mLive.muButtons = buttons;
        clock.Advance(0.04);
        ::Game::Run();
    }
};

} // namespace

TEST_F(HomeMenuFrameTest, HomeOpensTheMenuOverAHeldSimulationAndLeavingItResumes)
{
    frame(Input::kRemoteHome); // the frame's poll sees HOME
    frame(Input::kRemoteHome); // the next frame opens the menu
    ASSERT_TRUE(HomeMenu::m_bActive);
    EXPECT_TRUE(GameState::IsSimPaused());
    // Taken once the menu is open, so the frames that opened it don't count.
    const int gameRuns = mode.Count("GameRun");
    frame(Input::kRemoteHome); // still held: the menu stays
    frame(0);
    EXPECT_TRUE(HomeMenu::m_bActive);
    EXPECT_EQ(gameRuns, mode.Count("GameRun")); // nothing of the game runs meanwhile
    frame(Input::kRemoteB);
    EXPECT_FALSE(HomeMenu::m_bActive);
    EXPECT_FALSE(GameState::IsSimPaused());
    EXPECT_FALSE(GameState::IsExitRequested());
}

TEST_F(HomeMenuFrameTest, ChoosingTheSystemMenuOrARestartEndsTheProgram)
{
    // The number of steps down picks the entry: one for the system menu, two for the restart.
    for (int entry = 1; entry <= 2; ++entry)
    {
        QorvTest::ResetGameState();
        GameState::SetExitRequested(false);
        frame(Input::kRemoteHome);
        frame(Input::kRemoteHome);
        ASSERT_TRUE(HomeMenu::m_bActive) << entry;
        frame(0);
        for (int i = 0; i < entry; ++i)
        {
            frame(Input::kRemoteDown);
            // The release between presses makes each DOWN a new press.
            frame(0);
        }
        frame(Input::kRemoteA);
        EXPECT_TRUE(GameState::IsExitRequested()) << entry;
        HomeMenu::Stop();
    }
}
