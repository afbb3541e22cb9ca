/*
 * Checks the life of visuals and their archetypes, and how the fade system turns the distance to a
 * camera into a fade value. Small probe classes either log their own hooks or let a test set
 * position, radius and fade parameters by hand. CalculateObjectFade sets a target for the current
 * view and returns the fade to draw with, while UpdateFade moves the current value towards that
 * target as time passes, so a fade seen over time needs both. World distances are read from the
 * world's parameters, but a new fade duration is followed by InitWorld or Link. The current view
 * and the fade multipliers are static, and tests that change them put them back.
 */
#include "tests/framework/visual/VisualTestSupport.h"

#include "engine/gfx/render/Sphere.h"
#include "framework/camera/LCamera.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "framework/visual/CVisualObject.h"
#include "framework/visual/FadeState.h"
#include "framework/visual/FadeSystem.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace QorvTest {

namespace {

std::vector<std::string> gCalls;

// Logs its own enabling, disabling and destruction. In C++ a virtual call made from a base
// destructor no longer reaches these overrides, so "disable" can only be logged if the visual is
// disabled before its deletion starts.
class LoggingVisual : public CVisual
{
public:
    ~LoggingVisual() override { gCalls.push_back("destroy"); }

protected:
    void _onEnable() override { gCalls.push_back("enable"); }
    void _onDisable() override { gCalls.push_back("disable"); }
};

// A renderable at a fixed place with settable fade parameters.
class FadeProbe : public CVisual
{
public:
    bool GetBoundingSphere(Qorv::Sphere& sphere) const override
    {
        sphere.mCenter = mCenter;
        sphere.mfRadius = mfRadius;
        // The sphere is filled in either way; the return value alone says whether it counts.
        // Clearing the flag gives a renderable without bounds.
        return mbHasSphere;
    }
    // Hands out pointers to the probe's own fields, so the fade system writes straight into
    // maStates and a test can read the outcome there.
    bool GetFadeData(FadeState** states, const FadeObjectParams** params) override
    {
        *states = maStates;
        *params = &mParams;
        return true;
    }
    void PostCull(const Qorv::Camera&) override { ++muPostCulls; }

    Qorv::Vector3 mCenter;
    float mfRadius = 2.0f;
    bool mbHasSphere = true;
    // One state for each of two views, indexed by the current view.
    FadeState maStates[2];
    FadeObjectParams mParams;
    unsigned int muPostCulls = 0;

protected:
    void _onEnable() override {}
    void _onDisable() override {}
};

// The same renderable keeping its fade data and bounding sphere in its own
// fields, and counting every time it is asked for them instead.
class FieldFadeProbe : public FadeProbe
{
public:
    // The base class pointers are aimed at this object's own fields. A copy would still point into
    // the object it was copied from, so probes of this kind must not be copied.
    FieldFadeProbe()
    {
        mpFadeStates = maStates;
        mpFadeParams = &mParams;
        mpBoundingSphere = &mSphere;
    }
    bool GetBoundingSphere(Qorv::Sphere& sphere) const override
    {
        ++muAsked;
        return FadeProbe::GetBoundingSphere(sphere);
    }
    bool GetFadeData(FadeState** states, const FadeObjectParams** params) override
    {
        ++muAsked;
        return FadeProbe::GetFadeData(states, params);
    }
    void MoveTo(float z)
    {
        // Both centres are set because mCenter answers the virtual call and mSphere is what the
        // pointer shows. The radius is copied here too, so a changed mfRadius reaches mSphere only
        // with the next move.
        mCenter = mSphere.mCenter = Qorv::Vector3(0, 0, z);
        mSphere.mfRadius = mfRadius;
    }

