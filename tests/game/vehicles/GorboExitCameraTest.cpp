// The camera of the mech's exit: whatever the transition camera last showed
// (the saucer's landing, or nothing since the level began), the exit's frames
// look at the mech, from where the player's camera was.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/math/Vector3.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "game/player/CCameraTransition.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr float kExitCameraTick = 1.0f / 30.0f;

// The level's mech, standing where the test puts it and driven by player 0.
class ExitingMech : public CGameOidGorbo
{
public:
    using CGameOidGorbo::_startExitFromGorbo;
    using CGameOidGorbo::_updateCameras;
    ~ExitingMech() override { mpPlayer = nullptr; }
    void Drive(CPlayer* player, const Vector3& at)
    {
        mpPlayer = player;
        mPosition = at;
    }
};

// A saucer standing where the test puts it: the target the transition camera
// kept from the last landing.
class LandedSaucer : public CGameOidUfo
{
public:
    void GetProvidedPos(Vector3& pos) const override { pos = Vector3(-40.0f, 4.0f, 12.0f); }
};

class GorboExitCameraTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        CInventoryManager::Instance()->Reset();
        mMech.SetParams(&mParams);
        CSharedAvatarManager::Instance()->SetUfo(&mSaucer);
        CSharedAvatarManager::Instance()->SetGorbo(&mMech);
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        CPlayerManager::Init(1, 1u);
        ASSERT_NE(nullptr, Player());
        mMech.Drive(Player(), kMechAt);
    }
    void TearDown() override
    {
        CPlayerManager::Shutdown();
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        CSharedAvatarManager::Instance()->SetGorbo(nullptr);
        CInventoryManager::Instance()->Reset();
        QorvTest::ResetGameState();
    }
    static CLocalPlayer* Player() { return CPlayerManager::GetLocalPlayer(0); }
    static CCameraTransition* Transition()
    {
        CCamera* camera = Player()->GetCamera(CLocalPlayer::kCameraTransition);
        return camera ? static_cast<CCameraTransition*>(camera->GetAs(&CCameraTransition::s_ClassInfo)) : nullptr;
    }

    const Vector3 kMechAt{20.0f, 0.0f, 30.0f};
    CParamBlockGorbo mParams;
    LandedSaucer mSaucer;
    ExitingMech mMech;
};

TEST_F(GorboExitCameraTest, TheExitsFramesLookAtTheMechFromWhereTheMechsCameraWas)
{
    CCameraTransition* transition = Transition();
    ASSERT_NE(nullptr, transition);
    // The saucer's last landing left the camera following it.
    ASSERT_TRUE(Player()->AimTransitionCamera(&mSaucer));
    Player()->SwitchCam(CLocalPlayer::kCameraGorboWalk, 0.0f, false);
    CCamera* walk = Player()->GetCamera(CLocalPlayer::kCameraGorboWalk);
    ASSERT_NE(nullptr, walk);
    const Vector3 eye(24.0f, 9.0f, 18.0f);
    walk->mData.mPosition = eye;

    mMech._startExitFromGorbo();
    mMech._updateCameras();
    ASSERT_EQ(CLocalPlayer::kCameraTransition, Player()->GetCurrentCameraType());
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        CameraManager::ManageCameras(kExitCameraTick);
        EXPECT_EQ(nullptr, transition->GetCameraTarget()) << "the saucer is forgotten";
        QorvTest::ExpectNearVector(kMechAt, transition->mData.mLookAt, 1e-5f);
        QorvTest::ExpectNearVector(eye, transition->mData.mPosition, 1e-5f);
    }
}

} // namespace
