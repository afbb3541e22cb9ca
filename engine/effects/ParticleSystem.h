#pragma once
// One emitter and the life of its particles. This build keeps the timing of a
// system (emission, the particles' lifetime, kill, finish) but spawns and
// draws no particles: a system is alive while it emits or while particles it
// emitted could still live, and finishes when its emitter has run out (or was
// killed) and the last particle's lifetime is over. A system that merely stops
// emitting stays alive and idle until emission resumes.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"

namespace Qorv {

// Where and how one appearance of a system is drawn: an unshared system's own,
// or a shared system's instance record.
struct SParticlePlacement
{
    Vector3 mPosition;
    float mfAlpha = 1.0f;
    bool mbEnabled = false;
    bool mbVisible = false;
    bool mbWasRendered = false;
};

class ParticleSystem
{
public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Starts a new life: emitting, age 0, its own record disabled.
    void Start(float rate, float lifetime, float lifespan, int archetypeId, bool shared);

    // Advances the emitter; false once the system has finished. Ages only
    // while one of its instances is enabled.
    bool Update(float dt, bool anyInstanceEnabled);
    void Kill(); // emission stops for good; live particles run out
    void MarkDead() { mbDead = true; }

    void SetEmitting(bool on) { mbEmitting = on && !mbKilled; }
    bool IsEmitting() const { return mbEmitting; }
    bool IsKilled() const { return mbKilled; }
    bool IsDead() const { return mbDead; }
    bool IsShared() const { return mbShared; }
    bool HasLiveParticles() const;
    int GetArchetypeId() const { return miArchetypeId; }
    float GetEmitterAge() const { return mfAge; }
    float GetEmissionRate() const { return mfRate; }
    float GetLifespan() const { return mfLifespan; }

    void SetOrientation(const Quat& rotation) { mOrientation = rotation; }
    const Quat& GetOrientation() const { return mOrientation; }
    void SetEmitterVelocity(const Vector3& velocity) { mVelocity = velocity; }

    SParticlePlacement mOwn; // the system's own record (unshared systems)

private:
    Quat mOrientation;
    Vector3 mVelocity;
    float mfRate = 0.0f;
    float mfLifetime = 0.0f;
    float mfLifespan = -1.0f; // negative: endless
    float mfAge = 0.0f;
    float mfLastEmission = -1.0f; // emitter age of the newest particle; negative: none yet
    int32_t miArchetypeId = -1;
    bool mbEmitting = false;
    bool mbKilled = false;
    bool mbDead = false;
    bool mbShared = false;
};

} // namespace Qorv
