// The players' cameras: the avatar camera's tuning block as a level carries it,
// the camera following its avatar, the fixed transition camera, and the views'
// hand-off handler that lets a new hand-off interrupt or reverse a running one,
// and the camera rays that pass what should not push the camera.
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/system/TimeSync.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "game/player/CCameraAvatar.h"
#include "game/player/CCameraHandoffQex.h"
#include "game/player/CCameraTransition.h"
#include "game/player/CGameOidAvatar.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/world/QexPhysics.h"
#include "platform/physics/KitTypes.h"
#include "platform/physics/Shape.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/MotionExpect.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

#define EXPECT_PLAYER_CAMERA_NEAR(expected, actual, tolerance)                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
        SCOPED_TRACE(#actual);                                                                                         \
        QorvTest::ExpectNearVector(expected, actual, tolerance);                                                       \
    } while (0)

using Qorv::Quat;
using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using namespace QorvTest::PropertyType;

// An avatar that stands where the test puts it, facing its yaw.
class CameraSubjectAvatar : public CGameOidAvatar
{
public:
    bool IsActive() const override { return mbActive; }
    void GetProvidedPos(Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Quat& rot) const override { Qorv::QuatFromAxisAngle(rot, Vector3(0, 1, 0), mfYaw); }
    void GetVelocity(Vector3& out) const override { out = Vector3(0, 0, 0); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

    void PerFrameUpdate(float) {} // not marked: the base class gains these as the avatar grows

    bool mbActive = true;
    Vector3 mPosition;
    float mfYaw = 0.0f;

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Vector3&, EInflictorType) override {}
    void _onActivate() {}
    void _onDeactivate() {}
};

class PlayerCamerasTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
    }
    void TearDown() override
    {
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
        QorvTest::StopObjectRecords();
    }
    template <class T>
    static T* Read(SObjectRecord record)
    {
        return QorvTest::ReadObjectRecordAs<T>(record);
    }
};

TEST_F(PlayerCamerasTest, ThePlayerBlockListsItsTwentyLabelsInOrder)
{
    const std::vector<QorvTest::Label> expected = {{"Camera Blend Low Altitude", kFloat},
                                                   {"Camera Blend High Altitude", kFloat},
                                                   {"FOV (degrees)", kFloat},
                                                   {"Lock Behind Target", kBool},
                                                   {"Transition Time", kFloat},
                                                   {"Dampen Transition", kBool},
                                                   {"Linear Speed Increase", kBool},
                                                   {"Horizontal Active Zone Size", kFloat},
                                                   {"Horizontal Turn Factor", kFloat},
                                                   {"Upper Dead Zone Size", kFloat},
                                                   {"Vertical Active Zone Size", kFloat},
                                                   {"Lower Dead Zone Size", kFloat},
                                                   {"Max Pitch", kFloat},
                                                   {"Min Pitch", kFloat},
                                                   {"Max Camera Pitch", kFloat},
                                                   {"Min Camera Pitch", kFloat},
                                                   {"Max Boom Length", kFloat},
                                                   {"Min Boom Length", kFloat},
                                                   {"Max Anchor Offset", kVector},
                                                   {"Min Anchor Offset", kVector}};
    EXPECT_EQ(expected, QorvTest::ListedLabels(CParamBlockCameraPlayer::sPropertyList));
    const std::vector<QorvTest::Label> transition = {{"Transition Time", kFloat}, {"Dampen Transition", kBool}};
    EXPECT_EQ(transition, QorvTest::ListedLabels(CParamBlockCameraTransition::sPropertyList));
}

