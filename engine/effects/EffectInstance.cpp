#include "engine/effects/EffectInstance.h"

#include "engine/core/AxisAlignedBox.h"
#include "engine/core/VectorMath.h"

namespace Qorv {

namespace {

constexpr float kSpriteRadius = 10.0f;

// The smallest sphere around both.
Sphere Merge(const Sphere& a, const Sphere& b)
{
    const Vector3 offset = b.mCenter - a.mCenter;
    const float distance = VectorLength(offset);
    if (distance + b.mfRadius <= a.mfRadius)
        return a;
    if (distance + a.mfRadius <= b.mfRadius)
        return b;
    Sphere merged;
    merged.mfRadius = 0.5f * (distance + a.mfRadius + b.mfRadius);
    merged.mCenter = a.mCenter + offset * ((merged.mfRadius - a.mfRadius) / distance);
    return merged;
}

// Moves the last entry into place i; the caller looks at i again.
template <class T>
void RemoveAt(T* entries, uint32_t& count, uint32_t i)
{
    entries[i] = entries[count - 1];
    --count;
}

// Drops the components that have left the timed-effect pool.
void DropEnded(TimedEffect** effects, uint32_t& count)
{
    for (uint32_t i = 0; i < count;) {
        if (TimedEffect::DoesExist(effects[i]))
            ++i;
        else
            RemoveAt(effects, count, i);
    }
}

} // namespace

bool EffectInstance::AddParticleSystem(const ParticleSysInst& inst)
{
    if (muParticleCount >= kMaxParticleSystems)
        return false;
    maParticles[muParticleCount++] = inst;
    return true;
}

bool EffectInstance::AddSprite(TimedEffect* sprite)
{
    if (muSpriteCount >= kMaxSprites)
        return false;
    mapSprites[muSpriteCount++] = sprite;
    return true;
}

bool EffectInstance::AddGeometry(TimedEffect* geometry)
{
    if (muGeometryCount >= kMaxGeometry)
        return false;
    mapGeometry[muGeometryCount++] = geometry;
    return true;
}

void EffectInstance::RemoveEffects()
{
    ParticleManager* particles = ParticleManager::GetInstance();
    for (uint32_t i = 0; i < muParticleCount && particles; ++i)
        particles->RemoveSystem(maParticles[i]);
    ForEachTimedEffect([](TimedEffect& effect) { TimedEffect::Remove(&effect); });
    muParticleCount = muSpriteCount = muGeometryCount = 0;
}

void EffectInstance::KillEffects()
{
    ParticleManager* particles = ParticleManager::GetInstance();
    for (uint32_t i = 0; i < muParticleCount;) {
        ParticleSysInst& entry = maParticles[i];
        if (entry.mpSystem && entry.mpSystem->IsShared()) {
            if (particles)
                particles->RemoveSystem(entry);
            RemoveAt(maParticles, muParticleCount, i);
            continue;
        }
        if (entry.mpSystem)
            entry.mpSystem->Kill();
        ++i;
    }
    ForEachTimedEffect([](TimedEffect& effect) { effect.Kill(); });
}

bool EffectInstance::DropFinished(bool particles, bool timed)
{
    ParticleManager* manager = ParticleManager::GetInstance();
    for (uint32_t i = 0; particles && i < muParticleCount;) {
        if (maParticles[i].mpSystem && !maParticles[i].mpSystem->IsDead()) {
            ++i;
            continue;
        }
        if (manager)
            manager->RemoveSystem(maParticles[i]);
        RemoveAt(maParticles, muParticleCount, i);
    }
    if (timed) {
        DropEnded(mapSprites, muSpriteCount);
        DropEnded(mapGeometry, muGeometryCount);
    }
    return IsEmpty();
}

void EffectInstance::UpdateBounds()
{
    bool have = false;
    Sphere sphere;
    ParticleManager* manager = ParticleManager::GetInstance();
    if (muParticleCount > 0 && manager) {
        AxisAlignedBox box;
        for (uint32_t i = 0; i < muParticleCount; ++i)
            manager->GetBoundingBox(maParticles[i], box);
        sphere.mCenter = (box.mMin + box.mMax) * 0.5f;
        sphere.mfRadius = VectorLength(box.mMax - sphere.mCenter);
        have = true;
    }
    TimedEffect* const* lists[2] = {mapSprites, mapGeometry};
    const uint32_t counts[2] = {muSpriteCount, muGeometryCount};
    for (int list = 0; list < 2; ++list)
        for (uint32_t i = 0; i < counts[list]; ++i) {
            Sphere one;
            one.mCenter = lists[list][i]->GetPosition();
            one.mfRadius = kSpriteRadius;
            sphere = have ? Merge(sphere, one) : one;
            have = true;
        }
    if (have)
        mBounds = sphere;
}

} // namespace Qorv
