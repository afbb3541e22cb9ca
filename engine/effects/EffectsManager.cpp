#include "engine/effects/EffectsManager.h"

#include <new>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/effects/EffectInstance.h"
#include "engine/effects/ParticleManager.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/effects/SpriteManager.h"
#include "engine/effects/TimedEffect.h"

namespace Qorv {

EffectsManager* EffectsManager::spInstance = nullptr;

namespace {

Memory::Token sManagerToken(Memory::kPermanent, "Effects Manager", Memory::kCategoryNone, 0);

} // namespace

EffectsManager* EffectsManager::CreateInstance(unsigned int views)
{
    if (!spInstance)
        spInstance = new (&sManagerToken) EffectsManager(views);
    return spInstance;
}

void EffectsManager::DestroyInstance()
{
    delete spInstance;
    spInstance = nullptr;
}

EffectsManager::EffectsManager(unsigned int views) : muViews(views < kMaxViews ? views : kMaxViews)
{
    ParticleManager::CreateInstance();
    SpriteManager::CreateInstance();
    mpInstances = static_cast<EffectInstance*>(Memory::Malloc(sizeof(EffectInstance) * kMaxInstances, nullptr, 16));
    if (!mpInstances)
        return;
    for (uint32_t i = 0; i < kMaxInstances; ++i)
    {
        new (&mpInstances[i]) EffectInstance();
        mpInstances[i].muPoolIndex = i;
        mauFreeStack[i] = i; // the last record is taken first
    }
    muFreeCount = kMaxInstances;
}

EffectsManager::~EffectsManager()
{
    ParticleManager::DestroyInstance();
    SpriteManager::DestroyInstance();
    SfxVertexBuffer::Shutdown();
    TimedEffect::RemoveAll();
    mContainer.release(-1);
    while (mActive.PopFront())
    {}
    Memory::Free(mpInstances);
}

void EffectsManager::FreeEffectDef(EffectDefinition* definition)
{
    if (definition && definition->GetSlot() >= 0)
        mContainer.release(definition->GetSlot());
}

EffectInstance* EffectsManager::_findLive(uint32_t id) const
{
    EffectInstance* instance = mEffectMap.GetEffectInstance(id);
    return instance && mActive.IsInList(&instance->mNode) ? instance : nullptr;
}

uint32_t EffectsManager::AddEffect(int effectId, const Vector3& position)
{
    const EffectDefinition* definition = mContainer.getEffectInfo(effectId);
    if (!definition || muFreeCount == 0)
        return 0;
    EffectInstance& instance = mpInstances[mauFreeStack[muFreeCount - 1]];
    const uint32_t id = mEffectMap.Add(&instance);
    if (id == 0)
        return 0;
    --muFreeCount;
    instance.muId = id;
    instance.miDefinitionId = effectId;
    instance.mOrientation = Quat();
    instance.mPosition = position;
    instance.mVelocity = Vector3();
    mActive.PushBack(&instance.mNode);
    _addComponents(instance, *definition);
    if (instance.IsEmpty())
    {
        RemoveEffect(id);
        return 0;
    }
    return id;
}

void EffectsManager::_addComponents(EffectInstance& instance, const EffectDefinition& definition)
{
    ParticleManager* particles = ParticleManager::GetInstance();
    for (unsigned int i = 0; i < definition.GetComponentCount(); ++i)
    {
        EffectComponent* component = definition.GetComponent(i);
        if (!component)
            continue;
        switch (component->GetEffectType())
        {
            case kEffectParticleSystem:
            {
                if (!particles)
                    break;
                if (component->mParticle.muAlternativeParticle != 0)
                    component->mParticle.miParticleType = ParticleParams::kParticleAlternative;
                const bool shared = component->mCommon.mbSharedSystem != 0;
                ParticleSysInst entry;
                entry.mpSystem = shared ? particles->FindSysByArchID(component->miArchetypeId) : nullptr;
                const bool built = entry.mpSystem == nullptr;
                if (built)
                    entry.mpSystem =
                        particles->AddSystem(component->mCommon, component->mParticle, component->miArchetypeId);
                if (entry.mpSystem && shared)
                {
                    entry.miHandle = particles->AddSystemInstance(entry.mpSystem, instance.mPosition);
                    if (entry.miHandle < 0)
                    {
                        // Without a record of its own the instance must not own a system others may share.
                        if (built)
                            particles->RemoveSystem(entry);
                        break;
                    }
                }
                if (entry.mpSystem && !instance.AddParticleSystem(entry))
                    particles->RemoveSystem(entry);
                break;
            }
            case kEffectSprite:
            case kEffectGeometry:
            {
                TimedEffect* effect = TimedEffect::Add(component->mCommon);
                if (!effect)
                    break;
                const bool added = component->GetEffectType() == kEffectSprite ? instance.AddSprite(effect)
                                                                               : instance.AddGeometry(effect);
                if (!added)
                    TimedEffect::Remove(effect);
                break;
            }
            default:
                break;
        }
    }
}

int EffectsManager::RemoveEffect(uint32_t id)
{
    EffectInstance* instance = _findLive(id);
    if (!instance)
        return 0;
    instance->RemoveEffects();
    _retire(*instance);
    return 1;
}

void EffectsManager::_retire(EffectInstance& instance)
{
    mActive.Remove(&instance.mNode);
    mEffectMap.Remove(instance.muId);
    for (unsigned int view = 0; view < kMaxViews; ++view)
        _setVisibleBit(instance.muPoolIndex, view, false);
    mauFreeStack[muFreeCount++] = instance.muPoolIndex;
}

int EffectsManager::EnableEffect(uint32_t id)
{
    EffectInstance* instance = mEffectMap.GetEffectInstance(id);
    if (!instance)
        return 0;
    ParticleManager* particles = ParticleManager::GetInstance();
    for (unsigned int i = 0; i < instance->GetParticleSystemCount() && particles; ++i)
        particles->EnableInst(instance->GetParticleSystem(i));
    instance->ForEachTimedEffect([](TimedEffect& effect) { effect.Enable(); });
    return 1;
}

int EffectsManager::DisableEmission(uint32_t id)
{
    return _setEmission(id, false);
}

int EffectsManager::EnableEmission(uint32_t id)
{
    return _setEmission(id, true);
}

// Sprites have no emission: only particle systems and geometry follow it.
int EffectsManager::_setEmission(uint32_t id, bool on)
{
    EffectInstance* instance = _findLive(id);
    if (!instance)
        return 0;
    for (unsigned int i = 0; i < instance->GetParticleSystemCount(); ++i)
        if (ParticleSystem* system = instance->GetParticleSystem(i).mpSystem)
            system->SetEmitting(on);
    for (unsigned int i = 0; i < instance->GetGeometryCount(); ++i)
        if (TimedEffect::DoesExist(instance->GetGeometry(i)))
            instance->GetGeometry(i)->SetEnabled(on);
    return 1;
}

void EffectsManager::SetEffectPosRot(uint32_t id, const Vector3& position, const Quat& rotation)
{
    EffectInstance* instance = mEffectMap.GetEffectInstance(id);
    if (!instance)
        return;
    instance->mPosition = position;
    instance->mOrientation = rotation;
    _applyTransform(*instance);
}

void EffectsManager::_applyTransform(EffectInstance& instance)
{
    ParticleManager* particles = ParticleManager::GetInstance();
    for (unsigned int i = 0; i < instance.GetParticleSystemCount() && particles; ++i)
    {
        const ParticleSysInst& entry = instance.GetParticleSystem(i);
        entry.mpSystem->SetEmitterVelocity(instance.mVelocity);
        entry.mpSystem->SetOrientation(instance.mOrientation);
        particles->ChangeInstPos(entry, instance.mPosition);
    }
    instance.ForEachTimedEffect([&instance](TimedEffect& effect) {
        const Vector3& p = instance.mPosition;
        effect.SetOffset(p.x, p.y, p.z);
        effect.SetOrientation(instance.mOrientation);
    });
}

void EffectsManager::SetEffectAlpha(uint32_t id, unsigned char alpha)
{
    EffectInstance* instance = mEffectMap.GetEffectInstance(id);
    ParticleManager* particles = ParticleManager::GetInstance();
    for (unsigned int i = 0; instance && particles && i < instance->GetParticleSystemCount(); ++i)
        particles->SetInstAlpha(instance->GetParticleSystem(i), alpha);
}

void EffectsManager::SetEffectVisible(uint32_t id, unsigned int view, bool visible)
{
    EffectInstance* instance = mEffectMap.GetEffectInstance(id);
    if (instance && view < muViews)
        _setVisibleBit(instance->muPoolIndex, view, visible);
}

bool EffectsManager::IsEffectVisible(uint32_t id, unsigned int view) const
{
    const EffectInstance* instance = mEffectMap.GetEffectInstance(id);
    return instance && view < muViews && _visibleBit(instance->muPoolIndex, view);
}

void EffectsManager::SetEffectWasRendered(uint32_t id, bool rendered)
{
    EffectInstance* instance = mEffectMap.GetEffectInstance(id);
    ParticleManager* particles = ParticleManager::GetInstance();
    for (unsigned int i = 0; instance && particles && i < instance->GetParticleSystemCount(); ++i)
        particles->SetInstWasRendered(instance->GetParticleSystem(i), rendered);
}

void EffectsManager::_setVisibleBit(uint32_t index, unsigned int view, bool visible)
{
    uint32_t& word = mauVisible[view][index / 32];
    const uint32_t bit = 1u << (index % 32);
    word = visible ? (word | bit) : (word & ~bit);
}

bool EffectsManager::_visibleBit(uint32_t index, unsigned int view) const
{
    return (mauVisible[view][index / 32] >> (index % 32)) & 1u;
}

void EffectsManager::UpdateEffects(float dt)
{
    if (SfxVertexBuffer* buffer = SfxVertexBuffer::GetInstance())
        buffer->FrameSync();
    ParticleManager* particles = ParticleManager::GetInstance();
    const bool particlesEnded = particles && particles->Update(dt);
    const bool timedEnded = TimedEffect::Update(dt);
    // No instance holds sprites of the manager yet: the kinds come later.
    if (SpriteManager* sprites = SpriteManager::GetInstance())
        sprites->Update(dt);
    if (particlesEnded || timedEnded)
    {
        for (ListNode* node = mActive.GetHead(); node;)
        {
            ListNode* next = node->GetNext();
            EffectInstance& instance = *static_cast<EffectInstance*>(node->GetData());
            if (instance.DropFinished(particlesEnded, timedEnded))
                _retire(instance);
            node = next;
        }
    }
    for (ListNode* node = mActive.GetHead(); node; node = node->GetNext())
        static_cast<EffectInstance*>(node->GetData())->UpdateBounds();
}

void EffectsManager::RenderEffects(Camera* camera, unsigned int view)
{
    if (view >= muViews)
        return;
    ParticleManager* particles = ParticleManager::GetInstance();
    for (ListNode* node = mActive.GetHead(); node; node = node->GetNext())
    {
        EffectInstance& instance = *static_cast<EffectInstance*>(node->GetData());
        const bool visible = _visibleBit(instance.muPoolIndex, view);
        for (unsigned int i = 0; particles && i < instance.GetParticleSystemCount(); ++i)
            particles->SetInstVisible(instance.GetParticleSystem(i), visible);
        instance.ForEachTimedEffect([visible](TimedEffect& effect) { effect.SetVisible(visible); });
    }
    if (particles)
        particles->Render(camera, nullptr);
    if (SpriteManager* sprites = SpriteManager::GetInstance())
        sprites->Render(camera, nullptr);
}

} // namespace Qorv