TEST_F(PlayerCamerasTest, BlocksReadFromRecordsKeepDefaultsAndConvertTheBoomAngles)
{
    SObjectRecord full{0x7600000001ull, "CParamBlockCameraPlayer", "CameraPlayerParams", {}};
    full.List("CParamBlockCameraBoom",
              PropertyListBuilder().Float("Boom Pitch (degrees)", 30.0f).Float("Boom Length", 4));
    full.List("CParamBlockCameraPlayer", PropertyListBuilder()
                                             .Float("FOV (degrees)", 60.0f)
                                             .Float("Transition Time", 1.5f)
                                             .Bool("Dampen Transition", 0)
                                             .Bool("Lock Behind Target", 2)
                                             .Float("Max Pitch", 0.5f)
                                             .Vector("Min Anchor Offset", 1, 2, 3));
    auto* player = Read<CParamBlockCameraPlayer>(full);
    ASSERT_NE(nullptr, player);
    EXPECT_NEAR(30.0f * Qorv::kRadiansPerDegree, player->mTuning.mfBoomPitch, 1e-6f) << "the boom's post step runs";
    EXPECT_EQ(4.0f, player->mTuning.mfBoomLength);
    const SCameraPlayerTuning& p = player->mPlayer;
    EXPECT_EQ(60.0f, p.mfFieldOfView) << "kept in degrees until a camera takes it";
    EXPECT_EQ(1.5f, p.mfTransitionTime);
    EXPECT_FALSE(p.mbDampenTransition);
    EXPECT_TRUE(p.mbLockBehindTarget);
    EXPECT_EQ(0.5f, p.mfMaxPitch) << "the pitches are edited in radians";
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(1, 2, 3), p.mMinAnchorOffset, 1e-5f);
    EXPECT_EQ(1.75f, p.mfBlendLowAltitude);
    EXPECT_EQ(17.25f, p.mfBlendHighAltitude);

    SObjectRecord bare{0x7600000002ull, "CParamBlockCameraPlayer", "Bare", {}};
    auto* defaults = Read<CParamBlockCameraPlayer>(bare);
    ASSERT_NE(nullptr, defaults);
    EXPECT_EQ(0.0f, defaults->mPlayer.mfTransitionTime);
    EXPECT_TRUE(defaults->mPlayer.mbDampenTransition);
    EXPECT_FALSE(defaults->mPlayer.mbLockBehindTarget);
    EXPECT_EQ(80.0f, defaults->mPlayer.mfFieldOfView) << "a block without a field of view keeps the camera's";

    SObjectRecord transition{0x7600000003ull, "CParamBlockCameraTransition", "CameraTransitionParams", {}};
    transition.List("CParamBlockCameraTransition", PropertyListBuilder().Float("Transition Time", 0.75f));
    auto* block = Read<CParamBlockCameraTransition>(transition);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0.75f, block->mTuning.mfTransitionTime);
    EXPECT_TRUE(block->mTuning.mbDampenTransition);
}

TEST_F(PlayerCamerasTest, TheAvatarCameraTakesOnlyPlayerBlocksWithTheirFieldOfViewAndHandoff)
{
    CCameraAvatar camera;
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(0, 2, 5), camera.mData.mPosition, 1e-5f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(0, 1, 0), camera.mData.mLookAt, 1e-5f);

    SObjectRecord record{0x7600000010ull, "CParamBlockCameraPlayer", "CameraZethParams_PKTarget", {}};
    record.List("CParamBlockCameraBoom", PropertyListBuilder().Float("Boom Length", 6.0f));
    record.List("CParamBlockCameraPlayer", PropertyListBuilder()
                                               .Float("FOV (degrees)", 45.0f)
                                               .Float("Transition Time", 0.8f)
                                               .Bool("Dampen Transition", 0));
    ASSERT_NE(nullptr, Read<CParamBlockCameraPlayer>(record));
    SObjectRecord boomOnly{0x7600000011ull, "CParamBlockCameraBoom", "PlainBoom", {}};
    boomOnly.List("CParamBlockCameraBoom", PropertyListBuilder().Float("Boom Length", 9.0f));
    auto* plain = Read<CParamBlockCameraBoom>(boomOnly);
    ASSERT_NE(nullptr, plain);

    EXPECT_TRUE(camera.SetCameraParamsByName("CameraZethParams_PKTarget"));
    EXPECT_NEAR(Qorv::kPi / 4.0f, camera.mData.mfFieldOfView, 1e-6f);
    EXPECT_EQ(0.8f, camera.GetTransitionTime());
    EXPECT_FALSE(camera.GetDampenTransition());
    EXPECT_EQ(6.0f, camera.GetTuning().mfBoomLength) << "the boom has the block too";

    // A plain boom block, an unknown name and null leave everything as it was.
    EXPECT_FALSE(camera.SetCameraParams(plain));
    EXPECT_FALSE(camera.SetCameraParamsByName("PlainBoom"));
    EXPECT_FALSE(camera.SetCameraParamsByName("CameraUFOPlayerParams"));
    EXPECT_FALSE(camera.SetCameraParams(nullptr));
    EXPECT_EQ(6.0f, camera.GetTuning().mfBoomLength);
    EXPECT_EQ(0.8f, camera.GetTransitionTime());
    EXPECT_NEAR(Qorv::kPi / 4.0f, camera.mData.mfFieldOfView, 1e-6f);
}

