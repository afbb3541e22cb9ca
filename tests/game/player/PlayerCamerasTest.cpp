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
#include "framework/physics/CWaterHeightManager.h"
#include "game/player/CCameraAvatar.h"
#include "game/player/CCameraHandoffQex.h"
#include "game/player/CCameraTransition.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/QexPhysics.h"
#include "platform/physics/KitTypes.h"
#include "platform/physics/Shape.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/MotionExpect.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The trace puts the text of the checked expression into a failure message, which a shared helper
// could not know by itself. The do/while (0) wrapper makes the macro one statement, so it works in
// an unbraced branch, and it ends the trace right after the check.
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

// A local avatar that stands where the test puts it, facing its yaw; its
// camera point is one unit above it.
class CameraSubjectAvatar : public CGameOidLocalAvatar
{
public:
    // The ground state starts with no flags, so the avatar counts as grounded until SetAirborne
    // says otherwise. The ground pitch tests rely on that start.
    CameraSubjectAvatar() : CGameOidLocalAvatar(false) { mGroundState.muFlags = 0; }
    bool IsActive() const override { return mbActive; }
    // This is the bare position without the one unit lift of the camera point. The transition
    // camera test tells the two apart: its look-at lands on (0, 0, -8), not on (0, 1, -8).
    void GetProvidedPos(Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Quat& rot) const override { Qorv::QuatFromAxisAngle(rot, Vector3(0, 1, 0), mfYaw); }
    // The avatar camera's look-at tests rest on this point: an avatar at (-10, 0, -8) gives a
    // look-at of (-10, 1, -8). The yaw is the movement yaw, not mfFacingYaw, which a test sets on
    // its own.
    void GetCameraLookAtAndYaw(Vector3& lookAt, float& yaw) override
    {
        lookAt = mPosition + Vector3(0, 1, 0);
        yaw = mfYaw;
    }
    // The point is written even when the answer is false, so the return value alone tells the
    // caller whether it counts.
    bool GetCameraAttentionPoint(Vector3& out) const override
    {
        out = mAttention;
        return mbAttention;
    }
    bool ShowTargetingReticule() const override { return false; }
    void PerFrameUpdate(float) override {}
    // Replaces the whole flag word, so a call also clears any other ground flag a test may have
    // set before.
    void SetAirborne(bool airborne) { mGroundState.muFlags = airborne ? CMotionGroundState::kFlagAirborne : 0u; }

    using CGameOidAvatar::mfFacingYaw;
    using CGameOidAvatar::mfYaw;
    using CGameOidAvatar::mPosition;
    using CGameOidAvatar::mpPlayer;
    // Cleared by a test to show that the camera holds still; the avatar then keeps moving but the
    // camera must not follow.
    bool mbActive = true;
    bool mbAttention = false;
    Vector3 mAttention;

protected:
    // Empty, so that activating or deactivating the subject does not run the game's own handling,
    // which these tests do not set up.
    void _onActivate() override {}
    void _onDeactivate() override {}
};

// A local player that drives the avatar in a mode without the game around it.
class CameraTestPlayer : public CLocalPlayer
{
public:
    // Links one way: the avatar learns its player and the player its mode, but the player is not
    // told which avatar it has. The mode therefore applies to whichever subject points back at
    // this player, which the saucer test uses by setting the saucer's mpPlayer by hand.
    void Drive(CameraSubjectAvatar* avatar, EAvatarMode mode)
    {
        meAvatarMode = mode;
        avatar->mpPlayer = this;
    }
};

// Reads blocks from object records. Reading one also makes it findable by its record name, which
// the SetCameraParamsByName checks depend on.
class PlayerCamerasTest : public QorvTest::ObjectRecordTest
{
protected:
    template <class T>
    static T* Read(SObjectRecord record)
    {
        // The result goes through the helper's typed read, so callers check it against null before
        // they touch its fields.
        return QorvTest::ReadObjectRecordAs<T>(record);
    }
};

TEST_F(PlayerCamerasTest, ThePlayerBlockListsItsTwentyLabelsInOrder)
{
    // The comparison is by whole vector, so a missing, extra, renamed or moved label fails, as
    // does one whose type changed. Adding a property to the block means adding it here at the same
    // place.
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
    // The transition block shares two labels with the player block but lists them in its own
    // class, so both lists have to be kept in step by hand.
    const std::vector<QorvTest::Label> transition = {{"Transition Time", kFloat}, {"Dampen Transition", kBool}};
    EXPECT_EQ(transition, QorvTest::ListedLabels(CParamBlockCameraTransition::sPropertyList));
}

TEST_F(PlayerCamerasTest, BlocksReadFromRecordsKeepDefaultsAndConvertTheBoomAngles)
{
    SObjectRecord full{0x7600000001ull, "CParamBlockCameraPlayer", "CameraPlayerParams", {}};
    // Properties are listed under the class that declares them. The boom values belong to the base
    // block and the rest to the player block, though both end up in one object.
    full.List("CParamBlockCameraBoom",
              PropertyListBuilder().Float("Boom Pitch (degrees)", 30.0f).Float("Boom Length", 4));
    // Leaves several labels out on purpose, among them both blend altitudes, to show that a partly
    // filled record keeps the defaults for the rest. The lock is given as 2 to show that a nonzero
    // number other than 1 still reads as true.
    full.List("CParamBlockCameraPlayer", PropertyListBuilder()
                                             .Float("FOV (degrees)", 60.0f)
                                             .Float("Transition Time", 1.5f)
                                             .Bool("Dampen Transition", 0)
                                             .Bool("Lock Behind Target", 2)
                                             .Float("Max Pitch", 0.5f)
                                             .Vector("Min Anchor Offset", 1, 2, 3));
    auto* player = Read<CParamBlockCameraPlayer>(full);
    ASSERT_NE(nullptr, player);
    // The boom pitch is listed in degrees but stored in radians: 30 degrees becomes about 0.5236.
    // Max Pitch below goes in as 0.5 and comes out as 0.5, so the two must not be given the same
    // conversion.
    EXPECT_NEAR(30.0f * Qorv::kRadiansPerDegree, player->mTuning.mfBoomPitch, 1e-6f) << "the boom's post step runs";
    EXPECT_EQ(4.0f, player->mTuning.mfBoomLength);
    const SCameraPlayerTuning& p = player->mPlayer;
    EXPECT_EQ(60.0f, p.mfFieldOfView) << "kept in degrees until a camera takes it";
    EXPECT_EQ(1.5f, p.mfTransitionTime);
    EXPECT_FALSE(p.mbDampenTransition);
    EXPECT_TRUE(p.mbLockBehindTarget);
    EXPECT_EQ(0.5f, p.mfMaxPitch) << "the pitches are edited in radians";
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(1, 2, 3), p.mMinAnchorOffset, 1e-5f);
    // Neither blend altitude was listed, so these are the defaults. The saucer test relies on the
    // same pair, 1.75 and 17.25, without setting them.
    EXPECT_EQ(1.75f, p.mfBlendLowAltitude);
    EXPECT_EQ(17.25f, p.mfBlendHighAltitude);

    // A record with no property lists at all still has to produce a block, filled with defaults.
    SObjectRecord bare{0x7600000002ull, "CParamBlockCameraPlayer", "Bare", {}};
    auto* defaults = Read<CParamBlockCameraPlayer>(bare);
    ASSERT_NE(nullptr, defaults);
    EXPECT_EQ(0.0f, defaults->mPlayer.mfTransitionTime);
    EXPECT_TRUE(defaults->mPlayer.mbDampenTransition);
    EXPECT_FALSE(defaults->mPlayer.mbLockBehindTarget);
    EXPECT_EQ(80.0f, defaults->mPlayer.mfFieldOfView) << "a block without a field of view keeps the camera's";

    SObjectRecord transition{0x7600000003ull, "CParamBlockCameraTransition", "CameraTransitionParams", {}};
    // Lists the time alone, so that the dampening checked below has to come from the default.
    transition.List("CParamBlockCameraTransition", PropertyListBuilder().Float("Transition Time", 0.75f));
    auto* block = Read<CParamBlockCameraTransition>(transition);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0.75f, block->mTuning.mfTransitionTime);
    EXPECT_TRUE(block->mTuning.mbDampenTransition);
}

