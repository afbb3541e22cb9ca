// Placed camera shakes and the manager that sums them into every view.
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/gfx/view/Camera.h"
#include "framework/camera/CCameraShake.h"
#include "framework/camera/CCameraShakeManager.h"
#include "framework/camera/CView.h"
#include "framework/camera/LCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

// Builds camera shakes from property texts and checks the angles that reach views and render
// cameras. A started shake is summed by the one shared manager, which advances only when its
// PreCollideUpdate runs; a view picks up the sum when it is managed afterwards. The tests step
// time by hand and compare the result with a slow sine wave whose peaks fall on whole seconds. The
// manager must exist for a shake to have an effect.
constexpr float kFiveDegrees = 0.08726645f;

class CameraShakeTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Qorv::PropertyFactory::Init();
        Qorv::CoreProperties::Init();
        Qorv::PropertyListRegistrar::Init();
        CCameraShakeManager::Init();
    }
    void TearDown() override
    {
        // Shakes go before the manager and the object model they were made under. One test has
        // already shut the manager down by now, so Shutdown must accept a second call.
        for (CCameraShake* shake : mShakes)
            CGameObject::DestroyObject(shake);
        CCameraShakeManager::Shutdown();
        ObjectModelTest::TearDown();
    }
    // A shake made as the level loader makes it, from its property texts.
    CCameraShake* Make(const std::map<std::string, std::string>& values)
    {
        auto* shake = static_cast<CCameraShake*>(CCameraShake::CreateOb());
        QorvTest::SetPropertyTexts("CCameraShake", shake, values);
        // Runs after the texts are applied, so it sees the final values. It can't be an ASSERT,
        // which needs a void function; on failure the shake is still recorded and destroyed.
        EXPECT_TRUE(CCameraShake::StaticPostStuff(shake));
        mShakes.push_back(shake);
        return shake;
    }
    // At 0.25 hz a wave lasts 4 s: the peak is at 1 s, the trough at 3 s. The default envelope is
    // 0.5 + 1 + 0.5 = 2 s, and a hold of 0 runs until stopped.
    CCameraShake* Pitching(float degrees, float rampUp = 0.5f, float hold = 1.0f, float rampDown = 0.5f)
    {
        return Make({{"Pitch Displacement (deg)", std::to_string(degrees)},
                     {"Pitch Frequency (hz)", "0.25"},
                     {"Ramp Up Time", std::to_string(rampUp)},
                     {"On Time (0 == cont.)", std::to_string(hold)},
                     {"Ramp Down Time", std::to_string(rampDown)}});
    }
    // Runs the ticks and returns the largest pitch the view was turned by.
    static float RunAndTakeMaxPitch(float seconds, float dt = 0.05f)
    {
        CView view;
        float largest = 0.0f;
        for (float t = 0.0f; t < seconds; t += dt)
        {
            // The manager steps first, so the view reads this tick's sum and not the previous one.
            CCameraShakeManager::Instance()->PreCollideUpdate(dt);
            view.Manage(dt);
            largest = std::fmax(largest, std::fabs(view.GetShakeAngles().x));
        }
        return largest;
    }

    std::vector<CCameraShake*> mShakes;
};

TEST_F(CameraShakeTest, DisplacementsAreReadInDegreesAndKeptInRadians)
{
    CCameraShake* shake = Make({{"Priority (higher is first)", "3"},
                                {"Yaw Displacement (deg)", "2"},
                                {"Roll Displacement (deg)", "-10"},
                                {"Roll Frequency (hz)", "7"}});
    EXPECT_EQ(3, shake->miPriority);
    // 2 degrees is 0.0349 rad. The roll of -10 keeps its sign and size, so the five degree limit
    // isn't applied on loading.
    EXPECT_NEAR(0.0349066f, shake->mfYaw, 1e-6f);
    EXPECT_NEAR(-0.1745329f, shake->mfRoll, 1e-6f);
    EXPECT_FLOAT_EQ(7.0f, shake->mfRollFrequency);
}

TEST_F(CameraShakeTest, AShakeRocksTheViewForItsEnvelopeAndThenStops)
{
    Pitching(4.0f)->Start(1.0f);
    EXPECT_GT(RunAndTakeMaxPitch(2.0f), 0.03f);
    // The first run used up the 2 s envelope, so not even a small remainder may be left.
    EXPECT_EQ(0.0f, RunAndTakeMaxPitch(1.0f));
}

TEST_F(CameraShakeTest, AScaledDisplacementIsLimitedToFiveDegreesAboveZero)
{
    // 4 degrees scaled by 2 would be 8. The run spans a whole wave and the helper takes absolute
    // values, so the trough must stay within five degrees too.
    Pitching(4.0f, 0.0f, 4.0f, 0.0f)->Start(2.0f);
    const float largest = RunAndTakeMaxPitch(4.0f);
    EXPECT_LE(largest, kFiveDegrees + 1e-6f);
    // 0.08 rad is about 4.6 degrees, more than the unscaled 4 degrees (0.0698) could reach, so the
    // scale must have been applied.
    EXPECT_GT(largest, 0.08f);
}

