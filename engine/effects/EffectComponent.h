#pragma once
// One component of an effect definition: the common parameters and those of
// its kind. Definitions share components by reference count; the last unref
// deletes it.
#include <cstdint>

#include "engine/core/memory/Memory.h"
#include "engine/effects/GeometryEffect.h"
#include "engine/effects/ParticleParams.h"
#include "engine/effects/SfxParams.h"
#include "engine/effects/SpriteParams.h"

namespace Qorv {

enum EffectType : int32_t
{
    kEffectParticleSystem = 0,
    kEffectSprite = 1,
    kEffectNone = 2, // makes nothing when an instance is added
    kEffectGeometry = 3,
};

class EffectComponent
{
public:
    QORV_TOKEN_NEW(&Memory::NewToken)

    EffectComponent();
    EffectComponent(const EffectComponent&) = delete;
    EffectComponent& operator=(const EffectComponent&) = delete;

    void ref() { ++miRefCount; }
    void unref(); // deletes the component when the count falls to 0

    // Stores the type and clears the common parameters, then those of the type.
    void SetEffectType(EffectType type);
    void SetVisualScale(float low, float high);

    EffectType GetEffectType() const { return meType; }
    int GetRefCount() const { return miRefCount; }

    SfxParams mCommon;
    ParticleParams mParticle;   // type 0
    SpriteParams mSprite;       // type 1
    GeomEffectParams mGeometry; // type 3
    int32_t miArchetypeId = -1; // the archetype that filled it; shared systems are found by it

private:
    ~EffectComponent() = default;

    EffectType meType = kEffectParticleSystem;
    int32_t miRefCount = 0;
};

} // namespace Qorv
