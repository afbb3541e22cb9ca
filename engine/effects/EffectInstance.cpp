/*
 * Handles removal, natural ending and bounds of a live effect across its three component arrays.
 * The managers hold the components and the instance only refers to them, so an entry can go stale
 * when its component ends. KillEffects drops shared particle systems and asks the rest to end;
 * DropFinished later takes out the ended entries and tells whether the instance is empty.
 */
#include "engine/effects/EffectInstance.h"

#include "engine/core/math/AxisAlignedBox.h"
#include "engine/core/math/VectorMath.h"

namespace Qorv {

namespace {

constexpr float kSpriteRadius = 10.0f;

// Drops the components their manager no longer holds.
template <class T, class Manager>
void DropEnded(FixedArrayBase<T*>& effects, const Manager* manager)
{
    // Without a manager each entry counts as ended, so the array is emptied.
    for (int32_t i = 0; i < effects.GetCount();)
    {
        if (manager && manager->DoesExist(effects[i]))
            ++i;
        else
            effects.RemoveAt(i); // the last entry moved into place i
    }
}

} // namespace

void EffectInstance::RemoveEffects()
{
    ParticleManager* particles = ParticleManager::GetInstance();
    for (int32_t i = 0; i < mParticles.GetCount() && particles; ++i)
        particles->RemoveSystem(mParticles[i]);
    if (SpriteManager* sprites = SpriteManager::GetInstance())
        for (int32_t i = 0; i < mSprites.GetCount(); ++i)
            sprites->RemoveSprite(mSprites[i]);
    if (GeometryEffectManager* geometry = GeometryEffectManager::GetInstance())
        for (int32_t i = 0; i < mGeometry.GetCount(); ++i)
            geometry->RemoveGeometryEffect(mGeometry[i]);
    mParticles.Clear();
    mSprites.Clear();
    mGeometry.Clear();
}

void EffectInstance::KillEffects()
{
    ParticleManager* particles = ParticleManager::GetInstance();
    for (int32_t i = 0; i < mParticles.GetCount();)
    {
        ParticleSysInst& entry = mParticles[i];
        // Other effects may be using a shared system, so it is not killed; only this instance's
        // entry is given up.
        if (entry.mpSystem && entry.mpSystem->IsShared())
        {
            if (particles)
                particles->RemoveSystem(entry);
            mParticles.RemoveAt(i);
            continue;
        }
        if (entry.mpSystem)
            entry.mpSystem->Kill();
        ++i;
    }
    // A pointer the manager no longer holds may already be a new component in the same slot.
    ForEachSprite([](SpriteEffect& sprite) { sprite.Kill(); });
    ForEachGeometry([](GeometryEffect& effect) { effect.Kill(); });
}

bool EffectInstance::DropFinished(bool particles, bool sprites, bool geometry)
{
    ParticleManager* manager = ParticleManager::GetInstance();
    for (int32_t i = 0; particles && i < mParticles.GetCount();)
    {
        // Unlike an ended sprite, a dead particle system is still passed to its manager for
        // removal here. An entry with a null system counts as finished.
        if (mParticles[i].mpSystem && !mParticles[i].mpSystem->IsDead())
        {
            ++i;
            continue;
        }
        if (manager)
            manager->RemoveSystem(mParticles[i]);
        mParticles.RemoveAt(i);
    }
    if (sprites)
        DropEnded(mSprites, SpriteManager::GetInstance());
    if (geometry)
        DropEnded(mGeometry, GeometryEffectManager::GetInstance());
    return IsEmpty();
}

void EffectInstance::UpdateBounds()
{
    bool have = false;
    Sphere sphere;
    ParticleManager* manager = ParticleManager::GetInstance();
    // All systems go through one box. The sphere takes its centre and half its diagonal: (0, 0, 0)
    // to (6, 8, 0) gives centre (3, 4, 0) and radius 5.
    if (mParticles.GetCount() > 0 && manager)
    {
        AxisAlignedBox box;
        for (int32_t i = 0; i < mParticles.GetCount(); ++i)
            manager->GetBoundingBox(mParticles[i], box);
        sphere.mCenter = (box.mMin + box.mMax) * 0.5f;
        sphere.mfRadius = VectorLength(box.mMax - sphere.mCenter);
        have = true;
    }
    // The first sphere is copied, not merged, since the default one stands for no component and
    // must not affect the bounds.
    auto merge = [&sphere, &have](const Sphere& one) {
        if (have)
            Sphere::Merge(sphere, sphere, one);
        else
            sphere = one;
        have = true;
    };
    for (int32_t i = 0; i < mSprites.GetCount(); ++i)
    {
        // Sprites are read here without asking their manager, so ended ones must be dropped before
        // this runs.
        Sphere one;
        one.mCenter = mSprites[i]->GetWorldPosition();
        one.mfRadius = kSpriteRadius;
        merge(one);
    }
    for (int32_t i = 0; i < mGeometry.GetCount(); ++i)
    {
        Sphere one;
        if (mGeometry[i]->GetBoundingSphere(one))
            merge(one);
    }
    if (have)
        mBounds = sphere;
}

} // namespace Qorv
