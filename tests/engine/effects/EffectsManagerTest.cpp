// The effects service: definition slots and names, instance ids and the
// instance pool, how components end (naturally, stopped, killed, shared) and
// per-view visibility.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/effects/EffectInstance.h"
#include "engine/effects/EffectsContainer.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/GeometryEffect.h"
#include "engine/effects/ParticleManager.h"
#include "engine/effects/SpriteManager.h"
#include "engine/gfx/render/RenderObject.h"

namespace {

using Qorv::EffectComponent;
using Qorv::EffectsManager;

// Aggregate filled by position in the tests' brace lists, so the order of the fields matters:
// {type, 2.0f, 1.0f} is a lifetime of 2 and an emitter lifespan of 1. Trailing fields that are
// left out keep their defaults: endless, private, no archetype.
struct SComponent
{
    Qorv::EffectType type;
    float lifetime;         // particles' lifetime, or the run of a sprite or geometry component
    float lifespan = -1.0f; // emitter; -1 endless
    bool shared = false;
    int archetypeId = -1;
};

// Each test gets a fresh manager, so ids and slots start over and the first Define() yields id 1.
// The usual path is Define(), Start(), then Run() or UpdateEffects(), with Live() asking whether
// the instance is still in the map.
class EffectsManagerTest : public testing::Test
{
protected:
    void SetUp() override { mpManager = EffectsManager::CreateInstance(2); }
    void TearDown() override { EffectsManager::DestroyInstance(); }

    // A definition of the components; its id.
    int Define(const char* name, std::initializer_list<SComponent> components)
    {
        // The definition is filled in place in its slot. The count is set before the components go
        // in, and the name before the lookup at the end.
        Qorv::EffectDefinition* definition = mpManager->AllocateEffectDef();
        EXPECT_NE(definition, nullptr);
        definition->SetComponentCount(static_cast<unsigned int>(components.size()));
        unsigned int index = 0;
        for (const SComponent& c : components)
        {
            // A new component has no references yet; SetComponent() adds one for the definition,
            // which is why nothing is deleted here.
            EffectComponent* component = new EffectComponent();
            component->SetEffectType(c.type);
            component->mCommon.mfLifetime = c.lifetime;
            component->mCommon.mbSharedSystem = c.shared ? 1 : 0;
            component->mParticle.mfEmitterLifespan = c.lifespan;
            component->mParticle.mfEmissionRate = 10.0f;
            component->miArchetypeId = c.archetypeId;
            // Set for every type for simplicity; a geometry effect cannot be made without a model.
            component->mGeometry.mpGeometry = &mModel;
            definition->SetComponent(index++, component);
        }
        definition->SetName(name);
        // The lookup returns the lowest slot with that name, so a test that defines two effects
        // must give them different names.
        return mpManager->GetEffectID(name);
    }
    // AddEffect() alone leaves a private particle system idle; the enable call sets its clock
    // going. A refused instance comes back as id 0.
    uint32_t Start(int effectId)
    {
        const uint32_t id = mpManager->AddEffect(effectId, Qorv::Vector3(1, 2, 3));
        mpManager->EnableEffect(id);
        return id;
    }
    // An ended or removed instance is no longer found by its id. Instance pointers taken from the
    // map must not be used past that point, as the record returns to the pool.
    bool Live(uint32_t id) const { return mpManager->mEffectMap.GetEffectInstance(id) != nullptr; }
    // Updates in steps of 1/8 s, which add up exactly.
    void Run(float seconds)
    {
        // The 0.5 rounds to the nearest whole step: 2.875 s gives 23 updates and 0.125 s gives
        // one. Times that are not multiples of 1/8 s are run only approximately.
        for (int i = 0; i < static_cast<int>(seconds * 8.0f + 0.5f); ++i)
            mpManager->UpdateEffects(0.125f);
    }

    EffectsManager* mpManager = nullptr;
    // The components point at this model without owning it. It outlives them, because TearDown()
    // destroys the manager before the fixture's members go.
    Qorv::RenderObject mModel;
};

// Ids are slot numbers plus one: slot 0 has id 1, and the 700 slots span ids 1 to 700. That leaves
// 0 and 701 as the nearest ids outside the range.
TEST(EffectsContainerTest, SlotsAreTakenInTurnAndAFreedSlotIsFoundAgainWhenTheTableIsFull)
{
    auto container = std::make_unique<Qorv::EffectsContainer>();
    Qorv::EffectDefinition* first = container->create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSlot(), 0);
    first->SetName("Spark");
    for (int i = 1; i < Qorv::EffectsContainer::kSlotCount; ++i)
        ASSERT_NE(container->create(), nullptr) << "slot " << i;
    EXPECT_EQ(container->create(), nullptr);
    // Id 351 is slot 350, so the name now sits in slots 0 and 350, and the lookup has to choose
    // between them.
    container->getEffectInfo(351)->SetName("Spark");
    EXPECT_EQ(container->getEffectId("Spark"), 1) << "the lower slot of a repeated name";
    EXPECT_EQ(container->getEffectId(""), -1);
    EXPECT_EQ(container->getEffectId(nullptr), -1);
    EXPECT_EQ(container->getEffectId("spark"), -1) << "names match exactly";
    EXPECT_EQ(container->getEffectInfo(0), nullptr);
    EXPECT_EQ(container->getEffectInfo(701), nullptr);

