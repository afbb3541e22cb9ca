// Effect objects: the fire-and-forget list, the engine instance behind an
// enabled effect, emission, fading into the instance's alpha, the end of an
// instance (destroyed or dormant), purging at the flush, and the archetype's
// link rules.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/effects/EffectInstance.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/ParticleManager.h"
#include "framework/camera/LCamera.h"
#include "framework/effect/CEffect.h"
#include "framework/render/RenderSys.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"

namespace QorvTest {

namespace {

// Tests a single effect object from its making to its end, along with the rules its archetype
// applies when linked. Enabling an effect creates an engine instance and puts the effect into the
// render world's effects phase; disabling removes both, and the tests follow the two sides by
// instance id and phase count. Frame stands for one rendered frame, and its pre-render update
// carries placement to the engine and lets an effect react to an ended instance. The fixture
// compares the effect count with its starting value, so each test has to leave no effect that
// neither it nor the purge removes.
constexpr unsigned int kEffectsPhase = 4;

class EffectTest : public VisualTest
{
protected:
    void SetUp() override
    {
        VisualTest::SetUp();
        mpEndless = TestEffectArchetype::Make("Endless", 1.0f);
        mpBrief = TestEffectArchetype::Make("Brief", 0.5f, 0.5f); // its instance ends at age 1
        mpManager = Qorv::EffectsManager::GetInstance();
        muEffectsBefore = CEffect::GetEffectCount();
    }
    // Destroys the owned effects, then purges the fire-and-forget ones, and only then checks the
    // counts, so a remaining effect is a leak. The checks need the world and the archetypes'
    // effects gone but the world itself alive, so the base teardown comes last.
    void TearDown() override
    {
        for (CEffect* effect : mOwned)
            CVisual::DestroyObject(effect);
        CEffect::PurgeFireAndForgets();
        EXPECT_EQ(CEffect::GetEffectCount(), muEffectsBefore);
        EXPECT_EQ(mpManager->GetActiveCount(), 0u);
        EXPECT_EQ(mpWorld->GetCount(kEffectsPhase), 0u);
        delete mpEndless;
        delete mpBrief;
        VisualTest::TearDown();
    }
    // A new disabled effect; `owned` ones are destroyed by the fixture.
    CEffect* Make(CEffectArchetype* archetype, bool owned = true)
    {
        // Pass false for effects that will destroy themselves or be purged. If they were also in
        // mOwned, the teardown would destroy them a second time.
        auto* effect = static_cast<CEffect*>(archetype->MakeVisual()->GetAs(&CEffect::s_ClassInfo));
        if (owned)
            mOwned.push_back(effect);
        return effect;
    }
    // Gives null once the effect has no running instance, so it also serves to check that an
    // instance is gone.
    Qorv::EffectInstance* Instance(const CEffect* effect) const
    {
        return mpManager->mEffectMap.GetEffectInstance(effect->GetInstanceId());
    }
    // Looks at the engine's particle system and not at the effect's own flag. It may be called
    // only while the effect has an instance.
    bool Emitting(const CEffect* effect) const { return Instance(effect)->GetParticleSystem(0).mpSystem->IsEmitting(); }
    // One rendered frame of view 0 (the pre-render update ends instances).
    void Frame(float dt = 0.25f)
    {
        // The update comes before the cull, so the view is culled against the placement of this
        // frame.
        mpWorld->PreRenderUpdate(dt);
        LCamera view;
        view.SetPos(Qorv::Vector3(0, 0, -10));
        RenderSys::uCurrentView = 0;
        mpWorld->Cull(view);
        mpWorld->PerCameraPreRender(view);
        mpWorld->Render(view);
    }