    Qorv::Sphere mSphere;
    // Mutable because the const GetBoundingSphere counts as well. It stays 0 as long as the fields
    // are used in place of the calls.
    mutable unsigned int muAsked = 0;
};

class TestVisualArchetype : public CVisualArchetype
{
public:
    CVisual* MakeVisual() const override { return mbMakes ? new LoggingVisual() : nullptr; }
    // When cleared, the archetype exists but makes no visual, the second way in which linking an
    // object can fail.
    bool mbMakes = true;
};

using VisualLifeTest = VisualTest;

TEST_F(VisualLifeTest, EnableAndDisableRunOnlyOnAChange)
{
    gCalls.clear();
    LoggingVisual* visual = new LoggingVisual();
    // A new visual starts out disabled, so this call logs nothing. Of the six calls here, three
    // change the state and are logged, and DestroyObject adds the last "disable" because the
    // visual is enabled at that point.
    visual->Disable();
    visual->Enable();
    visual->Enable();
    visual->Disable();
    visual->Disable();
    visual->Enable();
    CVisual::DestroyObject(visual);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enable", "disable", "enable", "disable", "destroy"}));
    gCalls.clear();
    // Never enabled, so it is destroyed without a "disable" before it.
    CVisual::DestroyObject(new LoggingVisual());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"destroy"}));
}

TEST_F(VisualLifeTest, ArchetypeFlagsComeFromTheScratchOfTheObjectJustRead)
{
    // These switches are static and describe whichever object is being read. They have to be set
    // before PostStuff, which turns them into that object's flags.
    CVisualArchetype::sbUseObjectSizeRatio = true;
    CVisualArchetype::sbDisableCull = true;
    TestVisualArchetype* first = new TestVisualArchetype();
    first->PostStuff();
    CVisualArchetype::sbUseObjectSizeRatio = false;
    CVisualArchetype::sbDisableFade = true;
    CVisualArchetype::sbDisableCull = false;
    TestVisualArchetype* second = new TestVisualArchetype();
    // A bit unrelated to the switches, set beforehand to show that PostStuff merges its flags in
    // rather than overwriting the whole value.
    second->mFadeParams.muFlags = 0x01;
    second->PostStuff();
    EXPECT_EQ(first->GetFadeParams().muFlags, 0x80 | 0x20);
    EXPECT_EQ(second->GetFadeParams().muFlags, 0x40 | 0x01) << "bit 6 set, bit 5 clear, other bits kept";
    EXPECT_FALSE(CVisualArchetype::sbDisableFade) << "the scratch is consumed";
}

TEST_F(VisualLifeTest, VisualObjectLinksOnlyWithAnArchetypeThatMakesAVisual)
{
    TestVisualArchetype archetype;
    CVisualObject* object = new CVisualObject();
    object->PostStuff();
    CVisualObject::spArchetypeRef = nullptr;
    (void)object;
    // Linking fails without an archetype, and the purge that follows takes the object out, so the
    // list is checked only after both.
    CGameObject::LinkAllPlacedObjects();
    CGameObject::PurgeDeadObjects();
    EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty()) << "no archetype: link fails";

    archetype.mbMakes = false;
    CVisualObject::spArchetypeRef = &archetype;
    CVisualObject* refused = new CVisualObject();
    refused->PostStuff();
    CGameObject::LinkAllPlacedObjects();
    CGameObject::PurgeDeadObjects();
    EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty());
    EXPECT_EQ(archetype.MakeVisualObject(), nullptr);

    gCalls.clear();
    archetype.mbMakes = true;
    // Set again for each object, because the static reference is used up by the one that takes it.
    CVisualObject::spArchetypeRef = &archetype;
    CVisualObject* shown = new CVisualObject();
    shown->PostStuff();
    CGameObject::LinkAllPlacedObjects();
    ASSERT_FALSE(CGameObject::GetPlacedList()->IsEmpty());
    ASSERT_NE(shown->GetVisual(), nullptr);
    EXPECT_EQ(CVisualObject::spArchetypeRef, nullptr) << "the reference is consumed by the object it belongs to";
}

