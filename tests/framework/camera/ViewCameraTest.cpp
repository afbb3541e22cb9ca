// Views looking through managed cameras, switching and handing off between them.
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/gfx/view/Camera.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CCameraHandoff.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/LCamera.h"
#include "framework/camera/ViewManager.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/FadeSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Qorv::Vector3;

namespace {

// A camera that counts its hooks and sits where the test puts it.
class CountingCamera : public CCamera
{
public:
    explicit CountingCamera(const Vector3& position) { mData.mPosition = position; }
    // Leaves mData alone, so positions set by a test stay put and blends can be worked out by
    // hand.
    void Manage(float) override { ++muManaged; }
    void Activate() override { ++muActivated; }
    void Deactivate() override { ++muDeactivated; }

    unsigned int muManaged = 0;
    unsigned int muActivated = 0;
    unsigned int muDeactivated = 0;
};

// Two views and two cameras under the static managers, with view ids serving as context ids.
// Camera 1 stands at the origin and camera 2 at x = 10, so the x of a view shows directly how far
// a blend has come.
class ViewCameraTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture takes two of these 100 slots; the test that fills the manager relies on 98
        // being left.
        CameraManager::Init(100);
        ViewManager::Init(2);
        ASSERT_TRUE(ViewManager::RegisterView(0, &mView0));
        ASSERT_TRUE(ViewManager::RegisterView(1, &mView1));
        ASSERT_TRUE(CameraManager::RegisterCamera(1, &mA));
        ASSERT_TRUE(CameraManager::RegisterCamera(2, &mB));
        // Differs from the default up of (0, 1, 0), so a test can tell when the view takes over
        // the new camera's up vector.
        mB.mData.mUp = Vector3(1, 0, 0);
        mB.mData.mfFieldOfView = 1.0f;
    }
    void TearDown() override
    {
        // The managers outlive the fixture and hold pointers to its members, so these must be
        // taken out. Some tests have removed a camera or view already, so removing an absent id
        // must be harmless.
        CameraManager::UnregisterCamera(1);
        CameraManager::UnregisterCamera(2);
        ViewManager::UnregisterView(0);
        ViewManager::UnregisterView(1);
    }
    static void Tick(float dt)
    {
        // Cameras move first, so that views copy or blend this tick's camera data.
        CameraManager::ManageCameras(dt);
        ViewManager::ManageViews(dt);
    }

    CView mView0;
    CView mView1;
    CountingCamera mA{Vector3(0, 0, 0)};
    CountingCamera mB{Vector3(10, 0, 0)};
};

TEST_F(ViewCameraTest, ACameraOfBothViewsIsManagedOnceAndDeactivatedOnlyWhenBothLeave)
{
    mView0.SetCamera(1);
    mView1.SetCamera(1);
    EXPECT_EQ(1u, mA.muActivated);
    EXPECT_TRUE(CameraManager::IsActiveInContext(&mA, 0));
    EXPECT_TRUE(CameraManager::IsActiveInContext(&mA, 1));
    // Activation already manages a camera once, so the test counts from here. Two views sharing
    // the camera must then add one call, not two.
    const unsigned int before = mA.muManaged;
    Tick(0.1f);
    EXPECT_EQ(before + 1, mA.muManaged);
    mView0.SetCamera(2);
    // View 1 still uses the camera; only the last context to leave deactivates it.
    EXPECT_EQ(0u, mA.muDeactivated);
    mView1.SetCamera(2);
    EXPECT_EQ(1u, mA.muDeactivated);
    EXPECT_EQ(&mB, mView1.GetCamera());
}

TEST_F(ViewCameraTest, SwitchingToTheSameCameraPassesItThroughInactive)
{
    mView0.SetCamera(1);
    mView0.SetCamera(1);
    // The old camera is released before the new one is activated, even when they are the same, so
    // its hooks run again: one deactivation and two activations.
    EXPECT_EQ(1u, mA.muDeactivated);
    EXPECT_EQ(2u, mA.muActivated);
    EXPECT_TRUE(CameraManager::IsActiveInContext(&mA, 0));
}

