/*
 * Builds a one-component effect archetype in code: the constructor names it, fills the component
 * and registers the definition, and Make sets up the global effect lists before constructing one.
 */
#include "tests/framework/effect/EffectTestSupport.h"

#include "engine/effects/EffectDefinition.h"
#include "framework/effect/CEffect.h"

namespace QorvTest {

TestEffectArchetype::TestEffectArchetype(const char* name, float lifetime, float lifespan, Qorv::EffectType type)
{
    SetName(name);
    // With no definition, or no room for one component, the archetype keeps only its name.
    if (!mpEffectDefinition || !mpEffectDefinition->SetComponentCount(1))
        return;
    auto* component = new Qorv::EffectComponent();
    component->SetEffectType(type);
    component->mCommon.mfLifetime = lifetime;
    component->mParticle.mfEmitterLifespan = lifespan;
    component->mParticle.mfEmissionRate = 10.0f;
    mpEffectDefinition->SetComponent(0, component);
    RegisterDefinitionName();
    component->miArchetypeId = GetEffectId();
}

TestEffectArchetype* TestEffectArchetype::Make(const char* name, float lifetime, float lifespan)
{
    CEffect::InitGlobalLists();
    return new TestEffectArchetype(name, lifetime, lifespan);
}

} // namespace QorvTest