TEST_F(VisualLifeTest, CullAndFadeFollowTheDistances)
{
    FadeProbe probe;
    probe.Enable();
    mpWorld->RegisterObject(&probe);
    mpWorld->mFadeParams.mfCullDistance = 100.0f;
    mpWorld->mFadeParams.mfFadeDistance = 50.0f;
    LCamera view;
    view.SetPos(Qorv::Vector3(0, 0, 0));
    struct SExpect
    {
        float z;
        // An own distance of 0 leaves the world's in force: 50 for the fade and 100 for the cull.
        float ownFade;
        float ownCull;
        uint8_t flags;
        bool visible;
    };
    // The radius is 2, and rows with the size ratio flag multiply their own distances by it. In
    // the fifth row the cull distance is 40 * 2 = 80, so z 150 is hidden. In the sixth it is 80 *
    // 2 = 160, so the same z is shown. The fourth shows at 150 because its own cull distance of
    // 200 replaces the world's 100. The last row is behind the camera.
    const SExpect table[] = {
        {40.0f, 0, 0, 0, true},
        {150.0f, 0, 0, 0, false},
        {60.0f, 70.0f, 0, 0, true},
        {150.0f, 160.0f, 200.0f, 0, true},
        {150.0f, 80.0f, 40.0f, FadeObjectParams::kFlagUseObjectSizeRatio, false},
        {150.0f, 160.0f, 80.0f, FadeObjectParams::kFlagUseObjectSizeRatio, true},
        {-30.0f, 0, 0, 0, false},
    };
    for (const SExpect& c : table)
    {
        probe.mCenter = Qorv::Vector3(0, 0, c.z);
        probe.mParams.mfFadeDistance = c.ownFade;
        probe.mParams.mfCullDistance = c.ownCull;
        probe.mParams.muFlags = c.flags;
        // Starts each row as if the probe had never been seen, so that no fade carries over from
        // the row before.
        probe.maStates[0] = FadeState();
        mpWorld->Cull(view);
        EXPECT_EQ((probe.mauViewFlags[0] & CRenderable::kViewVisible) != 0, c.visible) << "z " << c.z;
        EXPECT_EQ((probe.muRenderFlags & CRenderable::kRenderVisible) != 0, c.visible) << "z " << c.z;
    }
    EXPECT_EQ(probe.muPostCulls, 7u) << "PostCull runs visible or not";
    EXPECT_TRUE(probe.mauViewFlags[0] & CRenderable::kViewOutsideFrustum);
    // In front but far beside the field of view: the camera's frustum culls it.
    probe.mCenter = Qorv::Vector3(200.0f, 0, 40.0f);
    probe.mParams = FadeObjectParams();
    mpWorld->Cull(view);
    // The probe is now about 204 from the camera, beyond the world's cull distance of 100 as well.
    // Not being visible would therefore prove little; this flag shows that the frustum rejected
    // it.
    EXPECT_TRUE(probe.mauViewFlags[0] & CRenderable::kViewOutsideFrustum);
    EXPECT_FALSE(probe.mauViewFlags[0] & CRenderable::kViewVisible);
    // The probe lives on the stack, so the world must let go of it before the test returns.
    mpWorld->UnRegisterObject(&probe);
}

TEST_F(VisualLifeTest, ZeroDistancesEverywhereNeverFadeNorCull)
{
    FadeProbe probe;
    LCamera view;
    const Qorv::Camera& camera = *view.GetEngineCamera();
    probe.mCenter = Qorv::Vector3(0, 0, 1.0e6f);
    EXPECT_EQ(FadeSystem::CalculateObjectFade(&probe, camera), 1.0f);
    probe.mbHasSphere = false;
    // View 1 starts fully faded with a target of 0, so the 1 returned and the target of 1 must
    // come from the missing sphere and not from the old state.
    probe.maStates[1] = FadeState{0.0f, 0.0f};
    RenderSys::uCurrentView = 1;
    EXPECT_EQ(FadeSystem::CalculateObjectFade(&probe, camera), 1.0f) << "no bounding sphere: fully shown";
    RenderSys::uCurrentView = 0;
    EXPECT_EQ(probe.maStates[1].mfTarget, 1.0f);
}

