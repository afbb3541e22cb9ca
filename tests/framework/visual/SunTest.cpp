// The sun: its placement from yaw and pitch, the visibility a query's raw
// fraction gives, hiding outside the view, and the lens-flare line.
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/view/Camera.h"
#include "framework/visual/CSun.h"
#include "framework/windows/CSpriteBank.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/CameraPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Qorv::Vector3;

// Builds a sun under a camera at (1, 2, 3) that looks along +z with a 90 degree view over 640 by
// 480 pixels, and checks what the sun derives from it. A typical test calls MakeSun, hands in a
// raw fraction with TakeOcclusionResult, runs ComputeVisibility and then reads the matrices, the
// hidden state, the halo colour or the lens-flare sprites. mpSun holds one sun at a time: a test
// that makes several deletes each before making the next, and TearDown deletes what is left. The
// render objects belong to the fixture and outlive the sun that points at them.
class SunTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        mpCamera.reset(Qorv::Camera::Create());
        mpCamera->SetPosition(Vector3(1, 2, 3));
        mpCamera->SetLeft(Vector3(1, 0, 0));
        mpCamera->SetUp(Vector3(0, 1, 0));
        mpCamera->SetAt(Vector3(0, 0, 1));
        mpCamera->SetHorizFov(1.5707964f); // 90 degrees
        mpCamera->SetAspectRatio(4.0f / 3.0f);
        mpCamera->SetViewport(Qorv::Vector4(0, 0, 640, 480));
    }
    void TearDown() override
    {
        delete mpSun;
        mpSun = nullptr;
        // The current view is static, so the view 1 that one test selects would otherwise still be
        // current in the next test.
        CSun::SetCurrentView(0);
        ObjectModelTest::TearDown();
    }

    // A sun with a halo and five lens-flare elements at distances 0, 1, -1, 2 and 0.5.
    CSun* MakeSun(float yaw, float pitch, float fullyOccluded = 0.1f, float fullyInView = 0.5f,
                  void* bankObject = nullptr)
    {
        // Overwrites mpSun without deleting an earlier sun, so the caller must have deleted that
        // one and set the pointer to null.
        mpSun = new CSun();
        mpSun->mpSpriteBankObject = bankObject;
        mpSun->mpSunObject = mSun.get();
        mpSun->mpHaloObject = mHalo.get();
        mpSun->mfYaw = yaw;
        mpSun->mfPitch = pitch;
        mpSun->mfDistance = 100.0f;
        mpSun->mfOccluderScale = 2.0f;
        mpSun->mfFullyOccluded = fullyOccluded;
        mpSun->mfFullyInView = fullyInView;
        mpSun->mbLensFlare = true;
        const float distances[CSun::kNumLensFlares] = {0.0f, 1.0f, -1.0f, 2.0f, 0.5f};
        for (unsigned int i = 0; i < CSun::kNumLensFlares; ++i)
        {
            // Elements 0 to 3 use the image of their own number, while element 4 gets -1 and must
            // end up without a sprite.
            mpSun->maLensFlares[i].miSpriteIndex = i == 4 ? -1 : static_cast<int32_t>(i);
            mpSun->maLensFlares[i].mfSize = 10.0f + float(i);
            mpSun->maLensFlares[i].mfDistance = distances[i];
            // The alpha of 40 is not what the sprites show: the tests expect an alpha worked out
            // from the angle and the visibility, while the red of 10 must come through unchanged.
            mpSun->maLensFlares[i].mColor = Qorv::Color(10, 20, 30, 40);
        }
        // Init must come after the fields are set: it refuses a sun without mpSunObject, and the
        // sun matrix, made from yaw, pitch and distance, is read by a test straight afterwards.
        EXPECT_EQ(mpSun->Init(), 0u);
        return mpSun;
    }

    // The sun's pixel position in the camera's viewport.
    void SunPixel(float& x, float& y) const
    {
        // Row 3 of the matrix is the sun's position. It includes the eye's position only once
        // ComputeVisibility has run, so call that first.
        const Qorv::Matrix4& m = mpSun->GetViewSunMatrix();
        Vector3 s;
        ASSERT_TRUE(mpCamera->GetScreenCoords(s, Vector3(m(3, 0), m(3, 1), m(3, 2))));
        const Qorv::Vector4& v = mpCamera->GetViewport();
        // Screen coordinates are fractions of the viewport, so they are scaled by its size (z, w)
        // and moved by its corner (x, y). In the viewport (0, 240, 640, 240) a fraction of 0.5
        // down gives 0.5 * 240 + 240 = 360.
        x = s.x * v.z + v.x;
        y = s.y * v.w + v.y;
    }

    QorvTest::CameraPtr mpCamera;
    std::unique_ptr<Qorv::RenderObject> mSun = std::make_unique<Qorv::RenderObject>();
    std::unique_ptr<Qorv::RenderObject> mHalo = std::make_unique<Qorv::RenderObject>();
    CSun* mpSun = nullptr;
};