TEST_F(PlayerCamerasTest, TheAvatarCameraTakesOnlyPlayerBlocksWithTheirFieldOfViewAndHandoff)
{
    CCameraAvatar camera;
    // The pose of a camera that has neither a block nor an avatar: 5 back and 2 up, looking at a
    // point 1 above the origin.
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(0, 2, 5), camera.mData.mPosition, 1e-5f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(0, 1, 0), camera.mData.mLookAt, 1e-5f);

    SObjectRecord record{0x7600000010ull, "CParamBlockCameraPlayer", "CameraZethParams_PKTarget", {}};
    record.List("CParamBlockCameraBoom", PropertyListBuilder().Float("Boom Length", 6.0f));
    // The values differ from the block defaults of 80 degrees, 0 seconds and dampened, so each
    // check below can tell that the block was really taken.
    record.List("CParamBlockCameraPlayer", PropertyListBuilder()
                                               .Float("FOV (degrees)", 45.0f)
                                               .Float("Transition Time", 0.8f)
                                               .Bool("Dampen Transition", 0));
    // The pointer is not needed, because the camera looks the block up by name further down; the
    // read must still succeed for that lookup to find it.
    ASSERT_NE(nullptr, Read<CParamBlockCameraPlayer>(record));
    // An object of the base boom class. Its length of 9 differs from the 6 already taken, so a
    // camera that wrongly accepted it would show in the boom length.
    SObjectRecord boomOnly{0x7600000011ull, "CParamBlockCameraBoom", "PlainBoom", {}};
    boomOnly.List("CParamBlockCameraBoom", PropertyListBuilder().Float("Boom Length", 9.0f));
    auto* plain = Read<CParamBlockCameraBoom>(boomOnly);
    ASSERT_NE(nullptr, plain);

    EXPECT_TRUE(camera.SetCameraParamsByName("CameraZethParams_PKTarget"));
    // The conversion to radians happens when the camera takes the block: 45 degrees becomes pi /
    // 4, while the block keeps its degrees.
    EXPECT_NEAR(Qorv::kPi / 4.0f, camera.mData.mfFieldOfView, 1e-6f);
    EXPECT_EQ(0.8f, camera.GetTransitionTime());
    EXPECT_FALSE(camera.GetDampenTransition());
    EXPECT_EQ(6.0f, camera.GetTuning().mfBoomLength) << "the boom has the block too";

    // A plain boom block, an unknown name and null leave everything as it was.
    EXPECT_FALSE(camera.SetCameraParams(plain));
    // This name belongs to a block that exists but has the wrong class, while the next one belongs
    // to no block that was read. Both have to fail the same way and change nothing.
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
    // Both lengths are set to 4 so that the boom has no spring distance to travel and rests at its
    // full length at once.
    block.mTuning.mfBoomLength = 4.0f;
    block.mTuning.mfBoomSpringLength = 4.0f;
    block.mTuning.mAnchorOffset = Vector3(0, 1, 0);
    CameraSubjectAvatar avatar;
    avatar.mPosition = Vector3(-10, 0, -8);
    // A yaw of pi / 2 faces along +X, so behind the avatar means a smaller x. The later yaw of 0
    // faces along +Z, and behind then means a smaller z.
    avatar.mfYaw = Qorv::kPi / 2.0f;
    CameraTestPlayer player;
    player.Drive(&avatar, CPlayer::kAvatarModeGorbo); // the mech's camera: no tilt, no turn

    CCameraAvatar camera;
    ASSERT_TRUE(camera.SetCameraParams(&block));
    camera.SetPlayerAvatar(&avatar);
    // Snapped behind the avatar's camera point, along its camera yaw.
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-10, 1, -8), camera.mData.mLookAt, 1e-5f);
    // The snap places the camera a single unit behind the look-at, at -10 - 1 = -11, whatever the
    // boom length. The full length of 4 arrives with the first Manage.
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-11, 1, -8), camera.mData.mPosition, 1e-5f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-10, 1, -8), camera.GetLastLookAt(), 1e-5f);

    camera.Activate();
    // A step of zero time is enough to put the boom on its target, as nothing eases: -10 - 4 =
    // -14.
    camera.Manage(0.0f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-14, 1, -8), camera.mData.mPosition, 1e-5f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-10, 1, -8), camera.mData.mLookAt, 1e-5f);

    // The avatar walks and turns: the boom follows it and keeps its yaw.
    avatar.mPosition = Vector3(0, 0, -8);
    // In this mode the boom's yaw does not follow the movement yaw. The camera ends at x = 0 - 4,
    // still behind along the old +X direction, and not at z = -12 as the new yaw would give.
    avatar.mfYaw = 0.0f;
    for (int i = 0; i < 3; ++i)
        camera.Manage(1.0f / 30.0f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-4, 1, -8), camera.mData.mPosition, 1e-4f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(0, 1, -8), camera.mData.mLookAt, 1e-4f);

    // Inactive, the avatar leaves the camera where it was.
    avatar.mbActive = false;
    // Had the camera followed with its yaw kept, it would now stand at (16, 1, 20).
    avatar.mPosition = Vector3(20, 0, 20);
    camera.Manage(1.0f / 30.0f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-4, 1, -8), camera.mData.mPosition, 1e-4f);

    // Locked behind, the mech's camera takes its facing yaw, unless turning is disallowed.
    avatar.mbActive = true;
    avatar.mPosition = Vector3(0, 0, -8);
    avatar.mfFacingYaw = 0.0f;
    block.mPlayer.mbLockBehindTarget = true;
    // The block is handed over again after the change, so the test does not depend on how the
    // camera holds its tuning.
    ASSERT_TRUE(camera.SetCameraParams(&block));
    // Turning is barred before the first update with the lock on, because one free update would
    // already swing the camera round, as the second half shows.
    camera.DisallowTurningControls();
    camera.Manage(1.0f / 30.0f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(-4, 1, -8), camera.mData.mPosition, 1e-4f);
    camera.AllowTurningControls();
    camera.Manage(1.0f / 30.0f);
    // Behind a facing yaw of 0 is along -Z: -8 - 4 = -12, with x back at the avatar's 0.
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(0, 1, -12), camera.mData.mPosition, 1e-4f);
}