    // release() takes a slot where getEffectInfo() takes an id, so 350 here and 351 below mean the
    // same record. It is the only free one, so create() has to search for it.
    container->release(350);
    EXPECT_EQ(container->getEffectInfo(351), nullptr);
    Qorv::EffectDefinition* again = container->create();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSlot(), 350);
    EXPECT_STREQ(again->GetName(), "") << "a slot is cleared when it is taken";
    EXPECT_EQ(container->GetUsedCount(), 700u);
}

// The count goes 0, 1, 2 as the two definitions take the component, then back to 1. The component
// must survive the first release, since the other definition still uses it.
TEST(EffectsContainerTest, AReleasedDefinitionDropsItsReferencesOnSharedComponents)
{
    auto container = std::make_unique<Qorv::EffectsContainer>();
    EffectComponent* shared = new EffectComponent();
    Qorv::EffectDefinition* a = container->create();
    Qorv::EffectDefinition* b = container->create();
    a->SetComponentCount(1);
    b->SetComponentCount(1);
    a->SetComponent(0, shared);
    b->SetComponent(0, shared);
    EXPECT_EQ(shared->GetRefCount(), 2);
    container->release(a->GetSlot());
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(b->GetComponent(0), shared);
}

TEST_F(EffectsManagerTest, IdsCountUpFromOneAndTheHundredAndFiftyFirstInstanceIsRefused)
{
    const int effect = Define("Smoke", {{Qorv::kEffectParticleSystem, 1.0f}});
    ASSERT_EQ(effect, 1);
    for (uint32_t expected = 1; expected <= EffectsManager::kMaxInstances; ++expected)
        ASSERT_EQ(mpManager->AddEffect(effect, Qorv::Vector3()), expected);
    // Indices run from 0 to 149 and the first instance gets 149, so the pool is handed out from
    // its end.
    EXPECT_EQ(mpManager->mEffectMap.GetEffectInstance(1)->muPoolIndex, 149u) << "the last record is taken first";
    // The refusal returns 0 and uses up no id: the next successful add gets 151, not 152.
    EXPECT_EQ(mpManager->AddEffect(effect, Qorv::Vector3()), 0u);
    EXPECT_EQ(mpManager->RemoveEffect(7), 1);
    EXPECT_EQ(mpManager->RemoveEffect(7), 0);
    EXPECT_FALSE(Live(7));
    // Only the record freed by id 7 is available, so the new instance reuses it under a fresh id.
    // A caller still holding 7 therefore cannot reach the newcomer.
    EXPECT_EQ(mpManager->AddEffect(effect, Qorv::Vector3()), 151u) << "a removed id is not handed out again";
    EXPECT_FALSE(Live(7));
}

TEST_F(EffectsManagerTest, IdsSkipZeroWhenTheyWrap)
{
    const int effect = Define("Smoke", {{Qorv::kEffectParticleSystem, 1.0f}});
    // Starting at the largest 32-bit value makes the next increment wrap to 0. That value means
    // "refused" to callers, so the counter must step over it to 1.
    mpManager->mEffectMap.SetNextId(0xFFFFFFFFu);
    EXPECT_EQ(mpManager->AddEffect(effect, Qorv::Vector3()), 0xFFFFFFFFu);
    EXPECT_EQ(mpManager->AddEffect(effect, Qorv::Vector3()), 1u);
}

TEST_F(EffectsManagerTest, AnInstanceThatCouldStartNothingIsRefusedAndLeavesNothingBehind)
{
    const int empty = Define("Empty", {{Qorv::kEffectNone, 1.0f}});
    EXPECT_EQ(mpManager->AddEffect(empty, Qorv::Vector3()), 0u);
    EXPECT_EQ(mpManager->AddEffect(0, Qorv::Vector3()), 0u);
    EXPECT_EQ(mpManager->AddEffect(-1, Qorv::Vector3()), 0u);
    // 700 is within the id range, but its slot holds no definition, unlike 0 and -1, which are
    // outside the range.
    EXPECT_EQ(mpManager->AddEffect(700, Qorv::Vector3()), 0u);
    EXPECT_EQ(mpManager->GetActiveCount(), 0u);
    // Every per-id call ignores an unknown id.
    EXPECT_EQ(mpManager->EnableEffect(42), 0);
    EXPECT_EQ(mpManager->DisableEmission(42), 0);
    EXPECT_EQ(mpManager->EnableEmission(42), 0);
    // These two calls return nothing, so the check is that they come back and that the visibility
    // query still answers false.
    mpManager->SetEffectPosRot(42, Qorv::Vector3(), Qorv::Quat());
    mpManager->SetEffectVisible(42, 0, true);
    EXPECT_FALSE(mpManager->IsEffectVisible(42, 0));
}

