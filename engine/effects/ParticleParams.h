#pragma once
// The parameters of a particle-system component: its emitter and the kind of
// particle it makes. Angles in radians, times in seconds.
#include <cstdint>

#include "engine/core/Vector3.h"

namespace Qorv {

struct ParticleParams
{
    enum EParticleType
    {
        kParticleSprite = 0,
        kParticleStreak = 1,
        kParticleAlternative = 2, // set when an alternative particle is named
    };

    void Clear();

    Vector3 mEmitterDirection;
    Vector3 mForceDirection;
    Vector3 mOffset;
    float mfEmissionRate;        // particles per second
    float mfEmissionRateRange;
    float mfEmitterLifespan;     // -1: endless
    float mfEmitterLifespanRange;
    float mfForceMagnitude;
    float mfParticleSpread;
    uint32_t muAlternativeParticle; // non-zero: the particle type becomes 2 when an instance is added
    int32_t miParticleType;
    uint8_t muEmitterType;
    uint8_t muEmitterShape;
    uint8_t mbDirectionWorldRelative;
    uint8_t muFlags;
};

} // namespace Qorv