TEST_F(PlayerCamerasTest, TheAvatarCameraFollowsItsAvatarOnlyWhileTheAvatarIsActive)
{
    CParamBlockCameraPlayer block; // no easing: each Manage lands on the boom's target
    block.mTuning.mfBoomLength = 4.0f;
    block.mTuning.mfBoomSpringLength = 4.0f;
    block.mTuning.mAnchorOffset = Vector3(0, 1, 0);
    CameraSubjectAvatar avatar;
    avatar.mPosition = Vector3(-10, 0, -8);

    CCameraAvatar camera;
    ASSERT_TRUE(camera.SetCameraParams(&block));
    camera.SetPlayerAvatar(&avatar);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-10, 1, -8), camera.mData.mLookAt, 1e-5f); // snapped behind the avatar
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-10, 1, -9), camera.mData.mPosition, 1e-5f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-10, 1, -8), camera.GetLastLookAt(), 1e-5f);

    camera.Activate();
    camera.Manage(0.0f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-10, 1, -12), camera.mData.mPosition, 1e-5f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-10, 1, -8), camera.mData.mLookAt, 1e-5f);

    // The avatar walks and turns to face +x: the boom swings round behind it.
    avatar.mPosition = Vector3(0, 0, -8);
    avatar.mfYaw = Qorv::kPi / 2.0f;
    for (int i = 0; i < 3; ++i)
        camera.Manage(1.0f / 30.0f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-4, 1, -8), camera.mData.mPosition, 1e-4f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(0, 1, -8), camera.mData.mLookAt, 1e-4f);

    // Inactive, the avatar leaves the camera where it was.
    avatar.mbActive = false;
    avatar.mPosition = Vector3(20, 0, 20);
    camera.Manage(1.0f / 30.0f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-4, 1, -8), camera.mData.mPosition, 1e-4f);

    // While turning is disallowed the boom keeps its yaw though the avatar turns.
    avatar.mbActive = true;
    avatar.mPosition = Vector3(0, 0, -8);
    avatar.mfYaw = 0.0f;
    camera.DisallowTurningControls();
    camera.Manage(1.0f / 30.0f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-4, 1, -8), camera.mData.mPosition, 1e-4f);
    camera.AllowTurningControls();
    camera.Manage(1.0f / 30.0f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(0, 1, -12), camera.mData.mPosition, 1e-4f);
}

