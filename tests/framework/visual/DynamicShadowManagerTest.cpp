// Framework dynamic shadows and their manager: which shadows are queued per
// view and in what order, their distance fade, how resources are lent and
// returned across frames, the light direction, and enabling with a proxy.
#include "framework/visual/DynamicShadowManager.h"
#include "tests/support/CameraPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/DynamicShadow.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/view/Camera.h"
#include "framework/physics/CHavokShadowInterface.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/visual/CRenderWorld.h"
#include "tests/framework/visual/VisualTestSupport.h"

using Qorv::Vector3;

namespace {

// A shadow whose one caster stands at a point; visible in both views.
struct PlacedShadow
{
    // Members are destroyed in reverse order, so the shadow goes first, while its caster and the
    // matrix still exist. The caster is given the matrix by address, so a PlacedShadow must stay
    // where it was built.
    Qorv::RenderObject caster;
    Qorv::Matrix4 world = Qorv::Matrix4::IDENTITY;
    CDynamicShadow shadow;

    explicit PlacedShadow(const Vector3& at)
    {
        // Row 3 of the matrix holds the translation.
        world(3, 0) = at.x;
        world(3, 1) = at.y;
        world(3, 2) = at.z;
        caster.SetMatrix(&world);
        shadow.Initialize(128, 120);
        shadow.AddShadowCaster(&caster);
        // Enabled without a proxy: the manager's part needs none.
        shadow.GetEngineShadow()->Enable();
        // No world cull runs in most of these tests, so both views are marked visible by hand for
        // PostCull to read.
        shadow.mauViewFlags[0] = shadow.mauViewFlags[1] = CRenderable::kViewVisible;
    }
};

class DynamicShadowManagerTest : public QorvTest::VisualTest
{
protected:
    void SetUp() override
    {
        VisualTest::SetUp();
        // Sixteen resources, of which the first three are the larger 256 ones; that leaves 16 - 3
        // = 13 of size 128.
        DynamicShadowManager::Initialize(16, 3);
        mpCamera.reset(Qorv::Camera::Create());
        mpCamera->SetPosition(Vector3::ZERO);
    }
    void TearDown() override
    {
        // The shadows go first, while the manager they may still be queued in is intact; after
        // that it is set up afresh.
        mShadows.clear();
        mpCamera.reset();
        DynamicShadowManager::Initialize(16, 3);
        RenderSys::uCurrentView = 0;
        VisualTest::TearDown();
    }

    PlacedShadow& Place(const Vector3& at)
    {
        // Each shadow has its own allocation, so the returned reference and the addresses inside
        // it hold when the vector grows.
        mShadows.push_back(std::make_unique<PlacedShadow>(at));
        return *mShadows.back();
    }
    // Every shadow culled in the view, seen from the camera at `eye`.
    void Cull(unsigned int view, const Vector3& eye)
    {
        // PostCull files its result under the current view, so the index has to be set before the
        // loop.
        RenderSys::uCurrentView = view;
        mpCamera->SetPosition(eye);
        for (auto& placed : mShadows)
            placed->shadow.PostCull(*mpCamera);
    }
    // The end of a frame: the draw resets each shadow's nearest distance.
    void Draw()
    {
        for (auto& placed : mShadows)
            placed->shadow.Render();
    }