TEST_F(EffectsManagerTest, AnInstanceEndsWhenItsEmitterHasRunOutAndItsLastParticleDied)
{
    const int effect = Define("Burst", {{Qorv::kEffectParticleSystem, 2.0f, 1.0f}});
    const uint32_t idle = mpManager->AddEffect(effect, Qorv::Vector3());
    const uint32_t id = Start(effect);
    // 23 steps bring the emitter to age 2.875, one step short of the end. The next step makes
    // exactly 3.0, since 1/8 has no rounding error in a float.
    Run(2.875f);
    EXPECT_TRUE(Live(id));
    Run(0.125f);
    EXPECT_FALSE(Live(id)) << "lifespan 1 and lifetime 2 end at emitter age 3";
    EXPECT_TRUE(Live(idle)) << "a private system ages only once it is enabled";
}

TEST_F(EffectsManagerTest, StoppedEmissionIdlesWhileAKillEndsTheInstanceOnlyAfterItsParticles)
{
    const int effect = Define("Torch", {{Qorv::kEffectParticleSystem, 1.0f}});
    const uint32_t stopped = Start(effect);
    const uint32_t killed = Start(effect);
    Run(0.5f);
    EXPECT_EQ(mpManager->DisableEmission(stopped), 1);
    // The emitter is endless, so only the kill can end this instance. Particles emitted up to age
    // 0.5 live for 1 s, so the last ones reach their lifetime at age 1.5, after the two runs
    // below.
    mpManager->mEffectMap.GetEffectInstance(killed)->KillEffects();
    Run(0.5f);
    EXPECT_TRUE(Live(killed)) << "its particles are still alive";
    Run(0.5f);
    EXPECT_TRUE(Live(killed)) << "the last particle reached its lifetime; it retires at the next update";
    // Two updates are needed: the first retires the last particle, the second finds none left and
    // ends the instance.
    Run(0.25f);
    EXPECT_FALSE(Live(killed)) << "finished at the first update without particles";
    Run(10.0f);
    EXPECT_TRUE(Live(stopped)) << "a stopped emitter waits, idle";
    EXPECT_EQ(mpManager->EnableEmission(stopped), 1);
    EXPECT_TRUE(mpManager->mEffectMap.GetEffectInstance(stopped)->GetParticleSystem(0).mpSystem->IsEmitting());
}

TEST_F(EffectsManagerTest, KillingOneInstanceOfASharedSystemLeavesTheSystemToTheOthers)
{
    // Both instances use the same shared archetype and so join one system, which is why the live
    // count is 1 and not 2.
    const int effect = Define("Rain", {{Qorv::kEffectParticleSystem, 1.0f, -1.0f, true, 5}});
    const uint32_t a = Start(effect);
    const uint32_t b = Start(effect);
    Qorv::ParticleManager* particles = Qorv::ParticleManager::GetInstance();
    EXPECT_EQ(particles->GetLiveCount(), 1u);
    Qorv::EffectInstance* first = mpManager->mEffectMap.GetEffectInstance(a);
    first->KillEffects();
    EXPECT_EQ(first->GetParticleSystemCount(), 0u) << "the shared system leaves the instance at once";
    // The kill took the only component away, so nothing is left in this instance to report an end,
    // and the update does not remove it.
    mpManager->UpdateEffects(0.1f);
    EXPECT_TRUE(Live(a)) << "an empty instance goes only when a component reports its end";
    EXPECT_EQ(particles->GetLiveCount(), 1u);
    EXPECT_EQ(mpManager->RemoveEffect(b), 1);
    EXPECT_EQ(particles->GetLiveCount(), 0u) << "the system goes with its last instance";
}

