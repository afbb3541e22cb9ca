/*
 * Checks that one tick of the main game mode moves spline followers and rotation controllers, and
 * that the mode controls camera shakes and fades. The first test builds one of each mover, runs a
 * single PreCollideUpdate and reads back the position and angle. The second walks Init, pause,
 * unpause and DeInit in that order. Both read the current mode before making their own and set it
 * back before the delete, so GameState is not left pointing at a deleted mode.
 */
#include "tests/framework/motion/MotionTestSupport.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector4.h"
#include "engine/gfx/anim/Spline.h"
#include "engine/gfx/device/Color.h"
#include "framework/camera/CCameraShakeManager.h"
#include "framework/motion/CForceRotateController.h"
#include "framework/motion/CSplineFollow.h"
#include "framework/state/GameState.h"
#include "framework/visual/CViewFade.h"
#include "framework/visual/FullscreenFade.h"
#include "framework/visual/ViewFadeManager.h"
#include "game/state/CGameModeMain.h"

#include <gtest/gtest.h>

namespace {

using QorvTest::TestLocatable;

class GameModeMainMotionTest : public QorvTest::MotionTest
{};

TEST_F(GameModeMainMotionTest, ThePreCollisionTickStepsTheSplineFollowersAndTheMotionPass)
{
    // The game's own list (made at start-up) comes back after the test.
    const CUpdateList* gameList = TUpdateListClient<CSplineFollow>::GetUpdateList();
    const unsigned int gameSlots = gameList ? gameList->GetSlotCount() : 0;
    ASSERT_TRUE(TUpdateListClient<CSplineFollow>::UpdateListInit(30));
    Qorv::Spline line; // degree 1 from (0, 0, 0) to (10, 0, 0)
    ASSERT_TRUE(line.Allocate(2, 4, 1, 0));
    line.SetControlPoint(0, Qorv::Vector4(0, 0, 0, 1));
    line.SetControlPoint(1, Qorv::Vector4(10, 0, 0, 1));
    // The knots come out as 0, 0, 1, 1. Two control points at degree 1 need 2 + 1 + 1 = 4 knots,
    // and the repeated ends make the curve start and finish on its control points.
    for (unsigned int i = 0; i < 4; ++i)
        line.SetKnot(i, i < 2 ? 0.0f : 1.0f);
    auto* follower = new CSplineFollow();
    follower->SetSpline(&line);
    CSplineFollow::sScratch = {0, false};
    CPlacedLocatable::sMatrix = Qorv::Matrix4::IDENTITY;
    ASSERT_EQ(follower->PostStuff(), 0u);
    follower->Enable();

    TestLocatable spun;
    auto* spin = new CForceRotateController(&spun, Qorv::Vector3(0, 1, 0), 90.0f);
    spin->HandleAttachment();

    CGameMode* previous = GameState::GetGameMode();
    auto* mode = new CGameModeMain();
    mode->PreCollideUpdate(0.5f);
    GameState::SetGameMode(previous);
    delete mode;

    Qorv::Vector3 pos;
    follower->GetPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 5.0f);
    // 90 degrees a second for 0.5 seconds is 45 degrees, and the controller reports it in radians,
    // as pi / 4.
    EXPECT_NEAR(spin->GetAngle(), 3.14159265f / 4, 1e-5f);
    TUpdateListClient<CSplineFollow>::UpdateListShutdown(); // the follower loses its slot, then goes
    // A count of zero means there was no list, or an empty one, so nothing is rebuilt.
    if (gameSlots)
        TUpdateListClient<CSplineFollow>::UpdateListInit(gameSlots);
}

TEST_F(GameModeMainMotionTest, TheModeOwnsTheCameraShakesAndHoldsFadesWhilePaused)
{
    CGameMode* previous = GameState::GetGameMode();
    auto* mode = new CGameModeMain();
    mode->Init();
    EXPECT_NE(nullptr, CCameraShakeManager::Instance());
    // No tick runs after this, so the one-second fade is still there for the pause to suspend.
    Qorv::FullscreenFade::Fade(Qorv::Color(0, 0, 0, 255), 1.0f, nullptr);
    mode->EnteringPauseMode();
    EXPECT_TRUE(ViewFadeManager::GetFade(nullptr)->IsSuspended());
    mode->ExitingPauseMode();
    EXPECT_FALSE(ViewFadeManager::GetFade(nullptr)->IsSuspended());
    mode->DeInit();
    EXPECT_EQ(nullptr, CCameraShakeManager::Instance());
    ViewFadeManager::Flush();
    GameState::SetGameMode(previous);
    delete mode;
}

} // namespace