TEST_F(CameraShakeTest, TheSeventhSimultaneousShakeIsRefused)
{
    CCameraShakeManager* manager = CCameraShakeManager::Instance();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i, manager->AddModifier(eRumblePriorityHigh, 0, 1, 0, 0.01f, 1, 0, 1, 0, 1));
    // Equal priority doesn't push out a running shake: indices 0 to 5 are taken, and the next
    // request gets -1.
    EXPECT_EQ(-1, manager->AddModifier(eRumblePriorityHigh, 0, 1, 0, 0.01f, 1, 0, 1, 0, 1));
}

TEST_F(CameraShakeTest, StoppingAnyShakeRampsDownEveryShake)
{
    CCameraShake* continuous = Pitching(2.0f, 0.0f, 0.0f, 0.5f);
    CCameraShake* other = Pitching(1.0f, 0.0f, 0.0f, 0.5f);
    continuous->Start(1.0f);
    RunAndTakeMaxPitch(3.0f);
    // This shake was never started, yet stopping it ends the continuous one. The 0.6 s that follow
    // outlast its 0.5 s ramp.
    other->Stop();
    RunAndTakeMaxPitch(0.6f);
    EXPECT_EQ(0.0f, RunAndTakeMaxPitch(1.0f));
}

TEST_F(CameraShakeTest, WithoutAManagerShakesDoNothingAndViewsStayStill)
{
    CCameraShake* shake = Pitching(4.0f);
    CCameraShakeManager::Shutdown();
    shake->Start(1.0f);
    shake->Stop();
    CView view;
    view.Manage(0.1f);
    EXPECT_EQ(Qorv::Vector3::ZERO, view.GetShakeAngles());
}

TEST_F(CameraShakeTest, InPhaseShakesAreLimitedAboveZeroButNotBelow)
{
    Pitching(4.0f, 0.0f, 4.0f, 0.0f)->Start(1.0f);
    Pitching(4.0f, 0.0f, 4.0f, 0.0f)->Start(1.0f);
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
    CCameraShakeManager::Instance()->PreCollideUpdate(1.0f); // a quarter wave: both at +4 degrees
    ASSERT_TRUE(CCameraShakeManager::GetAngles(pitch, yaw, roll));
    EXPECT_FLOAT_EQ(kFiveDegrees, pitch);
    CCameraShakeManager::Instance()->PreCollideUpdate(2.0f); // three quarters: both at -4 degrees
    ASSERT_TRUE(CCameraShakeManager::GetAngles(pitch, yaw, roll));
    // The sum is -8 degrees, or -0.1396 rad, and passes through unlimited, while +8 was cut to +5
    // above.
    EXPECT_NEAR(-0.1396263f, pitch, 1e-5f);
}

TEST_F(CameraShakeTest, ApplyTurnsTheRenderCameraAboutItsOwnAxesOnlyWhileShaking)
{
    LCamera camera;
    const Qorv::Vector3 position(3, 2, 1);
    camera.SetPosLookAtUp(position, position + Qorv::Vector3(1, 0, 0), Qorv::Vector3(0, 1, 0));
    CCameraShakeManager::Apply(&camera); // nothing running: untouched
    EXPECT_EQ(Qorv::Vector3(1, 0, 0), camera.GetEngineCamera()->GetAt());

    Pitching(4.0f, 0.0f, 4.0f, 0.0f)->Start(1.0f);
    CCameraShakeManager::Instance()->PreCollideUpdate(1.0f);
    CCameraShakeManager::Apply(&camera);
    // Pitched about the camera's own left axis: the view along +x dips by 4 degrees.
    const Qorv::Camera* turned = camera.GetEngineCamera();
    const float p = 0.0698132f;
    EXPECT_NEAR(std::cos(p), turned->GetAt().x, 1e-5f);
    EXPECT_NEAR(-std::sin(p), turned->GetAt().y, 1e-5f);
    EXPECT_NEAR(0.0f, turned->GetAt().z, 1e-5f);
    EXPECT_EQ(position, turned->GetPosition());

    // A view applies the shake to its own render camera as it is placed.
    CView view;
    // A step of zero, with the manager not advanced, keeps the shake at its peak.
    view.Manage(0.0f);
    EXPECT_NEAR(p, view.GetShakeAngles().x, 1e-6f);
    LCamera still;
    still.SetPosLookAtUp(view.GetCameraData().mPosition, view.GetCameraData().mLookAt, view.GetCameraData().mUp);
    // The camera data holds no shake, so the two directions differ by 4 degrees: cos is about
    // 0.9976, below the bound.
    EXPECT_LT(Qorv::Dot(still.GetEngineCamera()->GetAt(), view.GetLCamera()->GetEngineCamera()->GetAt()), 0.9999f);
}

} // namespace