TEST_F(VisualLifeTest, FadeRampsAtTheFadeRateAndLeavesUncomputedViewsAlone)
{
    mpWorld->mFadeParams.mfFadeDuration = 0.5f;
    // Puts the new duration to use: 0.5 s for a full fade is a rate of 2 per second, so 0.25 s
    // takes the fade from 1 to 0.5.
    FadeSystem::InitWorld();
    // A current value of -1 marks a view whose fade has not been computed yet. Updates must leave
    // it at -1 instead of ramping it.
    FadeState states[2] = {{1.0f, 0.0f}, {-1.0f, 0.0f}};
    FadeSystem::UpdateFade(states, 0.25f);
    EXPECT_FLOAT_EQ(states[0].mfCurrent, 0.5f);
    EXPECT_EQ(states[1].mfCurrent, -1.0f);
    // A whole second would lower the fade by 2, far below the 0.5 that is left, so this also
    // checks that it stops at its target.
    FadeSystem::UpdateFade(states, 1.0f);
    EXPECT_EQ(states[0].mfCurrent, 0.0f);
}

TEST_F(VisualLifeTest, AFadeTakesTheWorldsDurationAndSnapsAtZeroOrInAChangedView)
{
    mpWorld->mFadeParams.mfFadeDuration = 2.0f;
    mpWorld->Link();
    FadeState states[2] = {{1.0f, 0.0f}, {1.0f, 0.0f}};
    for (int frame = 0; frame < 90; ++frame) // 1.5 s at 60 frames per second
        FadeSystem::UpdateFade(states, 1.0f / 60.0f);
    // 1.5 s of a 2 s fade removes 0.75 and leaves 0.25. The tolerance allows for rounding over 90
    // small steps.
    EXPECT_NEAR(states[0].mfCurrent, 0.25f, 1e-4f);

    FadeSystem::MarkViewChanged(1);
    states[0] = states[1] = FadeState{1.0f, 0.0f};
    FadeSystem::UpdateFade(states, 1.0f / 60.0f);
    // The unmarked view loses only 1/120 in this step, while the marked one jumps to its target.
    EXPECT_GT(states[0].mfCurrent, 0.9f);
    EXPECT_EQ(states[1].mfCurrent, 0.0f) << "a view whose camera changed snaps";

    mpWorld->mFadeParams.mfFadeDuration = 0.0f;
    // Linked again so that the changed duration takes effect before the next update.
    mpWorld->Link();
    states[0] = FadeState{0.0f, 1.0f};
    FadeSystem::UpdateFade(states, 1.0f / 60.0f);
    EXPECT_EQ(states[0].mfCurrent, 1.0f) << "a duration of 0 snaps";
}