TEST_F(ViewCameraTest, ADuplicateIdFillsASecondSlotAndLookupsFindTheLowerOne)
{
    CountingCamera second{Vector3(5, 5, 5)};
    ASSERT_TRUE(CameraManager::RegisterCamera(1, &second));
    EXPECT_EQ(&mA, CameraManager::GetCamera(1));
    EXPECT_EQ(1u, CameraManager::GetCameraId(&second));
    EXPECT_EQ(2u, CameraManager::GetCameraId(&mB));
    // Removes only the lower slot with this id, which uncovers the second camera. The second call
    // below is needed too, since that camera is a local and must not stay registered.
    CameraManager::UnregisterCamera(1);
    EXPECT_EQ(&second, CameraManager::GetCamera(1));
    EXPECT_EQ(CameraManager::kFreeSlot, CameraManager::GetCameraId(&mA)) << "no longer registered";
    CameraManager::UnregisterCamera(1);
    EXPECT_EQ(nullptr, CameraManager::GetCamera(1));
    EXPECT_EQ(CameraManager::kFreeSlot, CameraManager::GetCameraId(nullptr));
    ASSERT_TRUE(CameraManager::RegisterCamera(1, &mA)); // for TearDown
}

TEST_F(ViewCameraTest, RegistrationsBeyondTheSlotsAreDroppedAndFreedSlotsReused)
{
    // 98 more cameras fill the 100 slots. The vector isn't resized afterwards, so the registered
    // addresses stay valid.
    std::vector<CountingCamera> cameras(98, CountingCamera(Vector3(0, 0, 0)));
    for (unsigned int i = 0; i < cameras.size(); ++i)
        ASSERT_TRUE(CameraManager::RegisterCamera(100 + i, &cameras[i]));
    CountingCamera late{Vector3(0, 0, 0)};
    EXPECT_FALSE(CameraManager::RegisterCamera(500, &late)); // the 101st
    EXPECT_EQ(nullptr, CameraManager::GetCamera(500));
    // An id equal to the marker would make a taken slot look free.
    EXPECT_FALSE(CameraManager::RegisterCamera(CameraManager::kFreeSlot, &late)) << "the free marker is no id";
    // Frees the slot of cameras[50], which the late camera can then take.
    CameraManager::UnregisterCamera(150);
    EXPECT_TRUE(CameraManager::RegisterCamera(500, &late));
    EXPECT_EQ(&late, CameraManager::GetCamera(500));
    CameraManager::UnregisterCamera(500);
    // Also covers id 150, which is already gone; removing it again does nothing.
    for (unsigned int i = 0; i < cameras.size(); ++i)
        CameraManager::UnregisterCamera(100 + i);
}

TEST_F(ViewCameraTest, AContextWithoutABitActivatesOnceButIsNeverManagedPerTick)
{
    // Contexts are tracked as bits, and 32 has none here. The camera is activated and managed once
    // by this call, but nothing records it as active, so later ticks pass it over.
    CameraManager::SetActiveInContext(&mA, 32);
    EXPECT_EQ(1u, mA.muActivated);
    EXPECT_EQ(1u, mA.muManaged);
    EXPECT_FALSE(CameraManager::IsActiveInContext(&mA, 32));
    Tick(0.1f);
    EXPECT_EQ(1u, mA.muManaged);
}

TEST_F(ViewCameraTest, ACameraSwitchIsReportedUntilTheNextManage)
{
    mView0.SetCamera(2);
    EXPECT_TRUE(mView0.CameraChanged());
    // The switch copies the camera's data at once, without waiting for a tick.
    EXPECT_EQ(Vector3(10, 0, 0), mView0.GetCameraData().mPosition);
    Tick(0.1f);
    EXPECT_FALSE(mView0.CameraChanged());
}