TEST_F(SunTest, PitchIsClampedAndTheSunStandsAtItsDistanceAroundTheEye)
{
    // The used pitch is held between 0 and 85 degrees: 90 falls to 85, -10 rises to 0, and 30
    // passes as it is.
    const struct
    {
        float pitch;
        float used;
    } cases[] = {{90.0f, 85.0f}, {-10.0f, 0.0f}, {30.0f, 30.0f}};
    for (const auto& c : cases)
    {
        CSun* sun = MakeSun(90.0f, c.pitch);
        const float p = c.used * 0.017453292f;
        const Qorv::Matrix4& m = sun->GetSunMatrix();
        // Row 2 is the direction towards the sun. For yaw 90 and pitch 30 it is about (0.866, 0.5,
        // 0), which at distance 100 puts the sun 50 units up. The sun matrix leaves out the eye's
        // height of 2.
        EXPECT_NEAR(m(2, 0), std::cos(p), 1e-5f) << c.pitch; // yaw 90: towards +x
        EXPECT_NEAR(m(2, 1), std::sin(p), 1e-5f) << c.pitch;
        EXPECT_NEAR(m(2, 2), 0.0f, 1e-5f) << c.pitch;
        EXPECT_NEAR(m(3, 1), 100.0f * std::sin(p), 1e-3f) << c.pitch;
        EXPECT_NEAR(m(0, 1), 0.0f, 1e-6f) << "the x axis stays level";
        // With the sun towards +x, the level x axis runs along z, so element (0, 2) is the one in
        // that row that is not zero and can show the occluder scale of 2.
        EXPECT_NEAR(sun->GetViewOccluderMatrix()(0, 2), 2.0f * m(0, 2), 1e-5f) << "the occluder is scaled";
        sun->ComputeVisibility(*mpCamera);
        EXPECT_NEAR(sun->GetViewSunMatrix()(3, 2), m(3, 2) + 3.0f, 1e-4f) << "moved to the eye";
        // Addresses are compared here, not values: the occlusion object and the visible sun each
        // refer to a matrix held by the sun, so the next ComputeVisibility moves them without
        // setting the matrix again.
        EXPECT_EQ(sun->GetOcclusionObject()->GetMatrix(), &sun->GetViewOccluderMatrix());
        EXPECT_NE(sun->GetOcclusionObject(), mSun.get()) << "an owned copy of the sun";
        EXPECT_EQ(mSun->GetMatrix(), &sun->GetViewSunMatrix());
        EXPECT_EQ(mSun->GetRenderFlags(), 0x80FF);
        delete mpSun;
        mpSun = nullptr;
    }
}

TEST_F(SunTest, ASunWithoutItsRenderObjectFailsItsInitialisation)
{
    mpSun = new CSun();
    // A failed Init must not register the sun as the instance. The static render calls below then
    // find no sun and have to return quietly; TearDown still deletes the object.
    EXPECT_NE(mpSun->Init(), 0u);
    EXPECT_EQ(CSun::GetInstance(), nullptr);
    CSun::RenderOcclusionTest(); // no sun: nothing to do
    CSun::RenderLensFlare();
}

TEST_F(SunTest, RawFractionsAreRemappedBetweenTheThresholds)
{
    // Visibility is (fraction - occluded) / (inView - occluded), held between 0 and 1: 0.3 between
    // 0.1 and 0.5 gives 0.2 / 0.4 = 0.5. With equal thresholds it becomes a plain step, where 0.25
    // above 0.2 gives 1 and 0.2 itself gives 0.
    const struct
    {
        float occluded;
        float inView;
        float fraction;
        float visibility;
    } cases[] = {
        {0.1f, 0.5f, 0.3f, 0.5f}, {0.1f, 0.5f, 0.1f, 0.0f},  {0.1f, 0.5f, 0.05f, 0.0f},
        {0.1f, 0.5f, 0.6f, 1.0f}, {0.2f, 0.2f, 0.25f, 1.0f}, {0.2f, 0.2f, 0.2f, 0.0f}, // equal: no division
        {0.5f, 0.1f, 0.3f, 0.0f},                                                      // reversed: none above 0.5
    };
    for (const auto& c : cases)
    {
        CSun* sun = MakeSun(0.0f, 0.0f, c.occluded, c.inView);
        sun->TakeOcclusionResult(0, c.fraction);
        EXPECT_NEAR(sun->GetVisibility(0), c.visibility, 1e-6f) << c.occluded << " " << c.inView << " " << c.fraction;
        // A fraction of 0.2 with both thresholds at 0.2 would be 0 / 0 if it were divided, which
        // is the case this catches by name.
        EXPECT_FALSE(std::isnan(sun->GetVisibility(0)));
        delete mpSun;
        mpSun = nullptr;
    }
}

