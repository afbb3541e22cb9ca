// The driven mech's cameras, its model fading near the camera and its eye
// glow: the camera each attack state asks for, the hand-off back from the
// fixed shot, the alpha easing by 10 a tick with equal fade distances as a
// step, and the glow's states, lock and flash.
#include <memory>
#include <string>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/anim/CAnimObject.h"
#include "game/state/CLocalPlayer.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGorboEyeGlowMesh.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "platform/physics/Body.h"
#include "platform/physics/KitTypes.h"
#include "platform/physics/Shape.h"
#include "tests/game/vehicles/GorboMechTest.h"

#include <gtest/gtest.h>

namespace {

namespace CameraKit = Qorv::PhysicsKit;
using Qorv::Vector3;

// Drives the mech's camera, fade and eye glow steps one call at a time and reads back what they
// leave behind: the camera requests logged in mSwitches, the model alpha and the glow's state.
// SetUp fixes the speeds and distances that the tables' numbers rest on, and each test then moves
// the flags, speed or camera position it needs. Glows made through MakeGlow belong to the fixture,
// which destroys them before the base class tears down.
class GorboCameraTest : public QorvTest::GorboMechTest
{
protected:
    void SetUp() override
    {
        GorboMechTest::SetUp();
        mMech.mbDriven = true;
        mParams.mbUseSpecialAttackCam = true;
        // The run rows use 5.1 and the boundary row 5.0, so changing this value changes which
        // camera those rows should expect.
        mParams.mfWalkRunCameraSwitchSpeed = 5.0f;
        mParams.mfNearFadeDistance = 4.5f;
        mParams.mfFarFadeDistance = 10.0f;
    }
    // Fades until the alpha stops moving; the ticks it took.
    int FadeTicks()
    {
        // The cap of 100 keeps an alpha that never settles from hanging the test; a full fade
        // needs 26 ticks, far below it.
        int ticks = 0;
        unsigned char last = 0;
        do
        {
            last = mMech.GetModelAlpha();
            mMech._handleAlphaFadingNearCamera();
            ++ticks;
        } while (mMech.GetModelAlpha() != last && ticks < 100);
        // The last tick merely shows that the alpha has settled, so it is not counted. An alpha
        // already at its target therefore gives 0.
        return ticks - 1;
    }
    // Fills the one shared archetype and builds a glow from it, so a second call overwrites the
    // settings of the first. Returns null if no visual was made or if it is not an eye glow, which
    // is why callers assert on the result first.
    CGorboEyeGlowMesh* MakeGlow(float seconds, bool locked)
    {
        mGlowArchetype.mapLodAssets[0] = mModel.Get();
        mGlowArchetype.muLodCount = 1;
        mGlowArchetype.mfFlashDuration = seconds;
        mGlowArchetype.mbDebugLockUVAtEnd = locked;
        CVisual* visual = mGlowArchetype.MakeVisual();
        // Stored before the cast, so the visual is destroyed even when GetAs finds no eye glow in
        // it. A null may be stored too, hence the check in TearDown.
        mGlows.emplace_back(visual);
        return visual ? static_cast<CGorboEyeGlowMesh*>(visual->GetAs(&CGorboEyeGlowMesh::s_ClassInfo)) : nullptr;
    }
    void TearDown() override
    {
        // The glows go while the model and the archetype they were built from still exist.
        for (CVisual* glow : mGlows)
            if (glow)
                CVisual::DestroyObject(glow);
        mGlows.clear();
        GorboMechTest::TearDown();
    }