TEST_F(ViewCameraTest, UnregisteringTheCurrentCameraLeavesTheViewHoldingItsLastData)
{
    mView0.SetCamera(2);
    CameraManager::UnregisterCamera(2);
    EXPECT_EQ(nullptr, mView0.GetCamera());
    EXPECT_EQ(1u, mB.muDeactivated);
    // The view no longer has a camera to read, so this tick must leave its data as it was.
    Tick(0.1f);
    Vector3 position;
    mView0.GetPosition(position);
    EXPECT_EQ(Vector3(10, 0, 0), position);
}

TEST_F(ViewCameraTest, NthViewCountsRegisteredViewsOnly)
{
    ViewManager::UnregisterView(0);
    // The index counts registered views and isn't the context id: view 1 is now the first, yet its
    // context id stays 1.
    EXPECT_EQ(&mView1, ViewManager::GetNthView(0));
    EXPECT_EQ(nullptr, ViewManager::GetNthView(1));
    EXPECT_EQ(CView::kNoContext, mView0.GetContextID());
    EXPECT_EQ(1u, mView1.GetContextID());
}

TEST_F(ViewCameraTest, ALinearHandoffPassesTheMidpointAndLandsOnTheNewCamera)
{
    mView0.SetCamera(1);
    // Lasts 1 s with no flags, so the blend is linear and starts from a frozen copy of the old
    // camera's data.
    mView0.HandoffCamera(2, 1.0f, 0, nullptr);
    EXPECT_TRUE(mView0.IsHandingOff());
    EXPECT_FALSE(CameraManager::IsActiveInContext(&mA, 0)); // the old camera is frozen at once
    Tick(0.5f);
    EXPECT_NEAR(5.0f, mView0.GetCameraData().mPosition.x, 1e-5f);
    EXPECT_EQ(Vector3(0, 1, 0), mView0.GetCameraData().mUp); // up jumps only at the end
    Tick(0.5f);
    EXPECT_FALSE(mView0.IsHandingOff());
    // Compared exactly: the end of the blend takes over the new camera's own data and leaves no
    // rounding from the interpolation.
    EXPECT_EQ(Vector3(10, 0, 0), mView0.GetCameraData().mPosition);
    EXPECT_EQ(Vector3(1, 0, 0), mView0.GetCameraData().mUp);
    EXPECT_FLOAT_EQ(1.0f, mView0.GetCameraData().mfFieldOfView);
}

TEST_F(ViewCameraTest, AnEasedHandoffStartsSlowly)
{
    mView0.SetCamera(1);
    mView0.HandoffCamera(2, 1.0f, CCameraHandoff::kFlagEaseInOut, nullptr);
    Tick(0.25f);
    // Half a cosine wave: 0.5 * (1 - cos 45 degrees) = 0.1464, so the view is at x = 1.464 where a
    // linear blend would be at 2.5.
    const float factor = 0.5f * (1.0f - std::cos(3.14159265f * 0.25f));
    EXPECT_NEAR(10.0f * factor, mView0.GetCameraData().mPosition.x, 1e-4f);
    EXPECT_NEAR(1.464466f, mView0.GetCameraData().mPosition.x, 1e-4f);
}

TEST_F(ViewCameraTest, ALiveOldCameraKeepsItsContextUntilTheHandoffEnds)
{
    mView0.SetCamera(1);
    mView0.HandoffCamera(2, 1.0f, CCameraHandoff::kFlagKeepOldLive, nullptr);
    mA.mData.mPosition = Vector3(2, 0, 0); // the old camera moves during the blend
    Tick(0.5f);
    EXPECT_TRUE(CameraManager::IsActiveInContext(&mA, 0));
    // Halfway from the moved camera at 2 to 10 is 6; a frozen start would give 5.
    EXPECT_NEAR(6.0f, mView0.GetCameraData().mPosition.x, 1e-5f);
    // Completes the blend, which is when the old camera finally loses its context.
    Tick(0.5f);
    EXPECT_FALSE(CameraManager::IsActiveInContext(&mA, 0));
    EXPECT_EQ(Vector3(10, 0, 0), mView0.GetCameraData().mPosition);
}