TEST_F(SunTest, VisibilityDimsTheHaloAndPlacesTheLensFlaresOnTheLineThroughTheCentre)
{
    CSun* sun = MakeSun(20.0f, 10.0f);
    // A fraction of 0.3 becomes a visibility of 0.5, so the halo's grey is 255 * 0.5 cut down to
    // 127, while its alpha stays at 255.
    sun->TakeOcclusionResult(0, 0.3f);
    sun->ComputeVisibility(*mpCamera);
    ASSERT_FALSE(sun->IsHidden());
    EXPECT_EQ(sun->mHaloColor, Qorv::Color(127, 127, 127, 255));
    float x = 0, y = 0;
    SunPixel(x, y);
    // Each element stands at centre + distance * (sun - centre). With the sun at x = 400 the
    // distances 0, 1, -1 and 2 give x = 320, 400, 240 and 480.
    const float expected[4][2] = {{320, 240}, {x, y}, {640 - x, 480 - y}, {2 * x - 320, 2 * y - 240}};
    const Qorv::Matrix4& m = sun->GetViewSunMatrix();
    Vector3 toSun(m(3, 0) - 1, m(3, 1) - 2, m(3, 2) - 3);
    // The camera looks along +z, so z over the length is the cosine of the angle to the sun. The
    // expected alpha is 255 times this cosine times the visibility of 0.5, cut to a whole number.
    const float f = toSun.z / std::sqrt(Qorv::Dot(toSun, toSun));
    for (unsigned int i = 0; i < 4; ++i)
    {
        const Qorv::Sprite* sprite = sun->GetLensFlare(i).mpSprite;
        // No bank object was given to this sun, yet the elements with an index of 0 or more still
        // have a sprite that can be placed.
        ASSERT_NE(sprite, nullptr);
        EXPECT_NEAR(sprite->GetX(), expected[i][0], 1e-3f) << i;
        EXPECT_NEAR(sprite->GetY(), expected[i][1], 1e-3f) << i;
        EXPECT_EQ(sprite->GetWidth(), 10.0f + float(i));
        EXPECT_EQ(sprite->GetColor().a, static_cast<unsigned char>(255.0f * f * 0.5f)) << i;
        EXPECT_EQ(sprite->GetColor().r, 10);
    }
    EXPECT_EQ(sun->GetLensFlare(4).mpSprite, nullptr) << "index -1 has no sprite";
    EXPECT_EQ(sun->GetSpriteRenderer()->GetObjectCount(), 4u);
}

TEST_F(SunTest, LensFlareAlphaFollowsTheAngleToTheSun)
{
    // At full visibility the alpha is 255 * cos(yaw): 255 straight ahead, and 127.5 at 60 degrees,
    // cut to 127. The check allows a difference of 1 for rounding in the cosine.
    const struct
    {
        float yaw;
        unsigned char alpha;
    } cases[] = {{0.0f, 255}, {60.0f, 127}};
    for (const auto& c : cases)
    {
        CSun* sun = MakeSun(c.yaw, 0.0f);
        // At 60 degrees the sun is 320 * tan 60, about 554 pixels, from the centre and so 234 past
        // the edge. The wide pad keeps it from being hidden, which would leave no alpha to check.
        sun->mfViewportPadX = 10000.0f; // counted even far outside the view
        sun->TakeOcclusionResult(0, 0.9f);
        sun->ComputeVisibility(*mpCamera);
        ASSERT_FALSE(sun->IsHidden()) << c.yaw;
        EXPECT_NEAR(sun->GetLensFlare(1).mpSprite->GetColor().a, c.alpha, 1) << c.yaw;
        delete mpSun;
        mpSun = nullptr;
    }
}