TEST_F(PlayerCamerasTest, TheTransitionCameraStaysAndLooksAtItsTarget)
{
    SObjectRecord record{0x7600000020ull, "CParamBlockCameraTransition", "CameraTransitionParams", {}};
    record.List("CParamBlockCameraTransition",
                PropertyListBuilder().Float("Transition Time", 2.0f).Bool("Dampen Transition", 0));
    ASSERT_NE(nullptr, Read<CParamBlockCameraTransition>(record));
    SObjectRecord player{0x7600000021ull, "CParamBlockCameraPlayer", "CameraPlayerParams", {}};
    ASSERT_NE(nullptr, Read<CParamBlockCameraPlayer>(player));

    CCameraTransition camera;
    EXPECT_EQ(0.0f, camera.GetTransitionTime());
    EXPECT_TRUE(camera.GetDampenTransition());
    EXPECT_TRUE(camera.SetCameraParamsByName("CameraTransitionParams"));
    EXPECT_EQ(2.0f, camera.GetTransitionTime());
    EXPECT_FALSE(camera.GetDampenTransition());
    EXPECT_FALSE(camera.SetCameraParamsByName("NoSuchBlock"));
    EXPECT_FALSE(camera.SetCameraParamsByName("CameraPlayerParams")) << "a block of another class";
    EXPECT_EQ(2.0f, camera.GetTransitionTime());
    EXPECT_FALSE(camera.GetDampenTransition());

    camera.mData.mPosition = Vector3(3, 6, 3);
    camera.mData.mLookAt = Vector3(1, 1, 1);
    camera.Manage(0.1f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(1, 1, 1), camera.mData.mLookAt, 1e-5f); // no target: the look-at stays

    CCameraTransition other;
    other.mData.mPosition = Vector3(50, 50, 50);
    camera.SnapBehindCamera(&other);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(3, 6, 3), camera.mData.mPosition, 1e-5f);

    CameraSubjectAvatar avatar;
    avatar.mPosition = Vector3(0, 0, -8);
    camera.SetCameraTarget(&avatar);
    camera.Manage(0.1f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(0, 0, -8), camera.mData.mLookAt, 1e-5f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(3, 6, 3), camera.mData.mPosition, 1e-5f);
    camera.SetFieldOfView(0.5f);
    EXPECT_EQ(0.5f, camera.mData.mfFieldOfView);
}

// A camera that sits where the test puts it.
class PlacedCamera : public CCamera
{
public:
    explicit PlacedCamera(float x) { mData.mPosition = Vector3(x, 0, 0); }
    void Manage(float) override {}
};

// A view of its own context beside whatever views the game has, so that the
// managers' other registrations stay as they are.
class PlayerHandoffTest : public testing::Test
{
protected:
    static constexpr unsigned int kLive = CCameraHandoff::kFlagKeepOldLive; // as the players hand off
    static constexpr unsigned int kContext = 5;
    static constexpr unsigned int kA = 7601, kB = 7602, kC = 7603;

    void SetUp() override
    {
        if (CameraManager::GetMaxCameras() == 0)
            CameraManager::Init(8);
        ASSERT_TRUE(CameraManager::RegisterCamera(kA, &mA));
        ASSERT_TRUE(CameraManager::RegisterCamera(kB, &mB));
        ASSERT_TRUE(CameraManager::RegisterCamera(kC, &mC));
        mView.SetContextID(kContext);
        mView.SetCustomHandoffHandler(&mHandler);
        mView.SetCamera(kA);
    }
    void TearDown() override
    {
        mView.SetContextID(CView::kNoContext);
        for (unsigned int id : {kA, kB, kC})
            CameraManager::UnregisterCamera(id);
    }
    void Tick(float dt) { mView.Manage(dt); }
    bool Active(const CCamera& camera) const { return CameraManager::IsActiveInContext(&camera, kContext); }

    CView mView;
    CCameraHandoffQex mHandler;
    PlacedCamera mA{0.0f};
    PlacedCamera mB{10.0f};
    PlacedCamera mC{20.0f};
};