TEST_F(VisualLifeTest, DistanceCasesOfTheFadeAndTheCull)
{
    LCamera view;
    view.SetPos(Qorv::Vector3(0, 0, 0));
    const Qorv::Camera& camera = *view.GetEngineCamera();
    FadeProbe probe;
    // The camera stands at the origin, so z is the distance. The fade is computed for the current
    // view only, and no time passes.
    auto fadeAt = [&probe, &camera](float z) {
        probe.mCenter = Qorv::Vector3(0, 0, z);
        return FadeSystem::CalculateObjectFade(&probe, camera);
    };

    // The size ratio makes distances multiples of the radius: 10 with radius 3 fades at 30.
    probe.mfRadius = 3.0f;
    probe.mParams.mfFadeDistance = 10.0f;
    probe.mParams.muFlags = FadeObjectParams::kFlagUseObjectSizeRatio;
    EXPECT_EQ(fadeAt(29.0f), 1.0f);
    // The returned value is not checked: no time has passed, so the current fade still stands at 1
    // and only the target shows that 31 lies beyond 30.
    fadeAt(31.0f);
    EXPECT_EQ(probe.maStates[0].mfTarget, 0.0f);

    // First seen beyond the fade distance: it starts out faded, not opaque.
    probe.maStates[0] = FadeState();
    EXPECT_EQ(fadeAt(40.0f), 0.0f);

    // Beyond the cull distance it is hidden at once, and comes back from where its fade stood.
    mpWorld->mFadeParams.mfCullDistance = 100.0f;
    probe.mParams = FadeObjectParams();
    probe.mParams.mfFadeDistance = 50.0f;
    probe.maStates[0] = FadeState{1.0f, 1.0f};
    EXPECT_EQ(fadeAt(150.0f), 0.0f);
    EXPECT_EQ(probe.maStates[0].mfCurrent, 1.0f) << "the cull leaves the current fade alone";
    // The cull also set the target to 0, so the fade keeps sinking while the probe is hidden. Back
    // at z 40 it resumes from 0.5, with a target of 1.
    FadeSystem::UpdateFade(probe.maStates, 0.25f);
    EXPECT_FLOAT_EQ(probe.maStates[0].mfCurrent, 0.5f);
    EXPECT_FLOAT_EQ(fadeAt(40.0f), 0.5f);
    EXPECT_EQ(probe.maStates[0].mfTarget, 1.0f);

    // Without a world cull distance nothing is culled, whatever the object's own.
    mpWorld->mFadeParams.mfCullDistance = 0.0f;
    probe.mParams.mfCullDistance = 10.0f;
    // The fade distance is moved out to 1.0e7 so that the fade cannot hide the probe at 1.0e6.
    // Only the cull could, and its own distance of 10 must be ignored.
    probe.mParams.mfFadeDistance = 1.0e7f;
    EXPECT_GT(fadeAt(1.0e6f), 0.0f);
}