    QorvTest::CameraPtr mpCamera;
    std::vector<std::unique_ptr<PlacedShadow>> mShadows;
};

TEST_F(DynamicShadowManagerTest, TheNearestSixteenAreQueuedAndTakeResources)
{
    // Shuffled distances 1 to 17; the one at 17 is farthest.
    const int order[17] = {5, 17, 3, 9, 1, 12, 16, 2, 8, 11, 4, 14, 6, 15, 10, 7, 13};
    for (int d : order)
        Place(Vector3(0, 0, float(d)));
    Cull(0, Vector3::ZERO);
    ASSERT_EQ(DynamicShadowManager::GetQueuedCount(), 16u);
    // The queue is sorted by squared distance, whatever the order of arrival: 1, 4, 9 and so on up
    // to 256.
    for (unsigned int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(DynamicShadowManager::GetQueued(i)->GetNearestDistanceSquared(), float((i + 1) * (i + 1)));
    // This one was placed second and entered the queue while there was room. It has to be pushed
    // out by a nearer shadow that came later, and must then know that it is no longer queued.
    PlacedShadow& farthest = *mShadows[1];
    EXPECT_FALSE(farthest.shadow.IsQueued());

    // Nearest first: the thirteen 128 resources go to the nearest thirteen;
    // a 128 request never falls back to a larger 256 one.
    DynamicShadowManager::Update();
    // The shadows at 14, 15 and 16 were queued but come too late for a resource; the one at 17 was
    // not queued at all.
    for (size_t i = 0; i < mShadows.size(); ++i)
        EXPECT_EQ(mShadows[i]->shadow.GetEngineShadow()->HasRes(), order[i] <= 13) << order[i];
    EXPECT_EQ(DynamicShadowManager::GetQueuedCount(), 0u) << "the lists swapped";
}

TEST_F(DynamicShadowManagerTest, FadeFollowsTheSquaredDistance)
{
    // The fade is full up to 25 units (625 squared) and reaches zero at 35 (1225 squared), a span
    // of 600. It is linear in the squared distance: at 30 units 1 - (900 - 625) / 600 is about
    // 0.54. At exactly 35 the shadow is no longer queued.
    const struct
    {
        float distance;
        bool queued;
        float fade;
    } cases[] = {{10.0f, true, 1.0f},
                 {25.0f, true, 1.0f},
                 {30.0f, true, 1.0f - 275.0f / 600.0f},
                 {34.9f, true, 1.0f - (34.9f * 34.9f - 625.0f) / 600.0f},
                 {35.0f, false, 0.0f}};
    for (const auto& c : cases)
    {
        PlacedShadow& placed = Place(Vector3(0, 0, c.distance));
        Cull(0, Vector3::ZERO);
        EXPECT_EQ(placed.shadow.IsQueued(), c.queued) << c.distance;
        if (c.queued)
        {
            EXPECT_NEAR(placed.shadow.GetFade(0), c.fade, 1e-4f) << c.distance;
        }
        // The first Update turns the filled queue into last frame's list, the second works through
        // that list, so each case starts without shadows from the one before.
        DynamicShadowManager::Update();
        mShadows.clear();
        DynamicShadowManager::Update();
    }
}

TEST_F(DynamicShadowManagerTest, TheNearerViewDecidesAndTheFartherKeepsItsFade)
{
    PlacedShadow& placed = Place(Vector3(0, 0, 0));
    Cull(1, Vector3(0, 0, 32)); // view 1 first: fade for 32 units
    // At 32 units the fade is 1 - (1024 - 625) / 600 = 0.335.
    const float fadeFar = placed.shadow.GetFade(1);
    Cull(0, Vector3(0, 0, 28));
    EXPECT_NEAR(placed.shadow.GetFade(0), 1.0f - (784.0f - 625.0f) / 600.0f, 1e-5f);
    // The smaller of 1024 and 784 is kept, and the second view does not queue the shadow twice.
    EXPECT_FLOAT_EQ(placed.shadow.GetNearestDistanceSquared(), 784.0f);
    EXPECT_EQ(DynamicShadowManager::GetQueuedCount(), 1u);

    // Next frame, view 1 at 30 is farther than view 0 at 20: its fade stays.
    DynamicShadowManager::Update();
    Draw();
    Cull(0, Vector3(0, 0, 20));
    Cull(1, Vector3(0, 0, 30));
    // A fresh fade at 30 units would be about 0.54. View 1 keeps the 0.335 of the frame before,
    // because view 0 had already set a nearer distance.
    EXPECT_FLOAT_EQ(placed.shadow.GetFade(1), fadeFar);
    EXPECT_FLOAT_EQ(placed.shadow.GetFade(0), 1.0f);
}

TEST_F(DynamicShadowManagerTest, AShadowThatDropsOutReturnsItsResourceAtTheNextUpdate)
{
    PlacedShadow& placed = Place(Vector3(0, 0, 5));
    Cull(0, Vector3::ZERO);
    DynamicShadowManager::Update();
    ASSERT_TRUE(placed.shadow.GetEngineShadow()->HasRes());
    // The draw sets the nearest distance back to very far, so the next cull does not compare with
    // this frame's 25.
    Draw();

    // Out of view: still holds its resource through this frame's update...
    placed.shadow.mauViewFlags[0] = 0;
    Cull(0, Vector3::ZERO);
    EXPECT_FALSE(placed.shadow.IsQueued());
    DynamicShadowManager::Update();
    EXPECT_FALSE(placed.shadow.GetEngineShadow()->HasRes()) << "last frame's list returns what this frame lacks";
    // Resources 0 to 2 are the 256 ones, so index 3 is the first that fits a 128 request. It can
    // be handed out here because the shadow gave it back.
    EXPECT_EQ(Qorv::DynamicShadowResManager::AcquireRes(128, 120, false), Qorv::DynamicShadowResManager::GetRes(3))
        << "the first 128 resource is free again";
}

TEST_F(DynamicShadowManagerTest, TheAlphaModifierCapsTheFade)
{
    PlacedShadow& placed = Place(Vector3(0, 0, 5));
    Cull(0, Vector3::ZERO);
    // Set after the cull, the modifier still counts, as Render is what combines it with the fade.
    // At 5 units the fade is 1, so the cap of about 0.5 decides.
    placed.shadow.SetAlphaMod(128.0f / 255.0f);
    placed.shadow.Render();
    EXPECT_FLOAT_EQ(placed.shadow.GetEngineShadow()->GetAlphaModifier(), 128.0f / 255.0f);
    EXPECT_EQ(placed.shadow.GetNearestDistanceSquared(), CDynamicShadow::VERY_FAR_DISTANCE_SQUARED);

    // No modifier is set on this shadow, so its fade of about 0.54 comes through unchanged.
    PlacedShadow& far = Place(Vector3(0, 0, 30));
    Cull(0, Vector3::ZERO);
    far.shadow.Render();
    EXPECT_NEAR(far.shadow.GetEngineShadow()->GetAlphaModifier(), 1.0f - 275.0f / 600.0f, 1e-5f);
}

TEST_F(DynamicShadowManagerTest, LightDirectionIsNormalisedAndReachesTheShadows)
{
    // A zero vector has no direction to normalise; (0, 0, 1) takes its place.
    DynamicShadowManager::SetLightDirection(Vector3(0, 0, 0));
    EXPECT_EQ(DynamicShadowManager::GetLightDirection(), Vector3(0, 0, 1));
    // The length is 5, so the stored direction is (0.6, -0.8, 0).
    DynamicShadowManager::SetLightDirection(Vector3(3, -4, 0));
    EXPECT_NEAR(DynamicShadowManager::GetLightDirection().x, 0.6f, 1e-6f);
    EXPECT_TRUE(DynamicShadowManager::WasLightDirectionUpdated());

    PlacedShadow& placed = Place(Vector3(0, 0, 5));
    placed.shadow.Enable(); // now with its proxy, which the light needs
    placed.shadow.PostCull(*mpCamera);
    EXPECT_NEAR(placed.shadow.GetEngineShadow()->GetLightDirection().y, -0.8f, 1e-6f);
    DynamicShadowManager::Update();
    // The updated mark lasts until Update clears it, so it has to be read before that call.
    EXPECT_FALSE(DynamicShadowManager::WasLightDirectionUpdated());
}

TEST_F(DynamicShadowManagerTest, EnablingMakesTheProxyAndRegistersTheShadow)
{
    PlacedShadow& placed = Place(Vector3(0, 0, 5));
    // The fixture enabled just the engine shadow; this call also makes the physics proxy and
    // registers the shadow with the render world.
    placed.shadow.Enable();
    // The cast gives null both for a missing proxy and for one of another type, so it is checked
    // before use.
    auto* proxy = dynamic_cast<CHavokShadowInterface*>(placed.shadow.GetEngineShadow()->GetPhysicsInterface());
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(proxy->IsEnabled());
    EXPECT_FLOAT_EQ(proxy->GetMinimumCosine(), std::cos(85.0f * 0.01745329f)) << "the light set its maximum angle";
    // Either state will do, because a registration made during a walk of the lists waits as
    // pending.
    EXPECT_TRUE(mpWorld->IsRegistered(&placed.shadow) || mpWorld->IsPending(&placed.shadow));
    // Phase 3 is drawn after the blob shadows in the world's fixed order.
    EXPECT_EQ(placed.shadow.GetRenderPhase(), 3);

    // Disabling undoes all of it. The world must hold the shadow in neither list, as TearDown
    // destroys it soon after.
    placed.shadow.Disable();
    EXPECT_EQ(placed.shadow.GetEngineShadow()->GetPhysicsInterface(), nullptr);
    EXPECT_FALSE(placed.shadow.IsEnabled());
    EXPECT_FALSE(mpWorld->IsRegistered(&placed.shadow) || mpWorld->IsPending(&placed.shadow));
}

} // namespace
