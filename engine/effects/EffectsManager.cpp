/*
 * Creates, moves, updates and draws the live effects built from effect definitions. AddEffect
 * takes a record from a fixed pool, gets an id for it from the map, links it into the active list
 * and asks the particle, sprite and geometry managers for its components. Later calls reach the
 * record through its id and pass changes on to those components. UpdateEffects advances the three
 * managers first and then retires instances whose components have ended, so it has to come before
 * the frame's RenderEffects. Visibility is held here as one bit per record and view, and is handed
 * to the components when a view is drawn.
 */
#include "engine/effects/EffectsManager.h"

#include <new>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/effects/EffectInstance.h"
#include "engine/effects/GeometryEffect.h"
#include "engine/effects/ParticleManager.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/effects/SpriteManager.h"
#include "engine/effects/SpriteParams.h"
#include "engine/gfx/device/FrameSync.h"
#include "engine/gfx/view/Camera.h"
#include "engine/gfx/view/Frustum.h"

namespace Qorv {

EffectsManager* EffectsManager::spInstance = nullptr;

namespace {

Memory::Token sManagerToken(Memory::kPermanent, "Effects Manager", Memory::kCategoryNone, 0);

} // namespace

EffectsManager* EffectsManager::CreateInstance(unsigned int views)
{
    // The view count counts only on the first call; while an instance exists, a different number
    // is ignored.
    if (!spInstance)
        spInstance = new (&sManagerToken) EffectsManager(views);
    return spInstance;
}

void EffectsManager::DestroyInstance()
{
    delete spInstance;
    // Cleared so that a later CreateInstance builds a new manager instead of returning the deleted
    // one.
    spInstance = nullptr;
}

// A larger view count is cut to kMaxViews, so 5 becomes 2, because mauVisible has rows for no more
// than that.
EffectsManager::EffectsManager(unsigned int views) : muViews(views < kMaxViews ? views : kMaxViews)
{
    ParticleManager::CreateInstance();
    SpriteManager::CreateInstance();
    GeometryEffectManager::CreateInstance();
    mpInstances = static_cast<EffectInstance*>(Memory::Malloc(sizeof(EffectInstance) * kMaxInstances, nullptr, 16));
    // Without the pool muFreeCount stays 0, which makes AddEffect return 0 before it touches a
    // record.
    if (!mpInstances)
        return;
    for (uint32_t i = 0; i < kMaxInstances; ++i)
    {
        new (&mpInstances[i]) EffectInstance();
        // Records are constructed once and then reused, so the index stays fixed for the manager's
        // life and also selects the record's visibility bit.
        mpInstances[i].muPoolIndex = i;
        mauFreeStack[i] = i; // the last record is taken first
    }
    muFreeCount = kMaxInstances;
}

EffectsManager::~EffectsManager()
{
    // The geometry manager destroys its remaining effects here, so the component pointers still
    // held by instances must not be followed from this point on.
    ParticleManager::DestroyInstance();
    SpriteManager::DestroyInstance();
    GeometryEffectManager::DestroyInstance();
    SfxVertexBuffer::Shutdown();
    mContainer.release(-1);
    // The list nodes lie inside the pool records, so the list is emptied while that memory is
    // still there.
    while (mActive.PopFront())
    {}
    Memory::Free(mpInstances);
}

void EffectsManager::FreeEffectDef(EffectDefinition* definition)
{
    // A negative slot must not reach release, since the destructor uses -1 there to release every
    // definition at once.
    if (definition && definition->GetSlot() >= 0)
        mContainer.release(definition->GetSlot());
}

// Finds an instance that is both mapped to the id and linked in the active list; null if either is
// not so. RemoveEffect relies on this to avoid retiring a record twice.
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
    // The top of the free stack is only read here. With all 150 records free this is entry 149;
    // the count drops after the map has given an id, so a failure leaves the stack as it was.
    EffectInstance& instance = mpInstances[mauFreeStack[muFreeCount - 1]];
    const uint32_t id = mEffectMap.Add(&instance);
    if (id == 0)
        return 0;
    --muFreeCount;
    instance.muId = id;
    instance.miDefinitionId = effectId;
    // A reused record still holds the placement of its last effect. The position has to be set
    // before _addComponents, which passes it to shared particle systems.
    instance.mOrientation = Quat();
    instance.mPosition = position;
    instance.mVelocity = Vector3();
    mActive.PushBack(&instance.mNode);
    _addComponents(instance, *definition);
    // RemoveEffect finds the record through the map and the active list, so both links must exist
    // before this point. It gives the record and the id back when no component could start.
    if (instance.IsEmpty())
    {
        RemoveEffect(id);
        return 0;
    }
    return id;
}

