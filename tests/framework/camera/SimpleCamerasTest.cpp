// Cameras that follow no subject: null, at a locator, and from one locator to another.
#include "engine/core/math/Quat.h"
#include "framework/camera/CCameraLocatable.h"
#include "framework/camera/CCameraLookat.h"
#include "framework/camera/CCameraNull.h"
#include "framework/object/CObjectRegistry.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using Qorv::Vector3;

namespace {

// Checks cameras whose placement comes from locators or, for the null camera, from fixed values.
// Each test moves the locators, calls Manage, and reads the result from the camera's mData, which
// changes only then. Fields that a camera doesn't derive, such as the field of view, must keep
// what the test put there. Locators can also be registered by name, for as long as their camera
// lives.
class SimpleCamerasTest : public QorvTest::ObjectModelTest
{};

TEST_F(SimpleCamerasTest, ALocatableCameraLooksAlongItsLocatorsFacing)
{
    CCameraLocatable camera;
    camera.mData.mfFieldOfView = 0.5f;
    camera.GetLocator().SetControlPos(Vector3(1, 2, 3));
    camera.Manage(0.0f);
    // An unturned locator faces +z, so the look-at point is one unit ahead: (1, 2, 3) + (0, 0, 1).
    QorvTest::ExpectNearVector(Vector3(1, 2, 4), camera.mData.mLookAt, 1e-6f);
    QorvTest::ExpectNearVector(Vector3(0, 1, 0), camera.mData.mUp, 1e-6f);

    // Sine and cosine of the half angle, 45 degrees. The turn takes +z to -y and +y to +z, which
    // gives the look-at point (1, 1, 3) and the up vector (0, 0, 1).
    const float s = std::sqrt(0.5f);
    camera.GetLocator().SetControlRot(Qorv::Quat(s, 0, 0, s)); // 90 degrees about x: facing down
    camera.Manage(0.0f);
    QorvTest::ExpectNearVector(Vector3(1, 2, 3), camera.mData.mPosition, 1e-6f);
    QorvTest::ExpectNearVector(Vector3(1, 1, 3), camera.mData.mLookAt, 1e-6f);
    QorvTest::ExpectNearVector(Vector3(0, 0, 1), camera.mData.mUp, 1e-6f);
    EXPECT_EQ(0.5f, camera.mData.mfFieldOfView);
}

TEST_F(SimpleCamerasTest, ALookAtCameraStandsAtOneLocatorAndLooksAtTheOther)
{
    CCameraLookat camera;
    // An unusual up vector, to show that this camera leaves up alone.
    camera.mData.mUp = Vector3(1, 0, 0);
    camera.GetEye().SetControlPos(Vector3(0, 5, -10));
    camera.GetTarget().SetControlPos(Vector3(4, 0, 6));
    camera.Manage(0.0f);
    EXPECT_EQ(Vector3(0, 5, -10), camera.mData.mPosition);
    EXPECT_EQ(Vector3(4, 0, 6), camera.mData.mLookAt);
    EXPECT_EQ(Vector3(1, 0, 0), camera.mData.mUp);
    camera.GetTarget().SetControlPos(Vector3(0, 5, -10)); // coinciding locators
    camera.Manage(0.0f);
    // The camera passes coinciding points on as they are and doesn't invent a direction.
    EXPECT_EQ(camera.mData.mPosition, camera.mData.mLookAt);
}

TEST_F(SimpleCamerasTest, NullCamerasStandAtTheOriginLookingAlongZ)
{
    CCameraNull a, b;
    // Manage must overwrite this stale position; the second camera shows that the time step has no
    // influence.
    a.mData.mPosition = Vector3(7, 7, 7);
    a.Manage(0.0f);
    b.Manage(0.1f);
    for (const CCameraNull* camera : {&a, &b})
    {
        EXPECT_EQ(Vector3(0, 0, 0), camera->mData.mPosition);
        EXPECT_EQ(Vector3(0, 0, 1), camera->mData.mLookAt);
    }
    EXPECT_EQ(&a, a.GetAs(&CCamera::s_ClassInfo));
    EXPECT_EQ(&a, a.GetAs(&CCameraNull::s_ClassInfo));
    EXPECT_EQ(nullptr, a.GetAs(&CCameraLookat::s_ClassInfo));
    EXPECT_STREQ("CCameraNull", a.GetClassID()->GetName());
}

// Scripts find the locators by name; the cameras take them out again.
TEST_F(SimpleCamerasTest, LocatorsAreRegisteredByNameUntilTheCameraGoes)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    ASSERT_NE(nullptr, registry);
    {
        // The inner scope destroys both cameras before the lookups below, which must then find no
        // name that leads to a dead locator.
        CCameraLookat lookat;
        CCameraLocatable locatable;
        lookat.RegisterLocators("CamEye", "CamTarget");
        locatable.RegisterLocator("CamAt");
        EXPECT_EQ(&lookat.GetEye(), registry->GetObjectByName("CamEye"));
        EXPECT_EQ(&lookat.GetTarget(), registry->GetObjectByName("CamTarget"));
        EXPECT_EQ(&locatable.GetLocator(), registry->GetObjectByName("CamAt"));
    }
    EXPECT_EQ(nullptr, registry->GetObjectByName("CamEye"));
    EXPECT_EQ(nullptr, registry->GetObjectByName("CamTarget"));
    EXPECT_EQ(nullptr, registry->GetObjectByName("CamAt"));
}

} // namespace