TEST_F(ViewCameraTest, AnInterruptingHandoffStartsFromTheHalfBlendedView)
{
    mView0.SetCamera(1);
    mView0.HandoffCamera(2, 1.0f, 0, nullptr);
    Tick(0.5f);
    mView0.HandoffCamera(1, 1.0f, 0, nullptr);
    // No tick has passed since the second handoff, so the view must not jump from where the first
    // one left it.
    EXPECT_NEAR(5.0f, mView0.GetCameraData().mPosition.x, 1e-5f);
    Tick(0.5f);
    // Halfway from the interrupted position, 5, back to camera 1 at 0. The clock starts again with
    // the new handoff.
    EXPECT_NEAR(2.5f, mView0.GetCameraData().mPosition.x, 1e-5f);
    // The view names the target as its camera from the start of a handoff, not from its end.
    EXPECT_EQ(&mA, mView0.GetCamera());
}

// With the old camera live, the interrupted view first moves toward it and then
// onto the new camera: lerp(lerp(start, from, t), to, t).
TEST_F(ViewCameraTest, AnInterruptingLiveHandoffLeavesTheHalfBlendedStateSmoothly)
{
    mView0.SetCamera(1);
    mView0.HandoffCamera(2, 1.0f, 0, nullptr);
    Tick(0.5f); // at x = 5
    // The handoff target is read live too, so the blend must end at this new position.
    mA.mData.mPosition = Vector3(0, 4, 0);
    mView0.HandoffCamera(1, 1.0f, CCameraHandoff::kFlagKeepOldLive, nullptr);
    EXPECT_NEAR(5.0f, mView0.GetCameraData().mPosition.x, 1e-5f);
    EXPECT_TRUE(CameraManager::IsActiveInContext(&mB, 0)) << "the interrupted target is the live old camera now";
    mB.mData.mPosition = Vector3(20, 0, 0);
    Tick(0.5f);
    // inner = lerp((5, 0, 0), (20, 0, 0), 0.5) = (12.5, 0, 0); then halfway to (0, 4, 0)
    EXPECT_NEAR(6.25f, mView0.GetCameraData().mPosition.x, 1e-5f);
    // Only the outer blend has a y part: halfway from 0 to 4.
    EXPECT_NEAR(2.0f, mView0.GetCameraData().mPosition.y, 1e-5f);
    Tick(0.5f);
    EXPECT_EQ(Vector3(0, 4, 0), mView0.GetCameraData().mPosition);
    EXPECT_FALSE(CameraManager::IsActiveInContext(&mB, 0));
    // Camera 2 passed from target to live old camera without being deactivated in between, so the
    // count is one and not two.
    EXPECT_EQ(1u, mB.muDeactivated);
}

TEST_F(ViewCameraTest, AHandoffOfNoTimeCutsAtOnce)
{
    mView0.SetCamera(1);
    // With a duration of zero the switch is complete when the call returns, up vector included,
    // and the easing flag has no effect.
    mView0.HandoffCamera(2, 0.0f, CCameraHandoff::kFlagEaseInOut, nullptr);
    EXPECT_FALSE(mView0.IsHandingOff());
    EXPECT_EQ(&mB, mView0.GetCamera());
    EXPECT_EQ(Vector3(10, 0, 0), mView0.GetCameraData().mPosition);
    EXPECT_EQ(Vector3(1, 0, 0), mView0.GetCameraData().mUp);
}