TEST_F(EffectsManagerTest, SpriteAndGeometryComponentsFollowTheInstanceAndEndWithTheirLifetime)
{
    const int effect = Define("Flash", {{Qorv::kEffectSprite, 0.5f}, {Qorv::kEffectGeometry, 1.0f}});
    const uint32_t id = Start(effect);
    ASSERT_NE(id, 0u);
    mpManager->SetEffectPosRot(id, Qorv::Vector3(4, 5, 6), Qorv::Quat());
    Qorv::EffectInstance* instance = mpManager->mEffectMap.GetEffectInstance(id);
    // The new position reaches the sprite, the geometry and the bounds during the update, so they
    // are read only after it.
    mpManager->UpdateEffects(0.125f);
    EXPECT_EQ(instance->GetSprite(0)->GetWorldPosition(), Qorv::Vector3(4, 5, 6));
    const Qorv::Matrix4& world = instance->GetGeometry(0)->GetWorldMatrix();
    // Row 3 of the world matrix holds the translation.
    EXPECT_EQ(Qorv::Vector3(world(3, 0), world(3, 1), world(3, 2)), Qorv::Vector3(4, 5, 6));
    EXPECT_FLOAT_EQ(instance->mBounds.mCenter.x, 4.0f);
    EXPECT_FLOAT_EQ(instance->mBounds.mfRadius, 10.0f);
    // With the 0.125 s above, the age becomes 0.625. At exactly 0.5 the sprite is still there; the
    // step after that ends it.
    Run(0.5f); // the sprite ends once its age passes 0.5 s
    EXPECT_EQ(instance->GetSpriteCount(), 0u);
    EXPECT_EQ(instance->GetGeometryCount(), 1u);
    EXPECT_TRUE(Live(id));
    // 0.625 + 0.375 = 1.0, which already ends the geometry effect. As the last component it takes
    // the instance along, so the pointer and matrix reference above are not used again.
    Run(0.375f); // the geometry effect ends when its age reaches 1 s
    EXPECT_FALSE(Live(id));
    EXPECT_EQ(Qorv::SpriteManager::GetInstance()->GetActiveCount(), 0u);
    EXPECT_EQ(Qorv::GeometryEffectManager::GetInstance()->GetActiveCount(), 0u);
}

TEST_F(EffectsManagerTest, KilledSpriteAndGeometryComponentsEndTheInstanceAtTheNextUpdate)
{
    const int effect = Define("Beacon", {{Qorv::kEffectSprite, -1.0f}, {Qorv::kEffectGeometry, -1.0f}});
    const uint32_t id = Start(effect);
    Run(10.0f);
    ASSERT_TRUE(Live(id)) << "endless components";
    EXPECT_EQ(mpManager->DisableEmission(id), 1);
    Qorv::EffectInstance* instance = mpManager->mEffectMap.GetEffectInstance(id);
    EXPECT_FALSE(instance->GetGeometry(0)->IsEnabled()) << "geometry follows the emission";
    EXPECT_EQ(mpManager->EnableEmission(id), 1);
    // The kill only marks the components; removal waits for the next update. Unlike a particle
    // system, they have no particles to wait for, so one update is enough.
    instance->KillEffects();
    EXPECT_TRUE(Live(id));
    mpManager->UpdateEffects(0.1f);
    EXPECT_FALSE(Live(id));
}

TEST_F(EffectsManagerTest, VisibilityIsKeptPerViewAndReachesTheComponentsWhenTheViewIsDrawn)
{
    const int effect = Define("Glow", {{Qorv::kEffectParticleSystem, 1.0f}, {Qorv::kEffectSprite, -1.0f}});
    const uint32_t id = Start(effect);
    mpManager->SetEffectVisible(id, 0, true);
    EXPECT_TRUE(mpManager->IsEffectVisible(id, 0));
    EXPECT_FALSE(mpManager->IsEffectVisible(id, 1));
    Qorv::EffectInstance* instance = mpManager->mEffectMap.GetEffectInstance(id);
    Qorv::ParticleManager* particles = Qorv::ParticleManager::GetInstance();
    // A component has a single visible flag, and drawing a view copies that view's setting into
    // it. Drawing view 1 afterwards therefore hides what view 0 had shown.
    mpManager->RenderEffects(nullptr, 0);
    EXPECT_TRUE(particles->IsInstVisible(instance->GetParticleSystem(0)));
    EXPECT_TRUE(instance->GetSprite(0)->IsVisible());
    mpManager->RenderEffects(nullptr, 1);
    EXPECT_FALSE(particles->IsInstVisible(instance->GetParticleSystem(0)));
    EXPECT_FALSE(instance->GetSprite(0)->IsVisible());

    mpManager->SetEffectAlpha(id, 51);
    // Alpha is given as a byte and kept as a fraction: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(particles->GetInstAlpha(instance->GetParticleSystem(0)), 0.2f);
    // A record that comes back from the pool is seen by no view.
    EXPECT_EQ(mpManager->RemoveEffect(id), 1);
    const uint32_t next = Start(effect);
    EXPECT_FALSE(mpManager->IsEffectVisible(next, 0));
}

} // namespace