TEST_F(PlayerCamerasTest, TheTransitionCameraStaysAndLooksAtItsTarget)
{
    SObjectRecord record{0x7600000020ull, "CParamBlockCameraTransition", "CameraTransitionParams", {}};
    record.List("CParamBlockCameraTransition",
                PropertyListBuilder().Float("Transition Time", 2.0f).Bool("Dampen Transition", 0));
    ASSERT_NE(nullptr, Read<CParamBlockCameraTransition>(record));
    // A block that exists under its name but has the player class, needed to show that the lookup
    // checks the class as well as the name.
    SObjectRecord player{0x7600000021ull, "CParamBlockCameraPlayer", "CameraPlayerParams", {}};
    ASSERT_NE(nullptr, Read<CParamBlockCameraPlayer>(player));

    CCameraTransition camera;
    // Without a block a hand-off to this camera takes no time and is dampened. Both values are
    // then changed by the block, so a camera that ignored it would fail.
    EXPECT_EQ(0.0f, camera.GetTransitionTime());
    EXPECT_TRUE(camera.GetDampenTransition());
    EXPECT_TRUE(camera.SetCameraParamsByName("CameraTransitionParams"));
    EXPECT_EQ(2.0f, camera.GetTransitionTime());
    EXPECT_FALSE(camera.GetDampenTransition());
    EXPECT_FALSE(camera.SetCameraParamsByName("NoSuchBlock"));
    EXPECT_FALSE(camera.SetCameraParamsByName("CameraPlayerParams")) << "a block of another class";
    // Checked again after the two refused names, because a failed lookup must not fall back to the
    // defaults of 0 seconds and dampened.
    EXPECT_EQ(2.0f, camera.GetTransitionTime());
    EXPECT_FALSE(camera.GetDampenTransition());

    camera.mData.mPosition = Vector3(3, 6, 3);
    camera.mData.mLookAt = Vector3(1, 1, 1);
    camera.Manage(0.1f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(1, 1, 1), camera.mData.mLookAt, 1e-5f); // no target: the look-at stays

    CCameraTransition other;
    other.mData.mPosition = Vector3(50, 50, 50);
    // For a fixed camera the call has to change nothing. The other camera stands far away at (50,
    // 50, 50), so any move towards it would be plain to see.
    camera.SnapBehindCamera(&other);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(3, 6, 3), camera.mData.mPosition, 1e-5f);

    CameraSubjectAvatar avatar;
    avatar.mPosition = Vector3(0, 0, -8);
    // With a target the look-at follows the target's provided position on the next Manage, while
    // the camera's own position stays at (3, 6, 3).
    camera.SetCameraTarget(&avatar);
    camera.Manage(0.1f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(0, 0, -8), camera.mData.mLookAt, 1e-5f);
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(3, 6, 3), camera.mData.mPosition, 1e-5f);
    // The value goes straight into the view data with no conversion, unlike the field of view of a
    // player block, which is in degrees.
    camera.SetFieldOfView(0.5f);
    EXPECT_EQ(0.5f, camera.mData.mfFieldOfView);
}

// A camera that sits where the test puts it.
class PlacedCamera : public CCamera
{
public:
    // Placed on the x axis, so a blend between two of these cameras can be read off one number:
    // from x 0 to x 10, a view at 3 is 30 percent of the way.
    explicit PlacedCamera(float x) { mData.mPosition = Vector3(x, 0, 0); }
    // Empty, so the position stays constant and a change in the view's x comes from the hand-off
    // alone.
    void Manage(float) override {}
};

// A view of its own context beside whatever views the game has, so that the
// managers' other registrations stay as they are.
class PlayerHandoffTest : public testing::Test
{
protected:
    // The old camera stays active in the context while the blend runs. The Active checks on it
    // would have nothing to show without this flag.
    static constexpr unsigned int kLive = CCameraHandoff::kFlagKeepOldLive; // as the players hand off
    static constexpr unsigned int kContext = 5;
    static constexpr unsigned int kA = 7601, kB = 7602, kC = 7603;

    void SetUp() override
    {
        // The manager is shared by the whole process. It is set up here only when it has no camera
        // slots yet, so an existing table and its registrations are left as they are.
        if (CameraManager::GetMaxCameras() == 0)
            CameraManager::Init(8);
        ASSERT_TRUE(CameraManager::RegisterCamera(kA, &mA));
        ASSERT_TRUE(CameraManager::RegisterCamera(kB, &mB));
        ASSERT_TRUE(CameraManager::RegisterCamera(kC, &mC));
        // The context is set before the first camera, since Active asks the manager about this
        // context. The handler is in place before any hand-off, so it sees the first one as well
        // as the one that interrupts it.
        mView.SetContextID(kContext);
        mView.SetCustomHandoffHandler(&mHandler);
        mView.SetCamera(kA);
    }
    void TearDown() override
    {
        // The view leaves its context before the cameras are unregistered, while their ids still
        // stand for the members that are about to be destroyed.
        mView.SetContextID(CView::kNoContext);
        for (unsigned int id : {kA, kB, kC})
            CameraManager::UnregisterCamera(id);
    }
    void Tick(float dt) { mView.Manage(dt); }
    // Asks the manager and not the view, because a camera can stay active for a blend without
    // being the view's current one.
    bool Active(const CCamera& camera) const { return CameraManager::IsActiveInContext(&camera, kContext); }

    CView mView;
    CCameraHandoffQex mHandler;
    PlacedCamera mA{0.0f};
    PlacedCamera mB{10.0f};
    PlacedCamera mC{20.0f};
};

// Without dampening the blend is linear, so 0.3 s of 1 s from x 0 to 10 gives 3. Reversed, the
// same spot is 0.7 of the way from 10 back to 0, and 10 - 7 = 3. Resuming at 1 - 0.3 = 0.7 is what
// keeps the view still.
TEST_F(PlayerHandoffTest, GoingBackMidwayContinuesFromTheMirroredPoint)
{
    mView.HandoffCamera(kB, 1.0f, kLive, nullptr);
    Tick(0.3f);
    EXPECT_NEAR(3.0f, mView.GetCameraData().mPosition.x, 1e-4f);

    mView.HandoffCamera(kA, 1.0f, kLive, nullptr);
    EXPECT_NEAR(0.7f, mHandler.GetElapsed(), 1e-5f);
    EXPECT_EQ(1.0f, mHandler.GetDuration());
    // A reversal must not count as an interruption. That flag belongs to the case where a third
    // camera takes over and the blend starts from zero.
    EXPECT_EQ(0u, mHandler.GetFlags() & CCameraHandoff::kFlagInterrupt);
    EXPECT_NEAR(3.0f, mView.GetCameraData().mPosition.x, 1e-4f) << "the view does not jump";
    EXPECT_TRUE(Active(mA));
    EXPECT_TRUE(Active(mB)) << "the live old camera until the end";

    // 0.7 + 0.25 = 0.95 is just short of the 1 s duration, and the next 0.06 takes it to 1.01. The
    // two steps together bracket the end.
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
    // The steps are chosen so that most cannot be summed exactly in binary. For 0.1 s and 7 ticks
    // the way back resumes near 0.3 and adds 0.7, which may land a rounding step below 1 and cost
    // an extra tick if the end were compared strictly.
    const struct
    {
        float dt;
        int ticks;
    } cases[] = {{Qorv::TimeSync::kGameTickLength, 9}, {1.0f / 30.0f, 9}, {1.0f / 60.0f, 18}, {0.1f, 7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dt << " s x " << c.ticks);
        // Puts the view back on the first camera with no blend, so each case starts from the same
        // state.
        mView.SetCamera(kA);
        mView.HandoffCamera(kB, 1.0f, kLive, nullptr);
        for (int i = 0; i < c.ticks; ++i)
            Tick(c.dt);
        mView.HandoffCamera(kA, 1.0f, kLive, nullptr);
        // Starts at 1 and so runs one tick fewer than the way out. The last tick is made
        // separately, to check both sides of the end.
        for (int i = 1; i < c.ticks; ++i)
            Tick(c.dt);
        EXPECT_TRUE(mView.IsHandingOff()) << "a tick before the end";
        Tick(c.dt);
        EXPECT_FALSE(mView.IsHandingOff());
        EXPECT_EQ(&mA, mView.GetCamera());
        // An exact comparison: once the hand-off has ended, the view must show the camera itself
        // and not a blend that is almost complete.
        EXPECT_EQ(0.0f, mView.GetCameraData().mPosition.x);
    }
}

