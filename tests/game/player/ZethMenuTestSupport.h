#pragma once
// The scene of the alien's menu tests: the main game mode with the alien's
// tuning block, local player 0 with its view (its camera 10 behind the
// origin, looking along +z) and its own alien, and remote 0 on a clock the
// test moves, with fire on A, psychokinesis on B and weapon select on the
// pad's down. TearDown puts back all it changed and checks that every weapon
// selection ended.
#include <memory>
#include <string>

#include "engine/core/system/CallTrace.h"
#include "engine/input/Controls.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/state/GameClock.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CInventoryManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "platform/PlatformInput.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/game/player/ButtonARemote.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include <gtest/gtest.h>

namespace QorvTest {

class ZethMenuTest : public GameWorldTest
{
protected:
    static constexpr float kMenuTick = 1.0f / 30.0f;
    static constexpr uint32_t kMenuFire = Qorv::PlatformInput::kRemoteA;      // "Zeth Attack"
    static constexpr uint32_t kMenuPK = Qorv::PlatformInput::kRemoteB;        // "Zeth PK Target"
    static constexpr uint32_t kMenuChord = kMenuFire | kMenuPK;               // the grab
    static constexpr uint32_t kMenuSelect = Qorv::PlatformInput::kRemoteDown; // "Zeth Weapon Select"

    void SetUp() override
    {
        StartGameOnce();
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CInventoryManager::Instance()->Reset();
        ProtoControls::RecoverPointer(0);
        mRemote.Start(&menuInputNow, {{37, 7}, {38, 8}, {33, 4}});
        Input(0);
        Input(0);

        mpSavedMode = GameState::GetGameMode();
        mpMode = new CGameModeMain();
        mpBlock.reset(new CParamBlockZeth());
        mpBlock->SetDefaults();
        mpBlock->mpPhysicsParamBlock = nullptr;
        mpMode->mpZethParams = mpBlock.get();

        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        CPlayerManager::Init(1, 1u);
        mpPlayer = CPlayerManager::GetLocalPlayer(0);
        ASSERT_NE(nullptr, mpPlayer);
        CCamera* camera = mpPlayer->GetCamera(mpPlayer->GetCurrentCameraType());
        ASSERT_NE(nullptr, camera);
        camera->mData.mPosition = Qorv::Vector3(0.0f, 1.0f, -10.0f);
        camera->mData.mLookAt = Qorv::Vector3(0.0f, 1.0f, 0.0f);
        mpPlayer->GetView()->SetCamera(CLocalPlayer::CameraIdOf(mpPlayer->GetCurrentCameraType(), 0));
        mpPlayer->GetView()->Manage(0.0f);
        mpOwnZeth = mpPlayer->GetZeth();
        ASSERT_NE(nullptr, mpOwnZeth);
        muPausesBefore = GameState::GetSimPauseRequestCount();
    }
    // Subclasses end their own alien's menus and objects first.
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        CPlayerManager::Shutdown();
        EXPECT_EQ(muPausesBefore, GameState::GetSimPauseRequestCount()) << "every weapon selection ended";
        GameState::SetGameMode(mpSavedMode);
        delete mpMode;
        mpBlock.reset();
        Qorv::PlatformInput::Remote(0).mLive = Qorv::PlatformInput::SRemoteSample();
        Input(0);
        mRemote.Stop();
        ProtoControls::RecoverPointer(0);
        CInventoryManager::Instance()->Reset();
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }
    // One frame of input: the clock moves a tick and the controls are read.
    static void Input(uint32_t buttons)
    {
        sMenuInputNow += kMenuTick;
        Qorv::PlatformInput::Remote(0).mLive.muButtons = buttons;
        Qorv::Controls::Update();
        ProtoControls::Update();
    }
    static int TraceCount(const char* step, int arg = Qorv::CallTrace::kNoArg)
    {
        int count = 0;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            if (std::string(Qorv::CallTrace::Step(i)) == step &&
                (arg == Qorv::CallTrace::kNoArg || Qorv::CallTrace::Arg(i, 0) == arg))
                ++count;
        return count;
    }

    ButtonARemote mRemote;
    std::unique_ptr<CParamBlockZeth> mpBlock;
    CGameMode* mpSavedMode = nullptr;
    CGameModeMain* mpMode = nullptr;
    CLocalPlayer* mpPlayer = nullptr;
    CGameOidZeth* mpOwnZeth = nullptr;
    uint32_t muPausesBefore = 0;

private:
    static double menuInputNow() { return sMenuInputNow; }
    static inline double sMenuInputNow = 900.0;
};

} // namespace QorvTest
