/*
 * Checks which global state a null game mode and the view registry take on and give back. The
 * first test follows one mode from creation through Init to deletion; the second fills both view
 * slots by hand, and so depends on no view being registered when it starts.
 */
#include "tests/framework/main/GameTestSupport.h"

#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/main/CGameModeNull.h"
#include "framework/state/GameState.h"

#include <gtest/gtest.h>

TEST(CGameModeNull, BecomesTheGameModeAndLooksThroughCameraZeroUntilDeleted)
{
    QorvTest::StartGameOnce();
    CGameMode* mode = CreateGameModeNull();
    ASSERT_NE(nullptr, mode);
    EXPECT_EQ(mode, GameState::GetGameMode());
    EXPECT_EQ(mode, CGameModeNull::spNull);
    mode->Init();
    ASSERT_NE(nullptr, ViewManager::GetView(0));
    EXPECT_NE(nullptr, CameraManager::GetCamera(0));
    EXPECT_EQ(CameraManager::GetCamera(0), ViewManager::GetView(0)->GetCamera());
    delete mode;
    // Makes sure GameState does not keep the address of the deleted mode for later tests in this
    // process.
    GameState::SetGameMode(nullptr);
    EXPECT_EQ(nullptr, ViewManager::GetView(0));
    EXPECT_EQ(nullptr, CameraManager::GetCamera(0));
    EXPECT_EQ(nullptr, CGameModeNull::spNull);
}

// The game's two view slots: a third view is dropped, and an id that names no
// view or camera finds nothing.
TEST(ViewManager, RefusesAViewBeyondItsSlotsAndFindsNoUnknownIds)
{
    QorvTest::StartGameOnce();
    CView a, b, c;
    ASSERT_TRUE(ViewManager::RegisterView(10, &a));
    ASSERT_TRUE(ViewManager::RegisterView(11, &b));
    EXPECT_FALSE(ViewManager::RegisterView(12, &c));
    EXPECT_EQ(nullptr, ViewManager::GetView(12));
    EXPECT_EQ(CView::kNoContext, c.GetContextID());
    // Contexts follow slots and not ids: view 11 came second and gets 1.
    EXPECT_EQ(1u, b.GetContextID());
    testing::internal::CaptureStderr();
    ViewManager::SetViewCamera(7, 1); // no view: logged, nothing happens
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, CameraManager::GetCamera(1000));
    // The views are locals registered by address, so both must be taken out before they leave
    // scope.
    ViewManager::UnregisterView(10);
    ViewManager::UnregisterView(11);
    EXPECT_EQ(nullptr, ViewManager::GetNthView(0));
}