// Removing a camera that takes part ends the blend: nothing reads it afterwards.
TEST_F(ViewCameraTest, UnregisteringACameraOfARunningHandoffEndsIt)
{
    mView0.SetCamera(1);
    mView0.HandoffCamera(2, 1.0f, CCameraHandoff::kFlagKeepOldLive, nullptr);
    Tick(0.5f);
    CameraManager::UnregisterCamera(2);
    EXPECT_FALSE(mView0.IsHandingOff());
    EXPECT_EQ(nullptr, mView0.GetCamera());
    // Camera 1 was active only because the handoff kept it live, so ending the blend must release
    // it as well.
    EXPECT_FALSE(CameraManager::IsActiveInContext(&mA, 0));
    Tick(0.5f);
    EXPECT_NEAR(5.0f, mView0.GetCameraData().mPosition.x, 1e-5f) << "the view holds its last data";
    ASSERT_TRUE(CameraManager::RegisterCamera(2, &mB)); // for TearDown
}

// A view that had no camera blends from what it last showed.
TEST_F(ViewCameraTest, AHandoffFromNoCameraStartsAtTheViewsLastData)
{
    // There is no old camera to keep live, so the flag changes nothing and the start is the view's
    // own data.
    mView0.HandoffCamera(2, 1.0f, CCameraHandoff::kFlagKeepOldLive, nullptr);
    Tick(0.5f);
    EXPECT_NEAR(5.0f, mView0.GetCameraData().mPosition.x, 1e-5f);
    // from the default (0, 1, 10)
    EXPECT_NEAR(0.5f, mView0.GetCameraData().mPosition.y, 1e-5f);
    EXPECT_NEAR(5.0f, mView0.GetCameraData().mPosition.z, 1e-5f);
}