    TestEffectArchetype* mpEndless = nullptr;
    TestEffectArchetype* mpBrief = nullptr;
    Qorv::EffectsManager* mpManager = nullptr;
    std::vector<CEffect*> mOwned;
    unsigned int muEffectsBefore = 0;
};

TEST_F(EffectTest, TheFireAndForgetListHoldsAnEffectOnceAndOnlyWhileMarked)
{
    CEffect* effect = Make(mpEndless, false);
    effect->SetFireAndForget(false);
    EXPECT_EQ(CEffect::GetFireAndForgetCount(), 0u) << "an unlisted effect is left alone";
    EXPECT_FALSE(effect->IsFireAndForget());
    // Marking twice must not list the effect twice, or one unmarking would leave an entry behind.
    effect->SetFireAndForget(true);
    effect->SetFireAndForget(true);
    EXPECT_EQ(CEffect::GetFireAndForgetCount(), 1u);
    effect->SetFireAndForget(false);
    EXPECT_EQ(CEffect::GetFireAndForgetCount(), 0u);

    effect->DoFireAndForget();
    effect->DoFireAndForget();
    EXPECT_TRUE(effect->IsEnabled());
    EXPECT_EQ(CEffect::GetFireAndForgetCount(), 1u);
    CEffect::PurgeFireAndForgets();
    EXPECT_EQ(CEffect::GetEffectCount(), muEffectsBefore);
    EXPECT_EQ(CEffect::GetFireAndForgetCount(), 0u);
    EXPECT_EQ(mpManager->GetActiveCount(), 0u) << "the purge removes the instances too";
}

TEST_F(EffectTest, AnEnabledEffectRunsAnInstanceThatFollowsItAtThePreRenderUpdate)
{
    CEffect* effect = Make(mpEndless);
    EXPECT_EQ(effect->GetInstanceId(), 0u);
    effect->SetPos(Qorv::Vector3(1, 2, 3));
    effect->Enable();
    ASSERT_NE(effect->GetInstanceId(), 0u);
    EXPECT_EQ(mpWorld->GetCount(kEffectsPhase), 1u);
    EXPECT_EQ(Instance(effect)->mPosition, Qorv::Vector3(1, 2, 3));
    EXPECT_TRUE(Emitting(effect));

    // Moves only the effect object. Its instance keeps (1, 2, 3) until the next pre-render update
    // copies the new place over.
    effect->SetControlPos(Qorv::Vector3(7, 0, 0));
    EXPECT_EQ(Instance(effect)->mPosition, Qorv::Vector3(1, 2, 3)) << "placement alone does not reach the engine";
    Frame();
    EXPECT_EQ(Instance(effect)->mPosition, Qorv::Vector3(7, 0, 0));
    Qorv::Sphere sphere;
    ASSERT_TRUE(effect->GetBoundingSphere(sphere));
    EXPECT_EQ(sphere.mCenter, Qorv::Vector3(7, 0, 0));
    EXPECT_TRUE(mpManager->IsEffectVisible(effect->GetInstanceId(), 0)) << "the cull passes the view's visibility";
    EXPECT_TRUE(Qorv::ParticleManager::GetInstance()->IsInstVisible(Instance(effect)->GetParticleSystem(0)))
        << "the render world draws the effects after its phases";

    const uint32_t first = effect->GetInstanceId();
    effect->Disable();
    EXPECT_EQ(Instance(effect), nullptr);
    EXPECT_EQ(mpWorld->GetCount(kEffectsPhase), 0u);
    EXPECT_FALSE(effect->GetBoundingSphere(sphere));
    effect->Enable();
    // Enabling again makes a new instance under a new id, so an id must not be kept across a
    // disable.
    EXPECT_NE(effect->GetInstanceId(), first);
    EXPECT_NE(Instance(effect), nullptr);
}

TEST_F(EffectTest, EmissionStoppedWhileDisabledStaysOffInTheNextInstanceUntilResumed)
{
    CEffect* effect = Make(mpEndless);
    effect->Enable();
    effect->StopEmission();
    EXPECT_FALSE(Emitting(effect));
    // The instance and its particle system go away here, so the stopped state can only survive in
    // the effect itself, which has to apply it to the next instance.
    effect->Disable();
    effect->Enable();
    EXPECT_FALSE(effect->IsEmitting());
    EXPECT_FALSE(Emitting(effect));
    effect->ResumeEmission();
    EXPECT_TRUE(Emitting(effect));
}

TEST_F(EffectTest, RenderingPassesTheFadedAlphaAndAZeroAlphaHidesTheEffectInThatView)
{
    CEffect* effect = Make(mpEndless);
    effect->Enable();
    const uint32_t id = effect->GetInstanceId();
    const Qorv::ParticleSysInst& system = Instance(effect)->GetParticleSystem(0);
    Qorv::ParticleManager* particles = Qorv::ParticleManager::GetInstance();
    // A negative fade leaves the alpha of 200 alone. Otherwise the fade is scaled to 255 and cut
    // to a whole number: 0.5 gives 127, and 0.25 gives 63 from 63.75, even with an alpha of 100,
    // so the two are not multiplied. An alpha of 0 wins over a full fade.
    const struct
    {
        float fade;
        unsigned char alpha;
        unsigned int view;
        unsigned int expected;
    } cases[] = {
        {-1.0f, 200, 0, 200}, {0.5f, 255, 0, 127}, {0.25f, 100, 1, 63},
        {1.0f, 255, 1, 255},  {1.0f, 0, 0, 0},     {1.0f, 0, 1, 0},
    };
    for (const auto& c : cases)
    {
        effect->SetAlpha(c.alpha);
        effect->GetFadeStates()[c.view].mfCurrent = c.fade;
        // Visibility is switched on before each case, so a hidden effect afterwards can only come
        // from Render.
        mpManager->SetEffectVisible(id, c.view, true);
        RenderSys::uCurrentView = c.view;
        effect->Render();
        // The engine keeps alpha as a fraction, so it is scaled back to 255 and rounded to the
        // nearest whole number before comparing.
        EXPECT_EQ(static_cast<unsigned int>(particles->GetInstAlpha(system) * 255.0f + 0.5f), c.expected)
            << "fade " << c.fade << " alpha " << int(c.alpha);
        EXPECT_EQ(mpManager->IsEffectVisible(id, c.view), c.expected != 0) << "fade " << c.fade;
    }
    // The current view is static and would otherwise stay at 1 for later tests.
    RenderSys::uCurrentView = 0;
}

TEST_F(EffectTest, AFireAndForgetEffectIsDestroyedAtTheFrameAfterItsInstanceEnded)
{
    CEffect* effect = Make(mpBrief, false);
    effect->SetFireAndForget(true);
    effect->Enable();
    Frame(); // the instance ages from this update on
    Frame();
    Frame();
    ASSERT_EQ(CEffect::GetEffectCount(), muEffectsBefore + 1);
    // Four frames of 0.25 make age 1. Within this update the effect is visited before its instance
    // ends, so it sees the end only in the next frame and outlives its instance by one frame.
    Frame(); // age 1: the instance ends after the effects were visited
    EXPECT_EQ(CEffect::GetEffectCount(), muEffectsBefore + 1);
    EXPECT_EQ(mpManager->GetActiveCount(), 0u);
    Frame();
    EXPECT_EQ(CEffect::GetEffectCount(), muEffectsBefore);
    EXPECT_EQ(CEffect::GetFireAndForgetCount(), 0u);
    EXPECT_EQ(mpWorld->GetCount(kEffectsPhase), 0u);
}

TEST_F(EffectTest, AKilledEffectEndsWithItsParticlesButNotWhileNothingVisitsIt)
{
    // Listed so that their nodes go back to the shared pool newest first, as they were taken.
    CEffect* idle = Make(mpEndless, false);
    idle->Kill();
    CEffect* running = Make(mpEndless, false);
    running->Enable();
    Frame();
    running->Kill();
    EXPECT_TRUE(running->IsFireAndForget());
    EXPECT_FALSE(running->IsEmitting());
    for (int i = 0; i < 8; ++i)
        Frame();
    // Eight frames are 2 seconds, enough for the particles of the running effect to die out. The
    // idle one was never enabled, so it is not in the render world and no update reaches it.
    EXPECT_EQ(CEffect::GetEffectCount(), muEffectsBefore + 1) << "the disabled one is left for the purge";
    CEffect::PurgeFireAndForgets();
    EXPECT_EQ(CEffect::GetEffectCount(), muEffectsBefore);
}

TEST_F(EffectTest, AnOwnedEffectWhoseInstanceEndedTurnsDormantUntilItsOwnerStartsItAgain)
{
    CEffect* effect = Make(mpBrief);
    effect->Enable();
    // The instance ends in the fourth frame and the effect notices in the fifth; the sixth shows
    // that the state is stable. Dormant effects leave the render world but still count as enabled.
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_TRUE(effect->IsDormant());
    EXPECT_EQ(effect->GetInstanceId(), 0u);
    EXPECT_FALSE(effect->IsInRenderWorld());
    EXPECT_EQ(mpWorld->GetCount(kEffectsPhase), 0u);
    EXPECT_TRUE(effect->IsEnabled());

    // Resuming brings it back into the render world once, however often it is asked.
    effect->StopEmission();
    effect->ResumeEmission();
    effect->StopEmission();
    effect->ResumeEmission();
    EXPECT_EQ(mpWorld->GetCount(kEffectsPhase), 1u);

    // Disabling and enabling is the other way out of the dormant state, and it must leave neither
    // a second entry in the phase nor a stopped emission.
    effect->Disable();
    EXPECT_EQ(mpWorld->GetCount(kEffectsPhase), 0u);
    effect->Enable();
    EXPECT_FALSE(effect->IsDormant());
    ASSERT_NE(Instance(effect), nullptr);
    EXPECT_TRUE(Emitting(effect));
}

TEST_F(EffectTest, AnEffectMadeWithoutARenderWorldStillRunsAndLeavesCleanly)
{
    CRenderWorld::spCurrent = nullptr;
    CEffect* effect = Make(mpEndless);
    effect->Enable();
    EXPECT_NE(Instance(effect), nullptr);
    EXPECT_FALSE(effect->IsInRenderWorld());
    // Put back before the teardown, so that the effect is destroyed with a world present that it
    // never joined.
    CRenderWorld::spCurrent = mpWorld;
}

TEST_F(EffectTest, TheArchetypeSharesItsFirstComponentOnRequestAndRefusesAFireAndForgetEmitterSound)
{
    // The two sounds differ only in type: as an emitter sound the archetype refuses type 0 and
    // accepts type 2.
    CSoundSingleArchetype once;
    once.miSoundType = 0;
    CSoundSingleArchetype looping;
    looping.miSoundType = 2;
    const struct
    {
        bool instanciable;
        void* sound;
        uint32_t result;
    } cases[] = {{true, nullptr, 0u},
                 {false, &looping, 0u},
                 {true, &once, static_cast<uint32_t>(-1)},
                 {false, mpBrief, 0u}}; // an object of another class is no sound
    for (const auto& c : cases)
    {
        TestEffectArchetype archetype("Linked", 1.0f);
        archetype.mbIsInstanciable = c.instanciable;
        archetype.mpEmitterSound = static_cast<CSoundArchetype*>(c.sound); // the linker stores any object
        EXPECT_EQ(archetype.Link(), c.result) << "instanciable " << c.instanciable;
        // The shared flag follows mbIsInstanciable even when the link is refused, as the third
        // case expects both -1 and a shared component.
        EXPECT_EQ(archetype.GetEffectDefinition()->GetComponent(0)->mCommon.mbSharedSystem, c.instanciable ? 1 : 0);
        if (c.sound == mpBrief)
        {
            // An object that is not a sound is dropped from the field, and the link still
            // succeeds.
            EXPECT_EQ(archetype.mpEmitterSound, nullptr);
        }
    }
    // The id is read first because it cannot be asked for once the archetype is deleted. Clearing
    // the pointer afterwards keeps the teardown from deleting it again.
    const int id = mpEndless->GetEffectId();
    ASSERT_NE(mpManager->GetEffectDef(id), nullptr);
    delete mpEndless;
    mpEndless = nullptr;
    EXPECT_EQ(mpManager->GetEffectDef(id), nullptr) << "the archetype gives its definition back";
}

} // namespace

} // namespace QorvTest
