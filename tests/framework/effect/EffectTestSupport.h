#pragma once
// An effect archetype for the tests: one component of the given kind whose
// particles live `lifetime` seconds and whose emitter runs `lifespan`
// seconds (-1 for ever). Its definition is named after it.
#include "engine/effects/EffectComponent.h"
#include "framework/effect/CEffectArchetype.h"

namespace QorvTest {

class TestEffectArchetype : public CEffectArchetype
{
public:
    TestEffectArchetype(const char* name, float lifetime, float lifespan = -1.0f,
                        Qorv::EffectType type = Qorv::kEffectParticleSystem);
    // Makes the effects service and the fire-and-forget list first.
    static TestEffectArchetype* Make(const char* name, float lifetime, float lifespan = -1.0f);
    uint32_t Link() { return _onLink(); }
};

} // namespace QorvTest