TEST_F(PlayerHandoffTest, AThirdCameraInterruptingStartsOverAndLetsTheFirstGo)
{
    mView.HandoffCamera(kB, 1.0f, kLive, nullptr);
    Tick(0.3f);
    ASSERT_TRUE(Active(mA));

    // This camera is neither end of the running blend, so there is no mirrored point to resume
    // from. The new blend runs from the view at x = 3 towards 20 with its clock at 0.
    mView.HandoffCamera(kC, 1.0f, kLive, nullptr);
    EXPECT_EQ(0.0f, mHandler.GetElapsed());
    EXPECT_NE(0u, mHandler.GetFlags() & CCameraHandoff::kFlagInterrupt);
    // At most two cameras stay active: the one that was being blended to and the new one. If the
    // first were kept, nothing later in this sequence would let it go.
    EXPECT_FALSE(Active(mA)) << "its skipped end would have released it";
    EXPECT_TRUE(Active(mB));
    EXPECT_TRUE(Active(mC));
    EXPECT_NEAR(3.0f, mView.GetCameraData().mPosition.x, 1e-4f) << "starts from the half-blended view";

    // One step as long as the duration has to finish the blend by itself and release the second
    // camera.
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
    // The least an owner needs: a type that says plain collision world, so that the ray treats the
    // body as a wall and not as a prop.
    struct Owner : CRigidBodyOwner
    {
        int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
    };

    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        // Both ids are static values of the game, so they are saved before a test changes them and
        // put back in TearDown. Otherwise the setting would leak into later tests.
        mSavedWall = QexPhysics::siInvisibleWallId;
        mSavedBoundary = QexPhysics::siInvisibleBoundaryId;
        mpNear = Wall(-3.0f);
        mpFar = Wall(-6.0f);
        // Only the near wall gets this material. A test makes the wall invisible by setting one of
        // the two ids to 7, and the far wall is unaffected.
        mMaterial.miId = 7;
        mpNear->SetDefaultMaterial(&mMaterial);
    }
    void TearDown() override
    {
        // The bodies are released before the base class takes the physics world down.
        mpNear->Release();
        mpFar->Release();
        QexPhysics::siInvisibleWallId = mSavedWall;
        QexPhysics::siInvisibleBoundaryId = mSavedBoundary;
        PhysicsObjectTest::TearDown();
    }
    CGameRigidBody* Wall(float z, CRigidBodyOwner* owner = nullptr)
    {
        // The sizes are half extents, so the front face lies 0.1 before the centre. The wall at -3
        // is met at z = -2.9, which is 0.29 of a ray 10 long, and the one at -6 at 0.59.
        Qorv::PhysicsKit::Shape* box = Qorv::PhysicsKit::Shape::CreateBox(Qorv::PhysicsKit::Vec3{2.0f, 2.0f, 0.1f});
        Qorv::PhysicsKit::BodyDesc desc;
        desc.shape = box;
        desc.motion = Qorv::PhysicsKit::MotionKind::Fixed;
        desc.position = Qorv::PhysicsKit::Vec3{0.0f, 1.0f, z};
        CGameRigidBody* body = CGameRigidBody::Create(desc, owner ? owner : &mOwner);
        // Drops the reference this function got from CreateBox, now that the body has been created
        // with the shape.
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
        // The cases cover no id set, the near wall's material as wall, the same material as
        // boundary, and two ids that do not match it. In the first and last the near wall stops
        // the ray.
        float fraction; // of the ray from z 0 to -10
    } cases[] = {{-1, -1, 0.29f}, {7, -1, 0.59f}, {-1, 7, 0.59f}, {3, 4, 0.29f}};
    CCameraAvatar camera;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wall " << c.wallId << ", boundary " << c.boundaryId);
        QexPhysics::siInvisibleWallId = c.wallId;
        QexPhysics::siInvisibleBoundaryId = c.boundaryId;
        SCameraRayOutput out;
        // The ray runs at y = 1, the height of the walls' centres, so it meets them square on.
        camera.CameraCastRay(Vector3(0, 1, 0), Vector3(0, 1, -10), out, 0, 0);
        ASSERT_TRUE(out.HasHit());
        EXPECT_NEAR(c.fraction, out.mfHitFraction, 1e-3f);
    }
    QexPhysics::siInvisibleWallId = 7;
    mpFar->Release();
    // The replacement also keeps mpFar pointing at a live body, which TearDown will release.
    mpFar = Wall(20.0f); // out of reach: only the invisible wall is left on the ray
    SCameraRayOutput out;
    camera.CameraCastRay(Vector3(0, 1, 0), Vector3(0, 1, -10), out, 0, 0);
    EXPECT_FALSE(out.HasHit());
    // A miss reports the full length of the ray, so a caller that scales by the fraction ends at
    // the ray's far point.
    EXPECT_EQ(1.0f, out.mfHitFraction);
}

TEST_F(PlayerCameraRayTest, PropsStopTheCameraRayOnlyWhenTheirBlockSaysSo)
{
    CParamBlockProp block;
    CGameOidProp prop;
    prop.SetPropParameterBlock(&block);
    // The near wall is replaced by one whose owner is the prop, since the ray finds the prop's
    // rule through the body's owner.
    mpNear->Release();
    mpNear = Wall(-3.0f, &prop);
    mpNear->SetDefaultMaterial(&mMaterial);
    QexPhysics::siInvisibleWallId = 7; // a prop's own rule decides, not its material
    CCameraAvatar camera;
    for (const bool collides : {false, true})
    {
        // With the flag clear the ray passes on to the far wall at 0.59. With it set the ray stops
        // at 0.29, even though the material matches the invisible wall id.
        block.muFlagsA = collides ? CParamBlockProp::kCollideWithCamera : 0u;
        SCameraRayOutput out;
        camera.CameraCastRay(Vector3(0, 1, 0), Vector3(0, 1, -10), out, 0, 0);
        EXPECT_NEAR(collides ? 0.29f : 0.59f, out.mfHitFraction, 1e-3f) << collides;
    }
}

} // namespace

