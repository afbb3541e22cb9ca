#include "engine/effects/ParticleSystem.h"

namespace Qorv {

void ParticleSystem::Start(float rate, float lifetime, float lifespan, int archetypeId, bool shared)
{
    mfRate = rate < 0.0f ? 0.0f : rate;
    mfLifetime = lifetime;
    mfLifespan = (lifespan < 0.0f && lifespan != -1.0f) ? 0.0f : lifespan;
    mfAge = 0.0f;
    mfLastEmission = -1.0f;
    miArchetypeId = archetypeId;
    mbEmitting = true;
    mbKilled = false;
    mbDead = false;
    mbShared = shared;
    mOwn = SParticlePlacement();
    mOrientation = Quat();
    mVelocity = Vector3();
}

bool ParticleSystem::HasLiveParticles() const
{
    return mfLastEmission >= 0.0f && mfAge - mfLastEmission < mfLifetime;
}

bool ParticleSystem::Update(float dt, bool anyInstanceEnabled)
{
    if (mbDead)
        return false;
    if (!anyInstanceEnabled)
        return true;
    mfAge += dt;
    if (mfLifespan >= 0.0f && mfAge >= mfLifespan + mfLifetime)
        return false;
    const bool emitterRuns = mfLifespan < 0.0f || mfAge < mfLifespan;
    if (mbEmitting && emitterRuns && mfRate > 0.0f)
        mfLastEmission = mfAge;
    if (mbKilled && !HasLiveParticles())
        return false;
    return true;
}

void ParticleSystem::Kill()
{
    mbEmitting = false;
    mbKilled = true;
}

} // namespace Qorv