TEST_F(SunTest, ASunBehindTheEyeOutsideThePadsOrOccludedIsHidden)
{
    // At yaw 50 the sun is 320 * tan 50, about 381 pixels, from the centre, 61 past the edge: a
    // pad of 200 takes it in and a pad of 0 does not. Behind the eye even a huge pad does not
    // help. The fraction 0.1 gives visibility 0 and hides the sun, while 0.2 gives 0.25 and shows
    // it.
    const struct
    {
        float yaw;
        float pitch;
        float pad;
        float fraction;
        bool hidden;
    } cases[] = {
        {180.0f, 0.0f, 100000.0f, 1.0f, true}, // behind the eye
        {50.0f, 0.0f, 0.0f, 1.0f, true},       // just outside the view's 45 degrees
        {50.0f, 0.0f, 200.0f, 1.0f, false},    // within the pad
        {0.0f, 0.0f, 0.0f, 0.1f, true},        // fully occluded
        {0.0f, 0.0f, 0.0f, 0.2f, false},
    };
    for (const auto& c : cases)
    {
        CSun* sun = MakeSun(c.yaw, c.pitch);
        sun->mfViewportPadX = c.pad;
        sun->TakeOcclusionResult(0, c.fraction);
        // A colour that no visibility would produce, set before ComputeVisibility so that a write
        // to the halo of a hidden sun is noticed.
        sun->mHaloColor = Qorv::Color(1, 2, 3, 4);
        sun->ComputeVisibility(*mpCamera);
        EXPECT_EQ(sun->IsHidden(), c.hidden) << c.yaw << " " << c.pad << " " << c.fraction;
        if (c.hidden)
        {
            EXPECT_EQ(sun->mHaloColor, Qorv::Color(1, 2, 3, 4)) << "a hidden sun leaves the halo as it was";
        }
        delete mpSun;
        mpSun = nullptr;
    }
}

TEST_F(SunTest, EachViewKeepsItsOwnVisibilityAndItsViewportsCentre)
{
    CSun* sun = MakeSun(10.0f, 5.0f);
    // The two views get results at opposite ends of the thresholds, 0.1 for visibility 0 and 0.5
    // for visibility 1, so a mix-up of views changes the outcome.
    sun->TakeOcclusionResult(0, 0.1f);
    sun->TakeOcclusionResult(1, 0.5f);
    CSun::SetCurrentView(1);
    // This viewport's centre is at y = 240 + 240 / 2 = 360, so the point opposite the sun is at 2
    // * 360 - y = 720 - y.
    mpCamera->SetViewport(Qorv::Vector4(0, 240, 640, 240)); // the bottom half
    mpCamera->SetAspectRatio(640.0f / 240.0f);
    sun->ComputeVisibility(*mpCamera);
    ASSERT_FALSE(sun->IsHidden());
    EXPECT_EQ(sun->GetVisibility(0), 0.0f);
    EXPECT_EQ(sun->GetVisibility(1), 1.0f);
    EXPECT_NEAR(sun->GetLensFlare(0).mpSprite->GetX(), 320.0f, 1e-3f);
    EXPECT_NEAR(sun->GetLensFlare(0).mpSprite->GetY(), 360.0f, 1e-3f);
    float x = 0, y = 0;
    SunPixel(x, y);
    EXPECT_GT(y, 240.0f);
    EXPECT_NEAR(sun->GetLensFlare(2).mpSprite->GetY(), 720.0f - y, 1e-3f) << "mirrored through that centre";
    // Camera and sun stay as they were, so the current view alone decides which stored visibility
    // ComputeVisibility uses.
    CSun::SetCurrentView(0);
    sun->ComputeVisibility(*mpCamera);
    EXPECT_TRUE(sun->IsHidden()) << "view 0 is occluded";
}

} // namespace

TEST_F(SunTest, TheSpriteBankObjectGivesTheLensFlaresTheirSprites)
{
    // Images 0 to 3, each 8 texels wide at column 8 i.
    CSpriteBank::sAssets = CSpriteBank::SAssets();
    CSpriteBank::sAssets.mpMetrics = "4\n0 s 0 0 7 7 0 0\n1 s 8 0 15 7 0 0\n2 s 16 0 23 7 0 0\n3 s 24 0 31 7 0 0\n";
    void* bank = CSpriteBank::CreateOb();
    Qorv::PropertyObjectFactory::SetCurrentName("SunFlares");
    ASSERT_TRUE(CSpriteBank::StaticPostStuff(bank));
    // The assets are static and were needed just to build the bank. They are cleared before the
    // sun is made, so the sprites must come from the bank object and later tests find no metrics.
    CSpriteBank::sAssets = CSpriteBank::SAssets();
    MakeSun(0.0f, 30.0f, 0.1f, 0.5f, bank);
    for (unsigned int i = 0; i < 4; ++i)
    {
        const Qorv::Sprite* sprite = mpSun->GetLensFlare(i).mpSprite;
        ASSERT_NE(nullptr, sprite);
        float u, v;
        sprite->GetSourceTopLeft(u, v);
        // The left texel column tells which image was taken: element 2 must start at column 16.
        EXPECT_EQ(8.0f * float(i), u) << "element " << i << " shows image " << i;
    }
    // The sun goes first, while the bank its mpSpriteBankObject points at still exists.
    delete mpSun;
    mpSun = nullptr;
    delete static_cast<CSpriteBank*>(bank);
}