namespace {

// The camera with the pointer and the turn values the test gives it.
class SteeredCamera : public CCameraAvatar
{
public:
    bool mbPointer = true; // the pointer gives a position
    float mfX = 0.5f;
    float mfY = 0.5f;
    // False stands for a pointer that still gives a position but is judged off the screen. This
    // differs from mbPointer being false, where there is no position at all.
    bool mbValuesValid = true;
    float mfTurn = 0.0f;

protected:
    bool _readPointer(const CLocalPlayer&, float& x, float& y, bool& valuesValid) const override
    {
        // The outputs are left untouched here, so the camera has to take its position from
        // elsewhere; the turn value below then supplies the x.
        if (!mbPointer)
            return false;
        x = mfX;
        y = mfY;
        valuesValid = mbValuesValid;
        return true;
    }
    // Serves as the stick for the alien and as the tilt for the saucer, since the mode is ignored.
    float _readTurnValue(const CLocalPlayer&, CPlayer::EAvatarMode) const override { return mfTurn; }
};

// A saucer at the height the test puts it, driven by the test's player.
class CameraTestUfo : public CGameOidUfo
{
public:
    // The camera ignores an inactive avatar, so without this the saucer would never be followed in
    // these tests.
    bool IsActive() const override { return true; }
    using CGameOidAvatar::mpPlayer;
};

// The alien as the test's player drives it, always active.
class CameraTestZeth : public CGameOidZeth
{
public:
    bool IsActive() const override { return true; }
    using CGameOidAvatar::mpPlayer;
};

// The steering of a camera with no easing, so that each Manage lands on the
// angles it computed. Player 0's alien on the ground, zone sizes 0.1 (basic),
// 0.3 and 0.2 (the block's), 0.5 (advanced), turn factor 2, pitch -0.4 to 0.6.
class PlayerCameraSteeringTest : public QorvTest::ObjectModelTest
{
protected:
    // Adding or subtracting 0.25 repeatedly gives exact sums, which lets the tests compare timers
    // and weights for equality.
    static constexpr float kTick = 0.25f; // exact in binary: the timers land on their marks

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The zone sizes are static values of the camera class. They are saved in the order in
        // which SetCameraControlModeParameters takes them: basic horizontal and vertical, then
        // advanced horizontal and vertical.
        mafSavedZones[0] = CCameraAvatar::GetBasicHorizontalAZSize();
        mafSavedZones[1] = CCameraAvatar::GetBasicVerticalAZSize();
        mafSavedZones[2] = CCameraAvatar::GetAdvancedHorizontalAZSize();
        mafSavedZones[3] = CCameraAvatar::GetAdvancedVerticalAZSize();
        CCameraAvatar::SetCameraControlModeParameters(0.1f, 0.1f, 0.5f, 0.5f);
        CCameraAvatar::SetCameraControlMode(CCameraAvatar::kCameraControlBasic);
        // Whether the pointer is lost is kept per player outside the camera, so a test that ended
        // with it lost would otherwise affect the next one.
        ProtoControls::RecoverPointer(0);
        mBlock.mTuning.mfBoomLength = 4.0f;
        mBlock.mTuning.mfBoomSpringLength = 4.0f;
        mBlock.mTuning.mAnchorOffset = Vector3(0, 1, 0);
        // A reference, so these values go into the block itself. Tests change the block further
        // before they call Camera(), which hands it to the new camera.
        SCameraPlayerTuning& p = mBlock.mPlayer;
        p.mfHorizontalActiveZoneSize = 0.3f;
        p.mfVerticalActiveZoneSize = 0.2f;
        p.mfHorizontalTurnFactor = 2.0f;
        p.mbLinearSpeedIncrease = true;
        p.mfMaxPitch = 0.6f;
        p.mfMinPitch = -0.4f;
        p.mfUpperDeadZoneSize = 0.05f;
        p.mfLowerDeadZoneSize = 0.05f;
        // Index 0 has to match the index passed to ProtoControls throughout this fixture, or the
        // camera and the tests would look at different pointers.
        mPlayer.SetLocalPlayerIndex(0);
        mPlayer.Drive(&mAvatar, CPlayer::kAvatarModeZeth);
    }
    void TearDown() override
    {
        ProtoControls::RecoverPointer(0);
        // One test leaves the control mode at its last case, and the mode is static, so it is put
        // back to basic here.
        CCameraAvatar::SetCameraControlMode(CCameraAvatar::kCameraControlBasic);
        CCameraAvatar::SetCameraControlModeParameters(mafSavedZones[0], mafSavedZones[1], mafSavedZones[2],
                                                      mafSavedZones[3]);
        ObjectModelTest::TearDown();
    }
    // A camera snapped behind the subject, its angles at rest.
    std::unique_ptr<SteeredCamera> Camera(CGameOidLocalAvatar* subject = nullptr)
    {
        // The order matters: the block comes first so that the snap and the boom use it, then the
        // avatar, then activation. The update of zero time settles the boom without advancing a
        // timer, and the pointer's default place in the centre keeps it from steering.
        auto camera = std::make_unique<SteeredCamera>();
        EXPECT_TRUE(camera->SetCameraParams(&mBlock));
        camera->SetPlayerAvatar(subject ? subject : &mAvatar);
        camera->Activate();
        camera->Manage(0.0f);
        return camera;
    }
    // Tests compare two of these readings and wrap the difference, because a yaw near the end of
    // its range can jump by a full turn after a small step.
    static float Yaw(const CCameraAvatar& camera) { return camera.GetBoomYaw().GetValue(); }
    static float Pitch(const CCameraAvatar& camera) { return camera.GetSubjectPitch().GetValue(); }

    CParamBlockCameraPlayer mBlock;
    CameraSubjectAvatar mAvatar;
    CameraTestPlayer mPlayer;
    float mafSavedZones[4] = {};
};

TEST_F(PlayerCameraSteeringTest, EdgeSteeringIsLinearOrSquareInTheDepthIntoTheZone)
{
    const struct
    {
        // The position s runs from 0 at the left to 1 at the right, and a left turn is positive.
        // The depth d is how far s lies inside the zone at either end. Linear gives factor x d,
        // square gives factor / zone x d x d. Both meet at factor x zone on the very edge: 2 x 0.1
        // = 0.2.
        float s, zone, factor, weight;
        bool linear;
        float expected;
    } cases[] = {
        {0.0f, 0.1f, 2.0f, 1.0f, true, 0.2f},    // the very left edge
        {0.0f, 0.1f, 2.0f, 1.0f, false, 0.2f},   // 2 / 0.1 x 0.1^2
        {0.05f, 0.1f, 2.0f, 1.0f, true, 0.1f},   // halfway into the zone
        {0.05f, 0.1f, 2.0f, 1.0f, false, 0.05f}, // a quarter of the square's
        {1.0f, 0.1f, 2.0f, 1.0f, true, -0.2f},   // the right edge turns the other way
        {0.95f, 0.1f, 2.0f, 1.0f, false, -0.05f}, {0.0f, 0.1f, 2.0f, 0.5f, true, 0.1f}, // the weight scales it
        {0.5f, 0.1f, 2.0f, 1.0f, true, 0.0f},                                           // between the zones
        {0.1f, 0.1f, 2.0f, 1.0f, true, 0.0f},                                           // on the zone's edge
        {0.0f, 0.0f, 2.0f, 1.0f, false, 0.0f},                                          // no zone: no division by it
        {0.0f, -0.1f, 2.0f, 1.0f, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "s " << c.s << ", zone " << c.zone << ", weight " << c.weight
                                        << (c.linear ? ", linear" : ", square"));
        EXPECT_NEAR(c.expected, CCameraAvatar::EdgeSteering(c.s, c.zone, c.factor, c.weight, c.linear), 1e-6f);
    }
}

