#include "tests/framework/main/GameTestSupport.h"

#include "engine/gfx/view/CView.h"
#include "engine/gfx/view/CameraManager.h"
#include "engine/gfx/view/ViewManager.h"
#include "framework/main/CGameModeNull.h"
#include "framework/main/GameState.h"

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
    GameState::SetGameMode(nullptr);
    EXPECT_EQ(nullptr, ViewManager::GetView(0));
    EXPECT_EQ(nullptr, CameraManager::GetCamera(0));
    EXPECT_EQ(nullptr, CGameModeNull::spNull);
}

TEST(ViewManager, RefusesViewsAndCamerasBeyondItsCounts)
{
    QorvTest::StartGameOnce();
    CView view;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ViewManager::RegisterView(2, &view));
    EXPECT_FALSE(CameraManager::RegisterCamera(100, nullptr));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, ViewManager::GetView(2));
    ViewManager::SetViewCamera(7, 1); // no view: nothing happens
    EXPECT_EQ(nullptr, CameraManager::GetCamera(1000));
}