TEST_F(PlayerHandoffTest, GoingBackMidwayContinuesFromTheMirroredPoint)
{
    mView.HandoffCamera(kB, 1.0f, kLive, nullptr);
    Tick(0.3f);
    EXPECT_NEAR(3.0f, mView.GetCameraData().mPosition.x, 1e-4f);

    mView.HandoffCamera(kA, 1.0f, kLive, nullptr);
    EXPECT_NEAR(0.7f, mHandler.GetElapsed(), 1e-5f);
    EXPECT_EQ(1.0f, mHandler.GetDuration());
    EXPECT_EQ(0u, mHandler.GetFlags() & CCameraHandoff::kFlagInterrupt);
    EXPECT_NEAR(3.0f, mView.GetCameraData().mPosition.x, 1e-4f) << "the view does not jump";
    EXPECT_TRUE(Active(mA));
    EXPECT_TRUE(Active(mB)) << "the live old camera until the end";

    Tick(0.25f);
    EXPECT_TRUE(mView.IsHandingOff());
    Tick(0.06f);
    EXPECT_FALSE(mView.IsHandingOff()) << "0.3 s after the reversal";
    EXPECT_EQ(&mA, mView.GetCamera());
    EXPECT_NEAR(0.0f, mView.GetCameraData().mPosition.x, 1e-5f);
    EXPECT_FALSE(Active(mB)) << "a plain end lets the old camera go";
}

// At the game's tick the way back takes as many ticks as the way out had: the
// resumed time plus the summed ticks must not miss the end by a rounding step.
TEST_F(PlayerHandoffTest, GoingBackAfterSomeTicksTakesTheSameTicksBack)
{
    const struct
    {
        float dt;
        int ticks;
    } cases[] = {{Qorv::TimeSync::kGameTickLength, 9}, {1.0f / 30.0f, 9}, {1.0f / 60.0f, 18}, {0.1f, 7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dt << " s x " << c.ticks);
        mView.SetCamera(kA);
        mView.HandoffCamera(kB, 1.0f, kLive, nullptr);
        for (int i = 0; i < c.ticks; ++i)
            Tick(c.dt);
        mView.HandoffCamera(kA, 1.0f, kLive, nullptr);
        for (int i = 1; i < c.ticks; ++i)
            Tick(c.dt);
        EXPECT_TRUE(mView.IsHandingOff()) << "a tick before the end";
        Tick(c.dt);
        EXPECT_FALSE(mView.IsHandingOff());
        EXPECT_EQ(&mA, mView.GetCamera());
        EXPECT_EQ(0.0f, mView.GetCameraData().mPosition.x);
    }
}

TEST_F(PlayerHandoffTest, AThirdCameraInterruptingStartsOverAndLetsTheFirstGo)
{
    mView.HandoffCamera(kB, 1.0f, kLive, nullptr);
    Tick(0.3f);
    ASSERT_TRUE(Active(mA));

    mView.HandoffCamera(kC, 1.0f, kLive, nullptr);
    EXPECT_EQ(0.0f, mHandler.GetElapsed());
    EXPECT_NE(0u, mHandler.GetFlags() & CCameraHandoff::kFlagInterrupt);
    EXPECT_FALSE(Active(mA)) << "its skipped end would have released it";
    EXPECT_TRUE(Active(mB));
    EXPECT_TRUE(Active(mC));
    EXPECT_NEAR(3.0f, mView.GetCameraData().mPosition.x, 1e-4f) << "starts from the half-blended view";

    Tick(1.0f);
    EXPECT_FALSE(mView.IsHandingOff());
    EXPECT_EQ(&mC, mView.GetCamera());
    EXPECT_FALSE(Active(mB));
    EXPECT_TRUE(Active(mC));
}

} // namespace