// The ground pitch's edges follow the current pitch P: P above 0 moves the upper
// active edge down towards 1 - V, P below 0 the lower one up towards V.
TEST_F(PlayerCameraSteeringTest, TheGroundPitchEdgesFollowTheCurrentPitch)
{
    const struct
    {
        float p, maxPitch, minPitch;
        // With V = 0.1 and P = 0.3 of 0.6, the upper active edge is 0.1 + 0.5 x 0.8 = 0.5. On the
        // side P leans to, the dead band is 0.33 of the active depth: 0.33 x 0.5 = 0.165. The
        // other side takes the block's size, here 1 - 0.05 = 0.95. A P of 0 uses the 0.33 rule on
        // both sides.
        float upperDead, upper, lower, lowerDead;
    } cases[] = {
        {0.0f, 0.6f, -0.4f, 0.033f, 0.1f, 0.9f, 0.967f},
        {0.3f, 0.6f, -0.4f, 0.165f, 0.5f, 0.9f, 0.95f},  // halfway up: U halfway; the block's lower dead zone
        {0.9f, 0.6f, -0.4f, 0.297f, 0.9f, 0.9f, 0.95f},  // past the maximum: clamped at 1 - V
        {-0.2f, 0.6f, -0.4f, 0.05f, 0.1f, 0.5f, 0.835f}, // halfway down
        {-0.8f, 0.6f, -0.4f, 0.05f, 0.1f, 0.1f, 0.703f},
        // A maximum or minimum of 0 keeps the edges at V and 1 - V, whatever P is.
        {0.0f, 0.0f, 0.0f, 0.033f, 0.1f, 0.9f, 0.967f},
        {0.3f, 0.0f, -0.4f, 0.033f, 0.1f, 0.9f, 0.95f},
        {-0.2f, 0.6f, 0.0f, 0.05f, 0.1f, 0.9f, 0.967f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "P " << c.p << ", max " << c.maxPitch << ", min " << c.minPitch);
        // A copy, so the limits of one case do not carry over into the block or the next case.
        SCameraPlayerTuning tuning = mBlock.mPlayer;
        tuning.mfMaxPitch = c.maxPitch;
        tuning.mfMinPitch = c.minPitch;
        const CCameraAvatar::SGroundPitchEdges e = CCameraAvatar::GroundPitchEdges(c.p, 0.1f, tuning);
        EXPECT_NEAR(c.upperDead, e.mfUpperDead, 1e-5f);
        EXPECT_NEAR(c.upper, e.mfUpperActive, 1e-5f);
        EXPECT_NEAR(c.lower, e.mfLowerActive, 1e-5f);
        EXPECT_NEAR(c.lowerDead, e.mfLowerDead, 1e-5f);
        // Sweeps the screen height because some cases bring the two active edges together, for
        // example both at 0.9. The middle zone then has no width, and a division by it would give
        // a value that is not a number.
        for (float y = 0.0f; y <= 1.0f; y += 0.01f)
            ASSERT_FALSE(std::isnan(CCameraAvatar::GroundPitch(y, e, tuning, 1.0f))) << "y " << y;
    }
}

