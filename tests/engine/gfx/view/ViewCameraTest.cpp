// Views looking through managed cameras, switching and handing off between them.
#include "engine/gfx/view/CCamera.h"
#include "engine/gfx/view/CCameraHandoff.h"
#include "engine/gfx/view/CView.h"
#include "engine/gfx/view/CameraManager.h"
#include "engine/gfx/view/ViewManager.h"

#include <gtest/gtest.h>

#include <cmath>

using Qorv::Vector3;

namespace {

// A camera that counts its hooks and sits where the test puts it.
class CountingCamera : public CCamera
{
public:
    // Position goes straight into mData, the struct the views read, so a camera has valid data
    // before it is first managed.
    explicit CountingCamera(const Vector3& position) { mData.mPosition = position; }
    void Manage(float) override { ++muManaged; }
    void Activate() override { ++muActivated; }
    void Deactivate() override { ++muDeactivated; }

    unsigned int muManaged = 0;
    unsigned int muActivated = 0;
    unsigned int muDeactivated = 0;
};

// Views 0 and 1 are the two camera contexts. Cameras are known to the manager by the IDs 1 and 2,
// which the tests pass to SetCamera and HandoffCamera.
class ViewCameraTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CameraManager::Init(100);
        ViewManager::Init(2);
        ASSERT_TRUE(ViewManager::RegisterView(0, &mView0));
        ASSERT_TRUE(ViewManager::RegisterView(1, &mView1));
        ASSERT_TRUE(CameraManager::RegisterCamera(1, &mA));
        ASSERT_TRUE(CameraManager::RegisterCamera(2, &mB));
        // B differs from A in up vector and field of view as well as position, so a test can tell
        // whose data a view shows for values that are not blended on the way.
        mB.mData.mUp = Vector3(1, 0, 0);
        mB.mData.mfFieldOfView = 1.0f;
    }
    void TearDown() override
    {
        // The managers are reached through static calls and hold pointers to this fixture's
        // members, so these must be taken out before the members die. Some tests have already
        // unregistered camera 1, camera 2 or view 0, so a repeated unregister has to be harmless.
        CameraManager::UnregisterCamera(1);
        CameraManager::UnregisterCamera(2);
        ViewManager::UnregisterView(0);
        ViewManager::UnregisterView(1);
    }
    // Cameras are managed before views, so that a view samples camera data already brought up to
    // date for the same tick.
    static void Tick(float dt)
    {
        CameraManager::ManageCameras(dt);
        ViewManager::ManageViews(dt);
    }

    CView mView0;
    CView mView1;
    // With A at x = 0 and B at x = 10, the x of a blended position is ten times the blend factor.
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
    // Taken after the activations, so the check covers the one tick alone: two contexts share the
    // camera, yet Manage runs once.
    const unsigned int before = mA.muManaged;
    Tick(0.1f);
    EXPECT_EQ(before + 1, mA.muManaged);
    // View 1 still holds A here, so A stays active. The second switch takes away its last context
    // and brings the single Deactivate.
    mView0.SetCamera(2);
    EXPECT_EQ(0u, mA.muDeactivated);
    mView1.SetCamera(2);
    EXPECT_EQ(1u, mA.muDeactivated);
    EXPECT_EQ(&mB, mView1.GetCamera());
}

TEST_F(ViewCameraTest, SwitchingToTheSameCameraPassesItThroughInactive)
{
    mView0.SetCamera(1);
    mView0.SetCamera(1);
    // Setting the current camera again is no no-op: the view lets go of it first and then takes it
    // back, which gives one deactivation and a second activation.
    EXPECT_EQ(1u, mA.muDeactivated);
    EXPECT_EQ(2u, mA.muActivated);
    EXPECT_TRUE(CameraManager::IsActiveInContext(&mA, 0));
}

TEST_F(ViewCameraTest, ReplacingARegisteredCameraTakesTheOldOneFromTheViews)
{
    mView0.SetCamera(1);
    CountingCamera replacement{Vector3(5, 5, 5)};
    ASSERT_TRUE(CameraManager::RegisterCamera(1, &replacement));
    // The view is not moved on to the replacement under the same ID. It ends with no camera until
    // someone sets one.
    EXPECT_EQ(nullptr, mView0.GetCamera());
    EXPECT_EQ(1u, mA.muDeactivated);
    // The replacement is a local that dies before TearDown runs, so it must leave the manager
    // here.
    CameraManager::UnregisterCamera(1);
}

TEST_F(ViewCameraTest, ACameraSwitchIsReportedUntilTheNextManage)
{
    mView0.SetCamera(2);
    EXPECT_TRUE(mView0.CameraChanged());
    // The new camera's data is in the view at once, before any tick.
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
    // A tick without a camera must leave the view's stored data as it was.
    Tick(0.1f);
    Vector3 position;
    mView0.GetPosition(position);
    EXPECT_EQ(Vector3(10, 0, 0), position);
}