// Asks the matching manager for each component and hands the result to the instance. A component
// that fails is skipped and the loop goes on, so an instance can hold only part of its definition;
// AddEffect rejects it only when it holds nothing.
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
                // The type is written into the component itself, not into a local copy, and must
                // be set before AddSystem reads the parameters.
                if (component->mParticle.muAlternativeParticle != 0)
                    component->mParticle.miParticleType = ParticleParams::kParticleAlternative;
                const bool shared = component->mCommon.mbSharedSystem != 0;
                ParticleSysInst entry;
                // A shared component first looks for a running system of the same archetype. A
                // private one always gets a new system.
                entry.mpSystem = shared ? particles->FindSysByArchID(component->miArchetypeId) : nullptr;
                // Remembers whether the system was made in this pass, because the failure path
                // below may remove only such a system.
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
                        // Leaves the switch, not the loop, so the remaining components are still
                        // tried.
                        break;
                    }
                }
                // When the instance cannot hold the entry, nobody else would release it, so it is
                // given back at once.
                if (entry.mpSystem && !instance.AddParticleSystem(entry))
                    particles->RemoveSystem(entry);
                break;
            }
            case kEffectSprite:
            {
                SpriteManager* sprites = SpriteManager::GetInstance();
                SpriteEffect* sprite = sprites ? sprites->AddSprite(component->mCommon, component->mSprite) : nullptr;
                // One the instance cannot hold would run unowned.
                if (sprite && !instance.AddSprite(sprite))
                    sprites->RemoveSprite(sprite);
                break;
            }
            case kEffectGeometry:
            {
                GeometryEffectManager* manager = GeometryEffectManager::GetInstance();
                GeometryEffect* effect =
                    manager ? manager->AddGeometryEffect(component->mCommon, component->mGeometry) : nullptr;
                if (effect && !instance.AddGeometry(effect))
                    manager->RemoveGeometryEffect(effect);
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
    // The components go first, while the record still belongs to this effect; _retire then offers
    // the record for reuse.
    instance->RemoveEffects();
    _retire(*instance);
    return 1;
}

// Gives a record back without touching its components, so they must already be removed or dropped.
// The freed index goes on top of the stack, which makes this record the next one AddEffect takes.
void EffectsManager::_retire(EffectInstance& instance)
{
    mActive.Remove(&instance.mNode);
    mEffectMap.Remove(instance.muId);
    // Clears the bits for all kMaxViews, so the next effect in this record starts hidden until
    // SetEffectVisible turns it on.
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
    // A geometry effect is created disabled and neither ages nor draws until it is enabled here or
    // through EnableEmission.
    instance->ForEachSprite([](SpriteEffect& sprite) { sprite.Enable(); });
    instance->ForEachGeometry([](GeometryEffect& effect) { effect.Enable(); });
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
    // For geometry, emission off means Disable: the effect is no longer drawn and its age stands
    // still until it is enabled again, so it cannot end in the meantime.
    instance->ForEachGeometry([on](GeometryEffect& effect) { on ? effect.Enable() : effect.Disable(); });
    return 1;
}

void EffectsManager::SetEffectPosRot(uint32_t id, const Vector3& position, const Quat& rotation)
{
    EffectInstance* instance = mEffectMap.GetEffectInstance(id);
    if (!instance)
        return;
    // The placement is stored in the record before it is applied, because _applyTransform reads it
    // from there.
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
        // Velocity and orientation go to the system itself, while the position goes through the
        // manager with the entry, so users of a shared system can differ in position.
        entry.mpSystem->SetEmitterVelocity(instance.mVelocity);
        entry.mpSystem->SetOrientation(instance.mOrientation);
        particles->ChangeInstPos(entry, instance.mPosition);
    }
    const Vector3& p = instance.mPosition;
    instance.ForEachSprite([&instance, &p](SpriteEffect& sprite) {
        // Lightning takes only its source point, and no lightning sprite is ever made.
        if (sprite.GetType() == SpriteParams::kLightning)
            return;
        sprite.SetOffset(p.x, p.y, p.z);
        sprite.SetOrientation(instance.mOrientation);
    });
    // The instance position is passed as an offset. GeometryEffect adds it to the effect's own
    // position, so the value from the definition is not overwritten.
    instance.ForEachGeometry([&instance, &p](GeometryEffect& effect) {
        effect.SetOffset(p.x, p.y, p.z);
        effect.SetOrientation(instance.mOrientation);
    });
}