TEST_F(PlayerCameraSteeringTest, ThePointerSteersTheAlienCameraOnlyNearTheScreenEdges)
{
    using Mode = CCameraAvatar::ECameraControlMode;
    const struct
    {
        const char* name;
        Mode mode;
        float x, y;
        bool airborne, linear;
        float factor;
        // Yaw is a turn added per update and is not scaled by the tick: at the left edge 0.1 x 2 =
        // 0.2, though the tick is 0.25 s. On the ground the pointer's height picks the pitch
        // itself, so the top gives the maximum 0.6. Halfway between the dead edge 0.033 and the
        // active edge 0.1, at 0.0665, it gives half of it, 0.3. In the air pitch steers like yaw.
        float yaw, pitch; // turned by one update
    } cases[] = {
        {"left edge", CCameraAvatar::kCameraControlBasic, 0.0f, 0.5f, false, true, 2.0f, 0.2f, 0.0f},
        {"left edge, square", CCameraAvatar::kCameraControlBasic, 0.0f, 0.5f, false, false, 2.0f, 0.2f, 0.0f},
        {"right edge", CCameraAvatar::kCameraControlBasic, 1.0f, 0.5f, false, true, 2.0f, -0.2f, 0.0f},
        {"a huge turn is clamped", CCameraAvatar::kCameraControlBasic, 0.0f, 0.5f, false, true, 100.0f,
         CCameraAvatar::kMaxYawStep, 0.0f},
        {"middle third, top corner", CCameraAvatar::kCameraControlBasic, 0.34f, 0.34f, false, true, 2.0f, 0.0f, 0.0f},
        {"middle third, bottom corner", CCameraAvatar::kCameraControlBasic, 0.66f, 0.66f, false, true, 2.0f, 0.0f,
         0.0f},
        {"ground, top dead band", CCameraAvatar::kCameraControlBasic, 0.5f, 0.0f, false, true, 2.0f, 0.0f, 0.6f},
        {"ground, upper blend", CCameraAvatar::kCameraControlBasic, 0.5f, 0.0665f, false, true, 2.0f, 0.0f, 0.3f},
        {"ground, bottom dead band", CCameraAvatar::kCameraControlBasic, 0.5f, 1.0f, false, true, 2.0f, 0.0f, -0.4f},
        {"air, top edge", CCameraAvatar::kCameraControlBasic, 0.5f, 0.0f, true, true, 2.0f, 0.0f, 0.2f},
        {"air, bottom edge", CCameraAvatar::kCameraControlBasic, 0.5f, 1.0f, true, true, 2.0f, 0.0f, -0.2f},
        {"basic zone 0.1", CCameraAvatar::kCameraControlBasic, 0.25f, 0.5f, false, true, 2.0f, 0.0f, 0.0f},
        {"the block's zone 0.3", CCameraAvatar::kCameraControlBlockZones, 0.25f, 0.5f, false, true, 2.0f, 0.1f, 0.0f},
        {"advanced zone 0.5", CCameraAvatar::kCameraControlAdvanced, 0.25f, 0.5f, false, true, 2.0f, 0.5f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCameraAvatar::SetCameraControlMode(c.mode);
        mBlock.mPlayer.mbLinearSpeedIncrease = c.linear;
        mBlock.mPlayer.mfHorizontalTurnFactor = c.factor;
        mAvatar.SetAirborne(c.airborne);
        // Built after the mode, block and ground state are set, so a new camera with pitch 0
        // starts under the conditions of the case.
        auto camera = Camera();
        const float yaw = Yaw(*camera);
        camera->mfX = c.x;
        camera->mfY = c.y;
        camera->Manage(kTick);
        EXPECT_NEAR(c.yaw, DampedFloat::WrapAngle(Yaw(*camera) - yaw), 1e-5f);
        EXPECT_NEAR(c.pitch, Pitch(*camera), 1e-5f);
    }
}

// Without a pointer the camera stick stands in for the pointer's x; a lost
// pointer steers from the centre; the device's verdict marks the pointer invalid.
TEST_F(PlayerCameraSteeringTest, TheCameraStickStandsInForAMissingPointer)
{
    auto camera = Camera();
    camera->mbPointer = false;
    camera->mfTurn = 1.0f; // x = 0.5 - 0.5 x 1: the left edge
    // Set to true beforehand, so the check below proves that an update without a pointer clears
    // the mark and does not merely leave it alone.
    mPlayer.mbPointerInvalid = true;
    float yaw = Yaw(*camera);
    camera->Manage(kTick);
    EXPECT_NEAR(0.2f, DampedFloat::WrapAngle(Yaw(*camera) - yaw), 1e-5f);
    EXPECT_FALSE(mPlayer.mbPointerInvalid);

    camera->mbPointer = true;
    // At the left edge this x would turn the camera by 0.2. Since the pointer is lost, the update
    // has to use the centre instead and turn by nothing.
    camera->mfX = 0.0f;
    camera->mbValuesValid = false;
    ProtoControls::LosePointer(0);
    yaw = Yaw(*camera);
    camera->Manage(kTick);
    EXPECT_NEAR(0.0f, Yaw(*camera) - yaw, 1e-6f) << "a lost pointer sits in the centre";
    EXPECT_TRUE(mPlayer.mbPointerInvalid);
}

TEST_F(PlayerCameraSteeringTest, AFreezeStillsTheCameraThenItsAuthorityGrowsBackOverTwoSeconds)
{
    auto camera = Camera();
    camera->mfX = 0.0f; // 0.2 per update at full weight
    mPlayer.FreezeCameraControlTemporarily(1.0f);
    float t = 0.0f;
    // One value per tick of 0.25 s. The freeze of 1 s covers four ticks at 0, then the weight
    // grows by 0.25 / 2 = 0.125 per tick and reaches 1 after eight more, at 3 s. The last entry
    // shows that it stops at 1.
    for (const float expected :
         {0.0f, 0.0f, 0.0f, 0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, 1.0f})
    {
        t += kTick;
        SCOPED_TRACE(testing::Message() << t << " s");
        const float yaw = Yaw(*camera);
        camera->Manage(kTick);
        EXPECT_FLOAT_EQ(expected, mPlayer.mfControlWeight);
        // The weight scales the turn directly: at 0.5 the left edge gives 0.1 and not 0.2.
        EXPECT_NEAR(0.2f * expected, DampedFloat::WrapAngle(Yaw(*camera) - yaw), 1e-5f);
    }
    EXPECT_EQ(0.0f, mPlayer.mfCameraControlFreezeTime);
}

// The pointer off the screen (not carrying): one second at full weight, then
// the weight follows the time left, and at 0 the camera marks the pointer lost;
// pointing back recovers it and the full weight at once.
TEST_F(PlayerCameraSteeringTest, APointerOffTheScreenFadesOutOverTwoSecondsAndIsMarkedLost)
{
    auto camera = Camera();
    camera->mfX = 0.0f;
    camera->mbValuesValid = false;
    camera->Manage(kTick); // reads the pointer invalid after its weight step
    ASSERT_TRUE(mPlayer.mbPointerInvalid);
    // The second update is the first whose weight step sees the invalid mark. It starts the timer
    // but takes nothing off yet, so the full time is still there to compare.
    camera->Manage(kTick);
    EXPECT_TRUE(mPlayer.mbPointerTurnStarted);
    EXPECT_EQ(CCameraAvatar::kPointerLossTime, mPlayer.mfPointerLossTimer);
    // After the start at 2 s each tick takes 0.25 s. The first four leave 1.75 to 1 s, where the
    // weight is held at 1, and the next three leave 0.75, 0.5 and 0.25 s, which are the weights
    // themselves. The eighth tick, below, reaches 0.
    for (const float expected : {1.0f, 1.0f, 1.0f, 1.0f, 0.75f, 0.5f, 0.25f})
    {
        const float yaw = Yaw(*camera);
        camera->Manage(kTick);
        EXPECT_FLOAT_EQ(expected, mPlayer.mfPointerTurnWeight) << mPlayer.mfPointerLossTimer << " s left";
        EXPECT_NEAR(0.2f * expected, DampedFloat::WrapAngle(Yaw(*camera) - yaw), 1e-5f);
        EXPECT_FALSE(ProtoControls::PointerIsLost(0));
    }
    const float yaw = Yaw(*camera);
    camera->Manage(kTick);
    EXPECT_EQ(0.0f, mPlayer.mfPointerTurnWeight);
    EXPECT_TRUE(ProtoControls::PointerIsLost(0));
    // This mark records that the camera itself made the pointer lost. It decides whether the
    // camera may recover the pointer later, as the end of this test shows.
    EXPECT_TRUE(mPlayer.GetCameraHidPointer());
    EXPECT_EQ(yaw, Yaw(*camera));
    camera->Manage(kTick);
    EXPECT_TRUE(ProtoControls::PointerIsLost(0)) << "lost stays lost";

    camera->mbValuesValid = true;
    // As on the way out, the pointer is read after the weight step, so this update only clears the
    // invalid mark. Recovery and the full turn of 0.2 come with the next one.
    camera->Manage(kTick); // sees the pointer valid again
    EXPECT_FALSE(mPlayer.mbPointerInvalid);
    const float back = Yaw(*camera);
    camera->Manage(kTick);
    EXPECT_FALSE(ProtoControls::PointerIsLost(0));
    EXPECT_FALSE(mPlayer.GetCameraHidPointer());
    EXPECT_FALSE(mPlayer.mbPointerTurnStarted);
    EXPECT_EQ(1.0f, mPlayer.mfPointerTurnWeight);
    EXPECT_NEAR(0.2f, DampedFloat::WrapAngle(Yaw(*camera) - back), 1e-5f);

    // A pointer lost by someone else is theirs to recover.
    ProtoControls::LosePointer(0);
    // The pointer is valid here and the camera did not hide it, so the update leaves it lost.
    camera->Manage(kTick);
    EXPECT_TRUE(ProtoControls::PointerIsLost(0));
}

// An alien that carries something with psychokinesis keeps steering a third
// second: the timer starts at 3 s and the weight follows the last second.
TEST_F(PlayerCameraSteeringTest, CarryingTheAlienKeepsALostPointerSteeringForThreeSeconds)
{
    CameraTestZeth zeth;
    // The saucer and alien types here are not taken by Drive, so the link to the player is made by
    // hand. The alien mode is already set in SetUp.
    zeth.mpPlayer = &mPlayer;
    zeth.FlagsB().mbPKCarrying = true;
    auto camera = Camera(&zeth);
    camera->mbValuesValid = false;
    // Two updates as before: the first reads the pointer as invalid, the second starts the timer.
    // The pointer's x stays in the centre, so this test looks at the weight and not at the yaw.
    camera->Manage(kTick);
    camera->Manage(kTick);
    EXPECT_EQ(CCameraAvatar::kPointerLossTimeCarrying, mPlayer.mfPointerLossTimer);
    // Eight ticks take 2 s off the 3, leaving exactly 1 s, the last moment at full weight. One
    // more leaves 0.75 s, and three more bring it to 0.
    for (int tick = 1; tick <= 8; ++tick)
        camera->Manage(kTick);
    EXPECT_EQ(1.0f, mPlayer.mfPointerTurnWeight) << "2 s on, 1 s left";
    camera->Manage(kTick);
    EXPECT_EQ(0.75f, mPlayer.mfPointerTurnWeight);
    for (int tick = 1; tick <= 3; ++tick)
        camera->Manage(kTick);
    EXPECT_EQ(0.0f, mPlayer.mfPointerTurnWeight);
    EXPECT_TRUE(ProtoControls::PointerIsLost(0));
}

TEST_F(PlayerCameraSteeringTest, ThrowLockCameraLockAndDisallowedTurningKeepTheAngles)
{
    // Round 0 uses the player's throw lock, round 1 the camera's own lock and round 2 the bar on
    // turning controls. The pointer sits in the top left corner, where a free camera would turn by
    // 0.2 and pitch to 0.6.
    for (int lock = 0; lock < 3; ++lock)
    {
        SCOPED_TRACE(lock);
        auto camera = Camera();
        camera->mfX = 0.0f;
        camera->mfY = 0.0f;
        // The player is shared by the rounds while the camera is new in each, so the throw lock
        // has to be switched off again for the later rounds.
        mPlayer.SetThrowLock(lock == 0);
        camera->SetCameraLock(lock == 1);
        if (lock == 2)
            camera->DisallowTurningControls();
        const float yaw = Yaw(*camera);
        camera->Manage(kTick);
        EXPECT_EQ(yaw, Yaw(*camera));
        EXPECT_EQ(0.0f, Pitch(*camera));
    }
    mPlayer.SetThrowLock(false);
}

// A camera that sinks within 2 of the water over its spot while the alien is
// in the water is lifted to 1.9 above it.
TEST_F(PlayerCameraSteeringTest, TheCameraStaysAboveTheWaterTheAvatarIsIn)
{
    // Noted before Init, so the manager is shut down at the end only if this test brought it into
    // being.
    const bool made = CWaterHeightManager::Instance() == nullptr;
    CWaterHeightManager::Init();
    // The manager is given the address of this local, so the source is set back to null before the
    // test returns.
    const float sea = 5.0f;
    CWaterHeightManager::Instance()->SetSeaLevelSource(&sea);
    const struct
    {
        // Without lifting the camera would be 1 above the avatar. At 5 that is 6, within 2 of the
        // water, so it goes to 5 + 1.9 = 6.9. At 5.5 it is 6.5, also within 2, but the avatar is
        // above the surface and nothing is lifted.
        float avatarY, cameraY;
    } cases[] = {
        {5.0f, 6.9f}, // at the surface: 1 above the water is too low
        {4.0f, 6.9f}, // under it: the camera was at the surface
        {2.0f, 6.9f}, // deep: the camera was under water
        {5.5f, 6.5f}, // on the water: the camera is left alone
        {8.0f, 9.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.avatarY);
        mAvatar.mPosition = Vector3(3, c.avatarY, 2);
        auto camera = Camera(); // level, 4 behind the anchor 1 above the alien
        camera->Manage(kTick);
        EXPECT_NEAR(c.cameraY, camera->mData.mPosition.y, 1e-5f);
        // Lifting changes the height alone: z stays at 2 - 4 = -2, the place the boom gave.
        EXPECT_NEAR(-2.0f, camera->mData.mPosition.z, 1e-5f);
    }
    CWaterHeightManager::Instance()->SetSeaLevelSource(nullptr);
    if (made)
        CWaterHeightManager::Shutdown();
}

TEST_F(PlayerCameraSteeringTest, TheAvatarsAttentionPointBecomesTheBoomsTarget)
{
    // Set before Camera() hands the block over, since the type belongs to the tuning the boom
    // takes.
    mBlock.mTuning.miAttentionType = SCameraBoomTuning::kAttentionWorld;
    auto camera = Camera();
    mAvatar.mbAttention = true;
    mAvatar.mAttention = Vector3(7, 2, 9);
    camera->Manage(kTick);
    // Checks the target of the eased point and not its current value, so the result does not
    // depend on how the boom moves towards it.
    EXPECT_PLAYER_CAMERA_NEAR(Vector3(7, 2, 9), camera->GetAttentionPoint().GetTarget(), 1e-6f);
}

// Below the saucer's reference altitude R the blend t runs from 0 at R - 1.75
// to 1 at R - 17.25: pitch, camera pitch, boom length and anchor follow it.
TEST_F(PlayerCameraSteeringTest, TheSaucersCameraBlendsWithItsAltitude)
{
    // With both offsets at 5 under a reference of 10, the blend is a step at height 5. The span is
    // zero there, so the division has to be avoided, and a height that is not a number must give 0
    // and not spread into the camera's values.
    EXPECT_EQ(0.0f, CCameraAvatar::AltitudeBlend(5.0f, 10.0f, 5.0f, 5.0f)) << "no span: at the edge, 0";
    EXPECT_EQ(1.0f, CCameraAvatar::AltitudeBlend(4.9f, 10.0f, 5.0f, 5.0f)) << "no span: below, 1";
    EXPECT_EQ(0.0f, CCameraAvatar::AltitudeBlend(std::nanf(""), 10.0f, 1.75f, 17.25f));

    SCameraPlayerTuning& p = mBlock.mPlayer;
    // The four ranges have different ends and spans, so a value blended between the wrong pair
    // would show.
    p.mfMinPitch = 0.1f;
    p.mfMaxPitch = 0.5f;
    p.mfMinCameraPitch = 0.2f;
    p.mfMaxCameraPitch = 0.6f;
    p.mfMinBoomLength = 5.0f;
    p.mfMaxBoomLength = 15.0f;
    p.mMinAnchorOffset = Vector3(0, 1, 0);
    p.mMaxAnchorOffset = Vector3(2, 3, 0);
    CameraTestUfo ufo;
    ufo.mpPlayer = &mPlayer;
    // This is R for the cases below. With the block's default offsets the blend starts at 28.25
    // and ends at 12.75.
    ufo.SetMaxAltitude(30.0f);
    mPlayer.Drive(&mAvatar, CPlayer::kAvatarModeUfo);
    const struct
    {
        // Halfway: (28.25 - 20.5) / 15.5 = 0.5. The heights 40 and 0 lie outside the span and show
        // that the blend is clamped at 0 and 1.
        float height, t;
    } cases[] = {{28.25f, 0.0f}, {40.0f, 0.0f}, {20.5f, 0.5f}, {12.75f, 1.0f}, {0.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        EXPECT_NEAR(c.t, CCameraAvatar::AltitudeBlend(c.height, 30.0f, 1.75f, 17.25f), 1e-6f);
        ufo.SetPosition(Vector3(0, c.height, 0));
        auto camera = Camera(&ufo);
        camera->Manage(kTick);
        EXPECT_NEAR(0.1f + 0.4f * c.t, Pitch(*camera), 1e-5f);
        EXPECT_NEAR(0.2f + 0.4f * c.t, camera->GetCameraPitch(), 1e-5f);
        EXPECT_NEAR(5.0f + 10.0f * c.t, camera->GetBoomLength(), 1e-4f);
        EXPECT_PLAYER_CAMERA_NEAR(Vector3(2 * c.t, 1 + 2 * c.t, 0), camera->GetLocalAnchor(), 1e-5f);
    }

    // The tilt steers the yaw; locked behind, the boom takes the saucer's yaw.
    auto camera = Camera(&ufo);
    camera->mfTurn = -1.0f; // s = 0.5 + 0.5 x 1: the right edge
    float yaw = Yaw(*camera);
    camera->Manage(kTick);
    // 0.3 x 2 = 0.6 to the right. The control mode is basic with a zone of 0.1, which would give
    // 0.2, so the saucer takes the block's zone whatever the mode.
    EXPECT_NEAR(-0.6f, DampedFloat::WrapAngle(Yaw(*camera) - yaw), 1e-5f) << "the block's zone 0.3, factor 2";
    // For the saucer the lock does more than hold the angles: the boom swings to the saucer's yaw,
    // here 0. The alien's camera keeps its yaw under the same lock.
    camera->SetCameraLock(true);
    camera->Manage(kTick);
    EXPECT_NEAR(0.0f, Yaw(*camera), 1e-6f);

    // Other subjects keep the boom's own length and camera pitch.
    mPlayer.Drive(&mAvatar, CPlayer::kAvatarModeZeth);
    auto alien = Camera();
    // The block still holds the saucer's ranges at this point, so equality shows that the alien's
    // camera leaves them unused.
    EXPECT_EQ(alien->GetTuning().mfBoomLength, alien->GetBoomLength());
    EXPECT_EQ(alien->GetTuning().mfCameraPitch, alien->GetCameraPitch());
}

} // namespace

#undef EXPECT_PLAYER_CAMERA_NEAR