TEST_F(VisualLifeTest, FadeDataKeptInFieldsFadesExactlyAsFadeDataAskedFor)
{
    LCamera view;
    view.SetPos(Qorv::Vector3(0, 0, 0));
    const Qorv::Camera& camera = *view.GetEngineCamera();
    mpWorld->mFadeParams.mfFadeDuration = 0.5f;
    FadeSystem::InitWorld();
    struct SSettings
    {
        float worldFade, worldCull;
        bool worldRatio;
        float ownFade, ownCull;
        uint8_t flags, renderFlags;
        float multiplier;
    };
    // The rows mix world and own distances, the size ratio on either side, a negative own
    // distance, and the render flags that switch off fading or distance culling.
    const SSettings settings[] = {
        {50.0f, 100.0f, false, 0, 0, 0, 0, 1.0f},
        {50.0f, 100.0f, false, 10.0f, 0, FadeObjectParams::kFlagUseObjectSizeRatio, 0, 1.0f},
        {50.0f, 20.0f, true, -5.0f, 40.0f, FadeObjectParams::kFlagUseObjectSizeRatio, 0, 1.0f},
        {50.0f, 100.0f, true, 0, 0, 0, CRenderable::kRenderNoFade, 1.0f},
        {50.0f, 100.0f, false, 0, 0, 0, CRenderable::kRenderNoDistanceCull, 0.5f},
        {0, 0, false, 0, 30.0f, 0, 0, 2.0f},
    };
    // 29 and 31 lie on either side of 30, which is an own fade distance of 10 times the radius 3,
    // and also the own cull distance in the last row. The final 20 brings the probes back from
    // very far away.
    const float distances[] = {0.0f, 20.0f, 29.0f, 31.0f, 45.0f, 55.0f, 90.0f, 110.0f, 150.0f, 1.0e6f, 20.0f};
    for (const SSettings& c : settings)
    {
        mpWorld->mFadeParams.mfFadeDistance = c.worldFade;
        mpWorld->mFadeParams.mfCullDistance = c.worldCull;
        mpWorld->mFadeParams.mbUseObjectSizeRatio = c.worldRatio;
        // Only view 1 gets the multiplier, so the two views can differ within one row.
        FadeSystem::safGlobalFadeMultiplier[1] = c.multiplier;
        FadeProbe asked;
        FieldFadeProbe kept;
        for (FadeProbe* probe : {static_cast<FadeProbe*>(&asked), static_cast<FadeProbe*>(&kept)})
        {
            probe->mfRadius = 3.0f;
            probe->mParams.mfFadeDistance = c.ownFade;
            probe->mParams.mfCullDistance = c.ownCull;
            probe->mParams.muFlags = c.flags;
            probe->muRenderFlags = c.renderFlags;
        }
        for (size_t step = 0; step < std::size(distances); ++step)
        {
            asked.mCenter = Qorv::Vector3(0, 0, distances[step]);
            kept.MoveTo(distances[step]);
            for (unsigned int v = 0; v < 2; ++v)
            {
                // Every third step the renderable was outside the frustum at the last cull.
                asked.mauViewFlags[v] = kept.mauViewFlags[v] = step % 3 == 2 ? CRenderable::kViewOutsideFrustum : 0;
                RenderSys::uCurrentView = v;
                EXPECT_EQ(FadeSystem::CalculateObjectFade(&kept, camera),
                          FadeSystem::CalculateObjectFade(&asked, camera))
                    << "settings " << &c - settings << ", z " << distances[step] << ", view " << v;
                EXPECT_EQ(kept.maStates[v].mfTarget, asked.maStates[v].mfTarget);
                EXPECT_EQ(kept.maStates[v].mfCurrent, asked.maStates[v].mfCurrent);
            }
            // With a duration of 0.5 s, each 0.1 s moves the fade by at most 0.2. Later steps thus
            // start from partial fades, and both probes must have taken the same path to get
            // there.
            FadeSystem::UpdateFade(asked.maStates, 0.1f);
            FadeSystem::UpdateFade(kept.maStates, 0.1f);
        }
        // Equal results alone could also come from the virtual calls. The zero count shows that
        // the fields were the source.
        EXPECT_EQ(kept.muAsked, 0u) << "what the fields hold is not asked for";
    }
    // Both are static, so the values set in the loops would otherwise carry over into the next
    // test.
    FadeSystem::safGlobalFadeMultiplier[1] = 1.0f;
    RenderSys::uCurrentView = 0;
}

TEST_F(VisualLifeTest, AMovedRenderableKeepingItsSphereInAFieldFadesWhereItNowIs)
{
    LCamera view;
    view.SetPos(Qorv::Vector3(0, 0, 0));
    const Qorv::Camera& camera = *view.GetEngineCamera();
    mpWorld->mFadeParams.mfFadeDistance = 50.0f;
    mpWorld->mFadeParams.mfCullDistance = 100.0f;
    FieldFadeProbe probe;
    probe.MoveTo(20.0f);
    EXPECT_EQ(FadeSystem::CalculateObjectFade(&probe, camera), 1.0f);
    // The move changes the sphere in place while the pointer to it stays the same, so the fade has
    // to read the position afresh on every call. 60 is past the fade distance of 50 but within the
    // cull distance of 100, so only the target drops.
    probe.MoveTo(60.0f);
    EXPECT_EQ(FadeSystem::CalculateObjectFade(&probe, camera), 1.0f) << "fades out from where it stood";
    EXPECT_EQ(probe.maStates[0].mfTarget, 0.0f);
    probe.MoveTo(150.0f);
    // Past the cull distance the result is 0 at once, although no UpdateFade has run.
    EXPECT_EQ(FadeSystem::CalculateObjectFade(&probe, camera), 0.0f);
    probe.MoveTo(30.0f);
    FadeSystem::CalculateObjectFade(&probe, camera);
    EXPECT_EQ(probe.maStates[0].mfTarget, 1.0f);
    EXPECT_EQ(probe.muAsked, 0u);
}

} // namespace

} // namespace QorvTest