TEST_F(ViewCameraTest, AHandoffToNoCameraIsRefused)
{
    mView0.SetCamera(1);
    // Keeps anything logged by the refused call out of the test output. The capture has to be
    // ended by the getter below, though its text isn't used.
    testing::internal::CaptureStderr();
    mView0.HandoffCamera(57, 1.0f, 0, nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(mView0.IsHandingOff());
    // The refusal comes before the view gives up its camera, and the tick below shows that it can
    // go on using it.
    EXPECT_EQ(&mA, mView0.GetCamera());
    Tick(0.1f);
}

TEST_F(ViewCameraTest, LeavingTheViewManagerReleasesTheCamera)
{
    mView0.SetCamera(1);
    mView0.HandoffCamera(2, 1.0f, 0, nullptr);
    // Done in the middle of a blend: the view must drop the handoff and its target, or camera 2
    // would stay active for a view that is no longer managed.
    ViewManager::UnregisterView(0);
    EXPECT_EQ(nullptr, mView0.GetCamera());
    EXPECT_FALSE(mView0.IsHandingOff());
    EXPECT_FALSE(CameraManager::IsActiveInContext(&mB, 0));
}

TEST_F(ViewCameraTest, AnUnknownViewIsALoggedNoOp)
{
    mView0.SetCamera(1);
    testing::internal::CaptureStderr();
    ViewManager::SetViewCamera(7, 2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("no view 7")) << log;
    EXPECT_EQ(&mA, mView0.GetCamera());
    EXPECT_EQ(nullptr, mView1.GetCamera());
    // Camera 2 is a valid id, so only the missing view stops the call; the camera must not be
    // activated in either context.
    EXPECT_FALSE(CameraManager::IsActiveInContext(&mB, 0));
    EXPECT_FALSE(CameraManager::IsActiveInContext(&mB, 1));
}

// The view's render camera takes the whole record, and its viewport and aspect
// ratio are the engine camera's.
TEST_F(ViewCameraTest, TheRenderCameraTakesTheViewsCameraData)
{
    // Set before SetCamera, because the switch copies the data and no tick follows in this test.
    mB.mData.mLookAt = Vector3(10, 0, 5);
    mB.mData.mUp = Vector3(0, 1, 0);
    mB.mData.mfNear = 0.5f;
    mB.mData.mfFar = 300.0f;
    mView1.SetCamera(2);
    mView1.SetViewport(Qorv::Vector4(0, 240, 640, 240));
    mView1.SetAspectRatio(640.0f / 240.0f);
    const Qorv::Camera* camera = mView1.GetLCamera()->GetEngineCamera();
    EXPECT_EQ(Vector3(10, 0, 0), camera->GetPosition());
    EXPECT_EQ(Vector3(0, 0, 1), camera->GetAt());
    // Left is up cross at: (0, 1, 0) x (0, 0, 1) = (1, 0, 0). This is why the fixture's sideways
    // up vector was replaced above.
    EXPECT_EQ(Vector3(1, 0, 0), camera->GetLeft());
    EXPECT_FLOAT_EQ(1.0f, camera->GetHorizFov());
    EXPECT_FLOAT_EQ(0.5f, camera->GetClipPlane(Qorv::Camera::Near));
    EXPECT_FLOAT_EQ(300.0f, camera->GetClipPlane(Qorv::Camera::Far));
    EXPECT_EQ(240.0f, mView1.GetViewport().y);
    EXPECT_FLOAT_EQ(640.0f / 240.0f, camera->GetAspectRatio());
    EXPECT_EQ(1u, mView1.GetContextID());
}

// Turns the camera as the shake manager does, by a yaw of 0.1.
bool yawShake(LCamera* camera, Vector3& angles)
{
    angles = Vector3(0.0f, 0.1f, 0.0f);
    Qorv::Quat rotation, shake;
    camera->GetRot(rotation);
    Qorv::QuatFromEuler(shake, angles);
    // The shake is multiplied on the right, so it turns the camera about its own axes; the other
    // order would turn it about the world's axes.
    camera->SetPosRot(camera->GetEngineCamera()->GetPosition(), rotation * shake);
    return true;
}

// A source that reports no shake: it returns false, zeroes the angles and leaves the camera
// untouched.
bool noShake(LCamera*, Vector3& angles)
{
    angles = Vector3(0.0f, 0.0f, 0.0f);
    return false;
}

// The shake turns the render camera about its own axes; the camera data stays.
TEST_F(ViewCameraTest, TheShakeTurnsOnlyTheRenderCamera)
{
    mView0.SetCamera(1);
    mA.mData.mLookAt = Vector3(0, 0, 5);
    CView::SetShakeSource(&yawShake);
    Tick(0.1f);
    // The source is shared by all views, so it is removed right after the tick and can't reach
    // other tests.
    CView::SetShakeSource(nullptr);
    const Qorv::Camera* camera = mView0.GetLCamera()->GetEngineCamera();
    // Looking along +z, a yaw of 0.1 moves the view direction sideways by sin 0.1, about 0.0998.
    // The absolute value leaves the side open.
    EXPECT_NEAR(std::sin(0.1f), std::fabs(camera->GetAt().x), 1e-4f);
    EXPECT_NEAR(std::cos(0.1f), camera->GetAt().z, 1e-4f);
    EXPECT_EQ(Vector3(0, 0, 0), camera->GetPosition());
    EXPECT_EQ(Vector3(0, 0, 5), mView0.GetCameraData().mLookAt);
    CView::SetShakeSource(&noShake);
    Tick(0.1f);
    CView::SetShakeSource(nullptr);
    // The render camera is placed afresh from the camera data on each tick, so the earlier yaw has
    // not been carried over.
    EXPECT_EQ(Vector3(0, 0, 1), camera->GetAt());
}

void ExpectNear(const Vector3& expected, const Vector3& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
}

TEST(LCameraTest, AxesFromALookAtPointOrARotation)
{
    const float s = std::sqrt(0.5f);
    // The flag chooses the setter, and each row leaves the inputs of the other one empty. Expected
    // axes follow left = up x at; turning 90 degrees about y takes +z to +x and the left axis +x
    // to -z.
    const struct
    {
        const char* name;
        bool rotation;
        Vector3 position, lookAt, up;
        Qorv::Quat q;
        Vector3 at, left, camUp;
    } cases[] = {
        {"look along +z", false, {0, 0, 0}, {0, 0, 10}, {0, 1, 0}, {}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"look at itself", false, {3, 4, 5}, {3, 4, 5}, {0, 1, 0}, {}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        // The zero left and up vectors become (0, 0, 1) in the engine camera.
        {"up along the view", false, {0, 0, 0}, {0, 5, 0}, {0, 1, 0}, {}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}},
        {"identity", true, {1, 2, 3}, {}, {}, {0, 0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"90 degrees about y", true, {1, 2, 3}, {}, {}, {0, s, 0, s}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    };
    LCamera camera;
    for (const auto& c : cases)
    {
        if (c.rotation)
            camera.SetPosRot(c.position, c.q);
        else
            camera.SetPosLookAtUp(c.position, c.lookAt, c.up);
        const Qorv::Camera* engine = camera.GetEngineCamera();
        // The position is copied unchanged and compared exactly, while the axes are computed and
        // get a tolerance.
        EXPECT_EQ(c.position, engine->GetPosition()) << c.name;
        ExpectNear(c.at, engine->GetAt(), c.name);
        ExpectNear(c.left, engine->GetLeft(), c.name);
        ExpectNear(c.camUp, engine->GetUp(), c.name);
    }
}

TEST(LCameraTest, InitSetsTheDefaultsAndTheRotationRoundTrips)
{
    LCamera camera;
    // Moves position, rotation and field of view away from the defaults, so the checks below show
    // that Init resets them.
    camera.SetPosRot(Vector3(9, 9, 9), Qorv::Quat(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    camera.SetHorizFOV(0.5f);
    camera.Init();
    const Qorv::Camera* engine = camera.GetEngineCamera();
    EXPECT_EQ(Vector3(0, 0, 5), engine->GetPosition());
    EXPECT_EQ(0.0f, camera.GetYaw());
    // 80 degrees in radians.
    EXPECT_FLOAT_EQ(1.3962634f, engine->GetHorizFov());
    EXPECT_FLOAT_EQ(1.3333334f, engine->GetAspectRatio());
    EXPECT_EQ(1.0f, engine->GetClipPlane(Qorv::Camera::Near));
    EXPECT_EQ(5000.0f, engine->GetClipPlane(Qorv::Camera::Far));
    EXPECT_EQ(Qorv::Camera::Perspective, engine->GetProjectionMode());

    // The direction (1, 0, 1) lies midway between +z and +x, so the yaw is 45 degrees, or 0.7854
    // rad.
    camera.SetPosLookAtUp(Vector3(0, 0, 0), Vector3(1, 0, 1), Vector3(0, 1, 0));
    EXPECT_NEAR(0.7853982f, camera.GetYaw(), 1e-6f);
    Qorv::Quat rotation;
    camera.GetRot(rotation);
    // Feeding the rotation back must give the same axes: at is (0.7071, 0, 0.7071) and up is still
    // +y.
    camera.SetPosRot(Vector3(0, 0, 0), rotation);
    EXPECT_NEAR(std::sqrt(0.5f), engine->GetAt().x, 1e-5f);
    EXPECT_NEAR(std::sqrt(0.5f), engine->GetAt().z, 1e-5f);
    EXPECT_NEAR(1.0f, engine->GetUp().y, 1e-5f);
}

} // namespace

TEST_F(ViewCameraTest, SwitchingCamerasStartsTheViewsFadesOver)
{
    mView0.SetCamera(1);
    // The current view is a global, so it is saved and put back to keep this test from affecting
    // others.
    const unsigned int savedView = RenderSys::uCurrentView;
    RenderSys::uCurrentView = 0;
    FadeSystem::EndRenderPass(); // a drawn pass settles the view's fades
    RenderSys::uCurrentView = savedView;
    // Without a settled state first, the check after the switch would prove nothing.
    ASSERT_FALSE(FadeSystem::IsViewChanged(0));
    mView0.SetCamera(2);
    EXPECT_TRUE(FadeSystem::IsViewChanged(0));
}
