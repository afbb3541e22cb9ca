#include "engine/effects/ParticleParams.h"

namespace Qorv {

void ParticleParams::Clear()
{
    mEmitterDirection = Vector3(0.0f, 1.0f, 0.0f);
    mForceDirection = Vector3(0.0f, -1.0f, 0.0f);
    mOffset = Vector3();
    mfEmissionRate = 1.0f;
    mfEmissionRateRange = 0.0f;
    mfEmitterLifespan = -1.0f;
    mfEmitterLifespanRange = 0.0f;
    mfForceMagnitude = 0.0f;
    mfParticleSpread = 1.0f;
    muAlternativeParticle = 0;
    miParticleType = kParticleSprite;
    muEmitterType = 0;
    muEmitterShape = 0;
    mbDirectionWorldRelative = 0;
    muFlags = 0;
}

} // namespace Qorv