namespace {

// Camera rays through the physics world: a near wall 3 behind the start, a
// plain wall 6 behind it.
class PlayerCameraRayTest : public QorvTest::PhysicsObjectTest
{
protected:
    struct Owner : CRigidBodyOwner
    {
        int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
    };

    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        mSavedWall = QexPhysics::siInvisibleWallId;
        mSavedBoundary = QexPhysics::siInvisibleBoundaryId;
        mpNear = Wall(-3.0f);
        mpFar = Wall(-6.0f);
        mMaterial.miId = 7;
        mpNear->SetDefaultMaterial(&mMaterial);
    }
    void TearDown() override
    {
        mpNear->Release();
        mpFar->Release();
        QexPhysics::siInvisibleWallId = mSavedWall;
        QexPhysics::siInvisibleBoundaryId = mSavedBoundary;
        PhysicsObjectTest::TearDown();
    }
    CGameRigidBody* Wall(float z, CRigidBodyOwner* owner = nullptr)
    {
        Qorv::PhysicsKit::Shape* box = Qorv::PhysicsKit::Shape::CreateBox(Qorv::PhysicsKit::Vec3{2.0f, 2.0f, 0.1f});
        Qorv::PhysicsKit::BodyDesc desc;
        desc.shape = box;
        desc.motion = Qorv::PhysicsKit::MotionKind::Fixed;
        desc.position = Qorv::PhysicsKit::Vec3{0.0f, 1.0f, z};
        CGameRigidBody* body = CGameRigidBody::Create(desc, owner ? owner : &mOwner);
        box->RemoveReference();
        EXPECT_TRUE(PhysicsManager::AddEntity(body));
        return body;
    }

    Owner mOwner;
    CCollisionMaterial mMaterial;
    CGameRigidBody* mpNear = nullptr;
    CGameRigidBody* mpFar = nullptr;
    int mSavedWall = -1;
    int mSavedBoundary = -1;
};

TEST_F(PlayerCameraRayTest, InvisibleWallsAndBoundariesLetTheCameraRayThrough)
{
    const struct
    {
        int wallId;
        int boundaryId;
        float fraction; // of the ray from z 0 to -10
    } cases[] = {{-1, -1, 0.29f}, {7, -1, 0.59f}, {-1, 7, 0.59f}, {3, 4, 0.29f}};
    CCameraAvatar camera;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wall " << c.wallId << ", boundary " << c.boundaryId);
        QexPhysics::siInvisibleWallId = c.wallId;
        QexPhysics::siInvisibleBoundaryId = c.boundaryId;
        SCameraRayOutput out;
        camera.CameraCastRay(Vector3(0, 1, 0), Vector3(0, 1, -10), out, 0, 0);
        ASSERT_TRUE(out.HasHit());
        EXPECT_NEAR(c.fraction, out.mfHitFraction, 1e-3f);
    }
    QexPhysics::siInvisibleWallId = 7;
    mpFar->Release();
    mpFar = Wall(20.0f); // out of reach: only the invisible wall is left on the ray
    SCameraRayOutput out;
    camera.CameraCastRay(Vector3(0, 1, 0), Vector3(0, 1, -10), out, 0, 0);
    EXPECT_FALSE(out.HasHit());
    EXPECT_EQ(1.0f, out.mfHitFraction);
}

TEST_F(PlayerCameraRayTest, PropsStopTheCameraRayOnlyWhenTheirBlockSaysSo)
{
    CParamBlockProp block;
    CGameOidProp prop;
    prop.SetPropParameterBlock(&block);
    mpNear->Release();
    mpNear = Wall(-3.0f, &prop);
    mpNear->SetDefaultMaterial(&mMaterial);
    QexPhysics::siInvisibleWallId = 7; // a prop's own rule decides, not its material
    CCameraAvatar camera;
    for (const bool collides : {false, true})
    {
        block.muFlagsA = collides ? CParamBlockProp::kCollideWithCamera : 0u;
        SCameraRayOutput out;
        camera.CameraCastRay(Vector3(0, 1, 0), Vector3(0, 1, -10), out, 0, 0);
        EXPECT_NEAR(collides ? 0.29f : 0.59f, out.mfHitFraction, 1e-3f) << collides;
    }
}

} // namespace

#undef EXPECT_PLAYER_CAMERA_NEAR