void EffectsManager::SetEffectAlpha(uint32_t id, unsigned char alpha)
{
    EffectInstance* instance = mEffectMap.GetEffectInstance(id);
    ParticleManager* particles = ParticleManager::GetInstance();
    // The instance is tested first in the condition, so an unknown id ends the loop before its
    // first pass.
    for (unsigned int i = 0; instance && particles && i < instance->GetParticleSystemCount(); ++i)
        particles->SetInstAlpha(instance->GetParticleSystem(i), alpha);
}

void EffectsManager::SetEffectVisible(uint32_t id, unsigned int view, bool visible)
{
    EffectInstance* instance = mEffectMap.GetEffectInstance(id);
    // Only the bit changes here; the components see it at the next RenderEffects for that view.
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

// Each view has one bit per record, packed into 32-bit words. Record 37 is bit 5 of word 1, mask
// 32; 150 records take 5 words. Callers must check the view against the array bounds.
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
    ParticleManager* particles = ParticleManager::GetInstance();
    SpriteManager* sprites = SpriteManager::GetInstance();
    GeometryEffectManager* geometry = GeometryEffectManager::GetInstance();
    // Each result has its own statement so that all three managers advance. Joined in one
    // expression with ||, the first true would skip the others.
    const bool particlesEnded = particles && particles->Update(dt);
    const bool spritesEnded = sprites && sprites->Update(dt);
    const bool geometryEnded = geometry && geometry->Update(dt);
    // The walk is needed only in a frame where something ended. It has to happen before the
    // instances are used again, as ended geometry effects are already destroyed and instances
    // still point to them.
    if (!mActive.IsEmpty() && (particlesEnded || spritesEnded || geometryEnded))
    {
        for (ListNode* node = mActive.GetHead(); node;)
        {
            // Read before _retire, which unlinks the current node.
            ListNode* next = node->GetNext();
            EffectInstance& instance = *static_cast<EffectInstance*>(node->GetData());
            if (instance.DropFinished(particlesEnded, spritesEnded, geometryEnded))
                _retire(instance);
            node = next;
        }
    }
    // Runs after the retiring pass, so bounds are computed only for instances that remain and no
    // longer refer to ended components.
    for (ListNode* node = mActive.GetHead(); node; node = node->GetNext())
        static_cast<EffectInstance*>(node->GetData())->UpdateBounds();
    // No buffer exists until RenderEffects has run for the first time, so null is normal here.
    if (SfxVertexBuffer* buffer = SfxVertexBuffer::GetInstance())
        buffer->FrameSync();
}

void EffectsManager::RenderEffects(Camera* camera, unsigned int view)
{
    if (view >= muViews)
        return;
    ParticleManager* particles = ParticleManager::GetInstance();
    for (ListNode* node = mActive.GetHead(); node; node = node->GetNext())
    {
        EffectInstance& instance = *static_cast<EffectInstance*>(node->GetData());
        // A component keeps a single visible flag, not one per view, so the flag is rewritten from
        // this view's bit before anything is drawn.
        const bool visible = _visibleBit(instance.muPoolIndex, view);
        for (unsigned int i = 0; particles && i < instance.GetParticleSystemCount(); ++i)
            particles->SetInstVisible(instance.GetParticleSystem(i), visible);
        instance.ForEachSprite([visible](SpriteEffect& sprite) { sprite.SetVisible(visible); });
        instance.ForEachGeometry([visible](GeometryEffect& effect) { effect.SetVisible(visible); });
    }
    Frustum frustum;
    if (camera)
        frustum = camera->GetFrustum();
    // Without a camera the managers get a null frustum. Otherwise they get a local copy, which
    // they must not keep after this call.
    Frustum* cull = camera ? &frustum : nullptr;
    // The shared buffer is made at the first draw, so a world that never draws holds none.
    if (!SfxVertexBuffer::GetInstance())
        SfxVertexBuffer::Init();
    // The GPU must not read the effects buffers while they are rewritten.
    WiiFrameSync::BeginCriticalSection();
    if (particles)
        particles->Render(camera, cull);
    if (SpriteManager* sprites = SpriteManager::GetInstance())
        sprites->Render(camera, cull);
    if (GeometryEffectManager* geometry = GeometryEffectManager::GetInstance())
        geometry->Render(camera, cull);
    // Every path after BeginCriticalSection must reach this line, so do not add an early return
    // between the two.
    WiiFrameSync::EndCriticalSection();
}

} // namespace Qorv