    CGorboEyeGlowMeshArchtype mGlowArchetype;
    std::vector<CVisual*> mGlows;
};

// Rows that set two conditions pin the priority: the exit wins over the heat beam, the heat beam
// over carrying, and carrying over a running speed of 9. The belch and wind rows want the fixed
// shot at time 0, while the other rows expect -1.
TEST_F(GorboCameraTest, EachStateOfTheMechAsksForItsCamera)
{
    struct SCase
    {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so each row can set its
        // own flags on a freshly cleared struct.
        void (*set)(CGameOidGorbo::SFlags&);
        float speed;
        bool boss;
        bool specialCam;
        int camera;
        float time;
    } const cases[] = {
        {"exit", [](CGameOidGorbo::SFlags& f) { f.mbExitStarted = f.mbHeatBeamActive = true; }, 0.0f, false, true,
         CLocalPlayer::kCameraTransition, -1.0f},
        {"heat beam", [](CGameOidGorbo::SFlags& f) { f.mbHeatBeamActive = f.mbCarrying = true; }, 0.0f, false, true,
         CLocalPlayer::kCameraGorboHeatBeam, -1.0f},
        {"belch", [](CGameOidGorbo::SFlags& f) { f.mbBelchActive = true; }, 0.0f, false, true,
         CLocalPlayer::kCameraTransition, 0.0f},
        {"wind", [](CGameOidGorbo::SFlags& f) { f.mbWindBreakerActive = true; }, 0.0f, false, true,
         CLocalPlayer::kCameraTransition, 0.0f},
        {"belch without the shot", [](CGameOidGorbo::SFlags& f) { f.mbBelchActive = true; }, 0.0f, false, false,
         CLocalPlayer::kCameraGorboWalk, -1.0f},
        {"carrying", [](CGameOidGorbo::SFlags& f) { f.mbCarrying = true; }, 9.0f, false, true,
         CLocalPlayer::kCameraGorboThrow, -1.0f},
        {"grabbing for the boss", [](CGameOidGorbo::SFlags& f) { f.mbGrabObject = f.mbGrabbedProp = true; }, 0.0f, true,
         true, CLocalPlayer::kCameraGorboBossThrow, -1.0f},
        {"a missed grab", [](CGameOidGorbo::SFlags& f) { f.mbGrabObject = true; }, 0.0f, false, true,
         CLocalPlayer::kCameraGorboWalk, -1.0f},
        {"running", [](CGameOidGorbo::SFlags&) {}, 5.1f, false, true, CLocalPlayer::kCameraGorboRun, -1.0f},
        {"running for the boss", [](CGameOidGorbo::SFlags&) {}, 5.1f, true, true, CLocalPlayer::kCameraGorboBossRun,
         -1.0f},
        {"at the switch speed", [](CGameOidGorbo::SFlags&) {}, 5.0f, true, true, CLocalPlayer::kCameraGorboBossWalk,
         -1.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without the reset a row would inherit the flags of the one before, and the exit flag of
        // the first row would win in all that follow.
        mMech.GetFlags() = CGameOidGorbo::SFlags();
        c.set(mMech.GetFlags());
        mMech.SetSpeed(c.speed);
        if (c.boss)
            mMech.EnableBossCam();
        else
            mMech.DisableBossCam();
        mParams.mbUseSpecialAttackCam = c.specialCam;
        // No row expects this camera, so each one has to produce a real change.
        mMech.miCamera = CLocalPlayer::kCameraZeth;
        mMech.mSwitches.clear();
        mMech._updateCameras();
        // Asserted rather than expected, because the lines below index the first entry.
        ASSERT_EQ(1u, mMech.mSwitches.size());
        EXPECT_EQ(c.camera, mMech.mSwitches[0].miType);
        EXPECT_FLOAT_EQ(c.time, mMech.mSwitches[0].mfTime);
        EXPECT_TRUE(mMech.mSwitches[0].mbForced);
    }
}

// The mech is left at rest with no attack, so the walk camera is the answer in each row, and the
// camera being left is what decides the time and the force.
TEST_F(GorboCameraTest, TheWalkCameraCutsInUnforcedAfterTheFixedShotAndHandsOffForcedOtherwise)
{
    struct SCase
    {
        int from;
        float time;
        bool forced;
    } const cases[] = {
        {CLocalPlayer::kCameraTransition, 0.0f, false},
        {CLocalPlayer::kCameraGorboRun, -1.0f, true},
        {CLocalPlayer::kCameraGorboHeatBeam, -1.0f, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.from);
        mMech.miCamera = c.from;
        mMech.mSwitches.clear();
        mMech._switchMovementCam();
        ASSERT_EQ(1u, mMech.mSwitches.size());
        EXPECT_EQ(CLocalPlayer::kCameraGorboWalk, mMech.mSwitches[0].miType);
        EXPECT_FLOAT_EQ(c.time, mMech.mSwitches[0].mfTime);
        EXPECT_EQ(c.forced, mMech.mSwitches[0].mbForced);
    }
}

// The wall's owner: the static collision world.
struct CameraWallOwner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
};

TEST_F(GorboCameraTest, ABlockedSpecialShotKeepsTheMovementCamera)
{
    mMech.SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    mMech._manageSpecialAttackCam(); // an empty world blocks nothing
    EXPECT_FALSE(mMech.IsSpecialCamBlocked());
    // A wall between the shot's eye (ahead and above) and the mech.
    CameraWallOwner owner;
    CameraKit::BodyDesc desc;
    desc.shape = CameraKit::Shape::CreateBox(CameraKit::Vec3{4.0f, 4.0f, 0.5f}, 0.0f);
    desc.position = CameraKit::Vec3{0.0f, 6.0f, 5.0f};
    desc.motion = CameraKit::MotionKind::Fixed;
    desc.filterInfo = CameraKit::CalcFilterInfo(1, 0);
    CGameRigidBody* wall = CGameRigidBody::Create(desc, &owner);
    // Drops the test's own reference from CreateBox. It must come after Create, which still reads
    // the shape through the descriptor.
    desc.shape->RemoveReference();
    PhysicsManager::AddEntity(wall);
    // Runs the world for one tiny step between adding the wall and querying it.
    PhysicsManager::Poll(1e-4f);
    mMech._manageSpecialAttackCam();
    EXPECT_TRUE(mMech.IsSpecialCamBlocked());
    // With the shot enabled and a clear view this flag would bring the transition camera, so
    // getting the walk camera instead comes from the block.
    mMech.GetFlags().mbBelchActive = true;
    mMech.miCamera = CLocalPlayer::kCameraZeth;
    mMech._updateCameras();
    EXPECT_EQ(CLocalPlayer::kCameraGorboWalk, mMech.miCamera) << "the movement camera stays";
    PhysicsManager::RemoveEntity(wall);
    wall->Release();
    mMech._manageSpecialAttackCam();
    EXPECT_FALSE(mMech.IsSpecialCamBlocked()) << "clear again";
}

// The target is the camera's place between the two distances scaled to 255 and cut to a whole
// number: at 7.25, 2.75 / 5.5 = 0.5, and 127.5 becomes 127.
TEST_F(GorboCameraTest, TheModelFadesTowardItsTargetByTenATick)
{
    mMech.SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    mMech.mbAvatarCamera = true;
    struct SCase
    {
        const char* name;
        float nearDistance;
        float farDistance;
        float distance;
        unsigned char target;
    } const cases[] = {
        {"at the near distance", 4.5f, 10.0f, 4.5f, 0},   {"half way", 4.5f, 10.0f, 7.25f, 127},
        {"at the far distance", 4.5f, 10.0f, 10.0f, 255}, {"beyond", 4.5f, 10.0f, 30.0f, 255},
        // Equal distances fade as a step at them, as every avatar's fade does.
        {"equal distances, inside", 6.0f, 6.0f, 5.99f, 0}, {"equal distances, at them", 6.0f, 6.0f, 6.0f, 255},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mParams.mfNearFadeDistance = c.nearDistance;
        mParams.mfFarFadeDistance = c.farDistance;
        mMech.mCameraPos = Vector3(0.0f, 0.0f, c.distance);
        // Each row starts from the alpha the previous one left, so the list fades both up and
        // down.
        FadeTicks();
        EXPECT_EQ(c.target, mMech.GetModelAlpha());
        EXPECT_EQ(c.target, mMech.mpAnimOb->GetAlpha());
    }
    // From fully faded the model is opaque again in 26 ticks.
    mParams.mfNearFadeDistance = 4.5f;
    // The last row left both distances at 6, which would turn the fade into a step.
    mParams.mfFarFadeDistance = 10.0f;
    mMech.mCameraPos = Vector3(0.0f, 0.0f, 1.0f);
    FadeTicks();
    ASSERT_EQ(0, mMech.GetModelAlpha());
    mMech.mCameraPos = Vector3(0.0f, 0.0f, 50.0f);
    // Twenty-five steps reach 250 and the 26th is cut short at 255.
    EXPECT_EQ(26, FadeTicks());
    // A hatch transition, or a camera that is not the avatar's, shows the whole mech.
    mMech.mCameraPos = Vector3(0.0f, 0.0f, 1.0f);
    FadeTicks();
    mMech.GetFlags().mbHatchTransition = true;
    mMech._handleAlphaFadingNearCamera();
    // The camera is still 1 m away, yet the target is now opaque, so one tick lifts the alpha from
    // 0 to 10.
    EXPECT_EQ(10, mMech.GetModelAlpha());
    mMech.GetFlags().mbHatchTransition = false;
    mMech.mbAvatarCamera = false;
    // Twenty-four steps take 10 to 250 and one more ends at 255.
    EXPECT_EQ(25, FadeTicks()) << "from 10";
}

TEST_F(GorboCameraTest, TheEyeGlowTurnsOnAndOffAndFlashesOffOnOffInThirds)
{
    CGorboEyeGlowMesh* glow = MakeGlow(0.9f, false);
    ASSERT_NE(nullptr, glow);
    EXPECT_EQ(CGorboEyeGlowMesh::kOff, glow->GetState());
    // 0.29997 s lies just under three 0.1 s ticks, which leaves room for float rounding in the
    // count below.
    EXPECT_FLOAT_EQ(0.9f * 0.3333f, glow->GetPhaseLength());
    glow->TurnOn();
    EXPECT_EQ(CGorboEyeGlowMesh::kOn, glow->GetState());
    EXPECT_FLOAT_EQ(1.0f, glow->GetUVRatio());
    glow->FlashToOff();
    EXPECT_EQ(CGorboEyeGlowMesh::kFlashingToOff, glow->GetState());
    EXPECT_FLOAT_EQ(0.0f, glow->GetUVRatio()) << "off first";
    glow->TurnOff();
    EXPECT_EQ(CGorboEyeGlowMesh::kFlashingToOff, glow->GetState()) << "a flash runs to its end";
    // 0.1 s ticks: the phase of 0.29997 s ends on the third tick of each.
    const float ratios[] = {0, 0, 0, 1, 1, 1, 0, 0, 0};
    for (int tick = 0; tick < 9; ++tick)
    {
        // The ratio changes one tick after a phase ends: index 2 still reads 0 and index 3 is the
        // first to read 1.
        glow->PreRenderUpdate(0.1f);
        EXPECT_FLOAT_EQ(ratios[tick], glow->GetUVRatio()) << tick;
    }
    EXPECT_EQ(CGorboEyeGlowMesh::kOff, glow->GetState());
}

TEST_F(GorboCameraTest, ALockedEyeGlowNeverDims)
{
    CGorboEyeGlowMesh* glow = MakeGlow(0.5f, true);
    ASSERT_NE(nullptr, glow);
    EXPECT_EQ(CGorboEyeGlowMesh::kOn, glow->GetState());
    EXPECT_FLOAT_EQ(1.0f, glow->GetUVRatio());
    glow->TurnOff();
    glow->FlashToOff();
    // One second is twice the flash duration, so a flash that had wrongly started would have
    // finished here.
    glow->PreRenderUpdate(1.0f);
    EXPECT_EQ(CGorboEyeGlowMesh::kOn, glow->GetState());
    EXPECT_FLOAT_EQ(1.0f, glow->GetUVRatio());
}

} // namespace
