/*
 * Resets a component's parameters to a plain, endless sprite emitter that makes one particle per
 * second.
 */
#include "engine/effects/ParticleParams.h"

namespace Qorv {

// The fields have no initialisers, so this must run before any are read. A texture pointer is
// simply dropped, not released.
void ParticleParams::Clear()
{
    mEmitterDirection = Vector3(0.0f, 1.0f, 0.0f);
    mForceDirection = Vector3(0.0f, -1.0f, 0.0f);
    mOffset = mMaxDistances = mMinDistances = Vector3();
    for (float& value : mafSpeedDampening)
        value = 0.0f;
    mEmitterInitialRotation = mEmitterRotationRange = Vector3();
    mEmitterRotationRate = mEmitterRotationRateRange = Vector3();
    mParticleVelocityScale = Vector3(1.0f, 1.0f, 1.0f);
    mfEmissionRate = 1.0f;
    mfEmissionRateRange = 0.0f;
    mfEmitterLifespan = -1.0f;
    mfEmitterLifespanRange = 0.0f;
    // The magnitude scales the force direction, so the downward default has no effect until this
    // is raised.
    mfForceMagnitude = 0.0f;
    mfSeed = -1.0f;
    mfStreakLineWidth = 1.0f;
    mfStreakTailFade = 0.0f;
    mfParticleSpread = 1.0f;
    mpTexture = nullptr;
    muAlternativeParticle = 0;
    mfFlickerRate = -1.0f;
    miParticleType = kParticleSprite;
    mbDirectionWorldRelative = 0;
    muEmitterType = 0;
    muEmitterShape = 0;
    muStreakType = 0;
    muFacingMode = 0;
    muRotationMode = 0;
    miBlendOperation = 0;
    muFlags = kFlagStreakStretch | kFlagDepthTest;
}

} // namespace Qorv