TEST_F(ViewCameraTest, NthViewCountsRegisteredViewsOnly)
{
    ViewManager::UnregisterView(0);
    // The index skips the empty slot 0, so index 0 now finds mView1, while that view's context ID
    // stays 1. Index and context ID are therefore not interchangeable.
    EXPECT_EQ(&mView1, ViewManager::GetNthView(0));
    EXPECT_EQ(nullptr, ViewManager::GetNthView(1));
    EXPECT_EQ(CView::kNoContext, mView0.GetContextID());
    EXPECT_EQ(1u, mView1.GetContextID());
}

TEST_F(ViewCameraTest, ALinearHandoffPassesTheMidpointAndLandsOnTheNewCamera)
{
    mView0.SetCamera(1);
    mView0.HandoffCamera(2, 1.0f, 0, nullptr);
    EXPECT_TRUE(mView0.IsHandingOff());
    EXPECT_FALSE(CameraManager::IsActiveInContext(&mA, 0)); // the old camera is frozen at once
    // Half of the 1.0 duration with no easing gives 0 + 0.5 x 10 = 5.
    Tick(0.5f);
    EXPECT_NEAR(5.0f, mView0.GetCameraData().mPosition.x, 1e-5f);
    EXPECT_EQ(Vector3(0, 1, 0), mView0.GetCameraData().mUp); // up jumps only at the end
    Tick(0.5f);
    EXPECT_FALSE(mView0.IsHandingOff());
    EXPECT_EQ(Vector3(10, 0, 0), mView0.GetCameraData().mPosition);
    EXPECT_EQ(Vector3(1, 0, 0), mView0.GetCameraData().mUp);
    EXPECT_FLOAT_EQ(1.0f, mView0.GetCameraData().mfFieldOfView);
}

TEST_F(ViewCameraTest, AnEasedHandoffStartsSlowly)
{
    mView0.SetCamera(1);
    mView0.HandoffCamera(2, 1.0f, CCameraHandoff::kFlagEaseInOut, nullptr);
    Tick(0.25f);
    // The cosine ease gives 0.5 x (1 - 0.7071) = 0.1464 at a quarter of the time, so x is about
    // 1.46 where a linear blend would be at 2.5. The literal below checks the same result apart
    // from the formula.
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
    // The blend follows the moved camera: 2 + 0.5 x (10 - 2) = 6. A frozen start at 0 would give
    // 5.
    EXPECT_NEAR(6.0f, mView0.GetCameraData().mPosition.x, 1e-5f);
    Tick(0.5f);
    EXPECT_FALSE(CameraManager::IsActiveInContext(&mA, 0));
    EXPECT_EQ(Vector3(10, 0, 0), mView0.GetCameraData().mPosition);
}

TEST_F(ViewCameraTest, AnInterruptingHandoffStartsFromTheHalfBlendedView)
{
    mView0.SetCamera(1);
    mView0.HandoffCamera(2, 1.0f, 0, nullptr);
    Tick(0.5f);
    // The new blend starts at the x = 5 already on show, not at B's 10, so the picture does not
    // jump. Halfway back to A it is at 2.5; a start from B would give 5 there.
    mView0.HandoffCamera(1, 1.0f, 0, nullptr);
    EXPECT_NEAR(5.0f, mView0.GetCameraData().mPosition.x, 1e-5f);
    Tick(0.5f);
    EXPECT_NEAR(2.5f, mView0.GetCameraData().mPosition.x, 1e-5f);
    EXPECT_EQ(&mA, mView0.GetCamera());
}

TEST_F(ViewCameraTest, AHandoffToNoCameraIsRefused)
{
    mView0.SetCamera(1);
    // Stderr is captured to keep any complaint about the unknown ID out of the test output; its
    // text is not checked.
    testing::internal::CaptureStderr();
    mView0.HandoffCamera(57, 1.0f, 0, nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(mView0.IsHandingOff());
    EXPECT_EQ(&mA, mView0.GetCamera());
    Tick(0.1f);
}

TEST_F(ViewCameraTest, LeavingTheViewManagerReleasesTheCamera)
{
    mView0.SetCamera(1);
    mView0.HandoffCamera(2, 1.0f, 0, nullptr);
    // Leaving in mid-handoff must end the blend as well as drop the camera, or B would stay active
    // in a context that has no view.
    ViewManager::UnregisterView(0);
    EXPECT_EQ(nullptr, mView0.GetCamera());
    EXPECT_FALSE(mView0.IsHandingOff());
    EXPECT_FALSE(CameraManager::IsActiveInContext(&mB, 0));
}

} // namespace
