/*
 * Hands out particle systems built inside fixed slots of the manager object, and keeps the live
 * ones in a packed list that Update and Render walk in order. AddSystem takes a free slot, has
 * _build construct and configure a sprite or streak system there, and lists it. AddSystemInstance
 * then ties a shared system to records with positions of their own. Later calls name their target
 * by a system and a handle, which is checked against the record before use, so a handle to a freed
 * record changes nothing. Update only marks finished systems dead; RemoveSystem takes them off the
 * list and gives the slot back.
 */
#include "engine/effects/ParticleManager.h"

#include <new>

#include "engine/core/math/AxisAlignedBox.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/VectorMath.h"
#include "engine/effects/ParticleParams.h"
#include "engine/effects/SfxParams.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/Log.h"

namespace Qorv {

ParticleManager* ParticleManager::spInstance = nullptr;

namespace {

Memory::Token sParticleToken(Memory::kPermanent, "ParticleSystem", Memory::kCategoryNone, 0);

// Packs four consecutive floats, so the pointer must lead to at least four.
Vector4 Curve(const float* c)
{
    return Vector4(c[0], c[1], c[2], c[3]);
}

} // namespace

ParticleManager* ParticleManager::CreateInstance()
{
    if (!spInstance)
        spInstance = new (&sParticleToken) ParticleManager();
    return spInstance;
}

void ParticleManager::DestroyInstance()
{
    // The pointer is cleared only after the delete, so GetInstance still returns the manager while
    // its destructor runs.
    delete spInstance;
    spInstance = nullptr;
}

ParticleManager::ParticleManager()
{
    // The free slots form a stack whose top is at muFreeCount - 1. Entry i holds i, so the first
    // system gets slot 199, the next one 198.
    for (unsigned int i = 0; i < kMaxSystems; ++i)
        mauFreeSlots[i] = static_cast<uint16_t>(i);
    // Creates both pools up front. The results are not kept, because a pool that could not be made
    // shows up later as a system that is dead right after it is built.
    ParticleStateAllocator::Instance();
    ParticleIndexAllocator::Instance();
}

ParticleManager::~ParticleManager()
{
    // Systems are destroyed from the newest to the oldest, and before the pools, so that their
    // destructors run while the pools still exist.
    while (muLiveCount > 0)
    {
        ParticleSystem* system = mapLive[--muLiveCount];
        _releaseSlot(system);
    }
    ParticleStateAllocator::Destroy();
    ParticleIndexAllocator::Destroy();
    SpriteParticle::FreeVertices();
}

// Constructs the system in the given slot and copies the parameters into it. Null means that
// nothing was constructed, so the caller has no destructor to run. At most one of sprite and
// streak is set, and the later blocks use them to tell the two kinds apart.
ParticleSystem* ParticleManager::_build(void* slot, const SfxParams& common, const ParticleParams& particle,
                                        int archetypeId)
{
    // The range spreads to both sides of the base value: a rate of 10 with a range of 2 gives 8 +
    // frand(4).
    float rate = particle.mfEmissionRate - particle.mfEmissionRateRange + frand(2.0f * particle.mfEmissionRateRange);
    float lifespan =
        particle.mfEmitterLifespan - particle.mfEmitterLifespanRange + frand(2.0f * particle.mfEmitterLifespanRange);
    if (rate < 0.0f)
        rate = 0.0f;
    // Exactly -1 means endless and must survive the clamp; other negative results become 0.
    if (lifespan < 0.0f && lifespan != -1.0f)
        lifespan = 0.0f;
    // The fraction is dropped, so 2.7 becomes 2 and a rate below 1 becomes 0. The clamp above has
    // to come first, as converting a negative float to unsigned is undefined for values of -1 and
    // below.
    const auto urate = static_cast<unsigned>(rate);
    // The archetype's texture, shared by its systems: building one makes nothing.
    Texture* texture = particle.mpTexture;
    ParticleSystem* system = nullptr;
    SpriteParticle* sprite = nullptr;
    StreakParticle* streak = nullptr;
    if (particle.miParticleType == ParticleParams::kParticleSprite)
        system = sprite = new (slot) SpriteParticle(urate, common.mfLifetime, lifespan, texture, 1.0f);
    else if (particle.miParticleType == ParticleParams::kParticleStreak)
        system = streak = new (slot) StreakParticle(urate, common.mfLifetime, lifespan, texture, 1.0f);
    if (!system)
        return nullptr;
    if (texture)
    {
        // This changes the texture's own state, so it holds for everything that uses the same
        // texture and not just for this system.
        TextureState& state = texture->GetState();
        state.muWrapS = state.muWrapT = 1;
        state.mbModified = true;
    }
    system->muEmitterType = particle.muEmitterType;
    system->muEmitterShape = particle.muEmitterShape;
    // A two-sided emitter ignores the spread in its parameters and gets the full 1.
    system->mfSpread = particle.muEmitterType == 1 ? 1.0f : particle.mfParticleSpread;
    system->mbDirectionWorldRelative = particle.mbDirectionWorldRelative != 0;
    system->mOffset = particle.mOffset;
    system->mMinDistances = particle.mMinDistances;
    system->mMaxDistances = particle.mMaxDistances;
    Vector3 direction = particle.mEmitterDirection;
    // A zero vector has no length to divide by, so up stands in for it. Other directions are
    // scaled to length 1: (0, 3, 4) becomes (0, 0.6, 0.8).
    if (direction == Vector3())
        direction = Vector3(0.0f, 1.0f, 0.0f);
    system->mDirection = direction * (1.0f / VectorLength(direction));

    system->SetSeed(particle.mfSeed);
    system->SetForceField(particle.mForceDirection * particle.mfForceMagnitude);
    system->mbShared = common.mbSharedSystem != 0;
    system->mfSpeed = common.mfSpeed;
    system->mfHalfSpeedRandomness = 0.5f * common.mfMovementFrequency;
    system->mParticleVelocityScale = particle.mParticleVelocityScale;
    system->SetSpeedDampeningCurve(Curve(particle.mafSpeedDampening));

    // The accumulate flag wins over the blend operation given in the parameters.
    system->miBlend = (particle.muFlags & ParticleParams::kFlagColorAccumulate) ? ParticleSystem::kBlendAdditiveAlpha
                                                                                : particle.miBlendOperation;
    system->SetColorCurveR(Curve(common.mafColorCurves[SfxParams::kCurveRed]));
    system->SetColorCurveG(Curve(common.mafColorCurves[SfxParams::kCurveGreen]));
    system->SetColorCurveB(Curve(common.mafColorCurves[SfxParams::kCurveBlue]));
    system->SetColorCurveA(Curve(common.mafColorCurves[SfxParams::kCurveAlpha]));
    system->SetScaleCurveX(Curve(common.mafScaleCurves[SfxParams::kScaleX]));
    system->SetScaleCurveY(Curve(common.mafScaleCurves[SfxParams::kScaleY]));
    system->SetScaleCurveZ(Curve(common.mafScaleCurves[SfxParams::kScaleZ]));
    system->mbColorVaries = true;

    // Unlike the emission rate, the rotation ranges are added on one side only: a start of 1 with
    // a range of 0.5 gives 1 + frand(0.5). The same goes for the rotation rates below.
    const Vector3& r0 = particle.mEmitterInitialRotation;
    const Vector3& rr = particle.mEmitterRotationRange;
    const float rx = r0.x + frand(rr.x), ry = r0.y + frand(rr.y), rz = r0.z + frand(rr.z);
    system->SetEmitterRotation(rx, ry, rz);
    const Vector3& v0 = particle.mEmitterRotationRate;
    const Vector3& vr = particle.mEmitterRotationRateRange;
    const float vx = v0.x + frand(vr.x), vy = v0.y + frand(vr.y), vz = v0.z + frand(vr.z);
    system->SetEmitterRotationRate(vx, vy, vz);
    system->mbEmitterRotation = (particle.muFlags & ParticleParams::kFlagEmitterRotation) != 0;
    system->mfFlickerRate = particle.mfFlickerRate;
    system->SetRotationMode(particle.muRotationMode);

    system->mfSpinSpeed = common.mfRotationSpeed;
    if (common.mfRotationSpeed != 0.0f)
        system->mbSpin = true;
    if (sprite)
    {
        // For sprites a range alone is enough to turn spinning on, even when the base speed is 0.
        system->mfSpinRandomness = common.mfRotationSpeedRange;
        if (common.mfRotationSpeedRange != 0.0f)
            system->mbSpin = true;
    }
    system->mfSizeLow = common.mfScaleLow;
    system->mfSizeHigh = common.mfScaleHigh;

    if (sprite)
        sprite->SetFacingMode(particle.muFacingMode);
    if (streak)
    {
        streak->SetStreakType(static_cast<StreakType>(particle.muStreakType));
        streak->SetLineWidth(particle.mfStreakLineWidth);
        streak->SetTailFade(particle.mfStreakTailFade);
        streak->SetStretch((particle.muFlags & ParticleParams::kFlagStreakStretch) != 0);
    }
    system->mbDepthTest = (particle.muFlags & ParticleParams::kFlagDepthTest) != 0;
    system->mbKeepRelative = (particle.muFlags & ParticleParams::kFlagKeepRelativeToEmitter) != 0;
    system->miArchetypeId = archetypeId;
    return system;
}

// Refuses while the manager is disabled as well as when no slot is free. The returned system stays
// owned by the manager and must be given back through RemoveSystem.
ParticleSystem* ParticleManager::AddSystem(const SfxParams& common, const ParticleParams& particle, int archetypeId)
{
    if (!mbEnabled || muFreeCount == 0)
        return nullptr;
    const uint16_t slot = mauFreeSlots[--muFreeCount];
    ParticleSystem* system = _build(maSlots[slot], common, particle, archetypeId);
    if (!system)
    {
        // The popped entry is still in the array above the top, so raising the count puts the same
        // slot back.
        ++muFreeCount;
        return nullptr;
    }
    // A system that is dead this early got no particle storage. It was constructed, however, so it
    // must go through _releaseSlot, which runs its destructor, and not just have its slot count
    // restored.
    if (system->IsDead())
    {
        Log::Warning("ParticleManager", "no particle storage for a ring of %u", system->GetRingSize());
        _releaseSlot(system);
        return nullptr;
    }
    if (muLiveCount < kMaxSystems)
        mapLive[muLiveCount++] = system;
    return system;
}

int32_t ParticleManager::AddSystemInstance(ParticleSystem* system, const Vector3& position)
{
    if (!system)
        return -1;
    for (unsigned int tried = 0; tried < kMaxInstances; ++tried)
    {
        // The search starts behind the last record handed out and wraps around: with the cursor at
        // 499 it tries 499, then 0, then 1. The index found doubles as the handle.
        const unsigned int index = (muSearchCursor + tried) % kMaxInstances;
        SInstanceRecord& record = maInstances[index];
        if (record.miHandle != -1)
            continue;
        // The system is asked first, so that a refusal leaves the record free and the cursor where
        // it was.
        if (!system->AddInstHandle(static_cast<int32_t>(index)))
            return -1;
        muSearchCursor = (index + 1) % kMaxInstances;
        // Alpha and flags keep the values of the record's last use.
        record.mpSystem = system;
        record.mPosition = position;
        record.miHandle = static_cast<int32_t>(index);
        return record.miHandle;
    }
    Log::Warning("ParticleManager", "all %u shared-system instances are in use", kMaxInstances);
    return -1;
}

// Returns the earliest added match. Systems already marked dead are found too, as long as they are
// still listed.
ParticleSystem* ParticleManager::FindSysByArchID(int archetypeId) const
{
    for (unsigned int i = 0; i < muLiveCount; ++i)
        if (mapLive[i]->GetArchetypeId() == archetypeId)
            return mapLive[i];
    return nullptr;
}

void ParticleManager::RemoveSystem(const ParticleSysInst& inst)
{
    ParticleSystem* system = inst.mpSystem;
    if (!system)
        return;
    // A handle of -1 never yields a record, so an unshared system skips this block and the check
    // below and is destroyed at once.
    if (SInstanceRecord* record = _record(inst))
    {
        record->miHandle = -1;
        record->mpSystem = nullptr;
        // The handle comes from the caller's copy because the record's own was just overwritten
        // with -1.
        system->RemoveInstHandle(inst.miHandle);
        if (system->GetInstHandleCount() > 0)
            return;
    }
    else if (system->IsShared() && system->GetInstHandleCount() > 0)
        return; // a stale handle of a system others still use
    _destroySystem(system);
}

void ParticleManager::_destroySystem(ParticleSystem* system)
{
    for (unsigned int i = 0; i < muLiveCount; ++i)
    {
        if (mapLive[i] != system)
            continue;
        // Closing the gap, rather than moving the last entry into it, keeps the others in order,
        // and that is the order Render draws them in. Removing A from A, B, C leaves B, C.
        for (unsigned int j = i + 1; j < muLiveCount; ++j)
            mapLive[j - 1] = mapLive[j];
        --muLiveCount;
        system->Kill();
        _releaseSlot(system);
        return;
    }
}

void ParticleManager::_releaseSlot(ParticleSystem* system)
{
    // The slot number follows from the address: with slots of 512 bytes, a system 1536 bytes in is
    // in slot 3. The division also drops any offset within the slot.
    const auto slot =
        static_cast<uint16_t>((reinterpret_cast<unsigned char*>(system) - maSlots[0]) / sizeof(maSlots[0]));
    // Only the destructor is run, as the memory is part of the manager. The slot goes on top of
    // the stack and is the next one AddSystem takes.
    system->~ParticleSystem();
    mauFreeSlots[muFreeCount++] = slot;
}

ParticleManager::SInstanceRecord* ParticleManager::_record(const ParticleSysInst& inst) const
{
    if (inst.miHandle < 0 || inst.miHandle >= static_cast<int32_t>(kMaxInstances))
        return nullptr;
    // The cast lets const readers and the setters share one lookup. Comparing the system catches
    // reused records: if handle 7 was freed and taken by another system, the old holder gets null.
    SInstanceRecord& record = const_cast<SInstanceRecord&>(maInstances[inst.miHandle]);
    return record.miHandle != -1 && record.mpSystem == inst.mpSystem ? &record : nullptr;
}

// Checks only that the handle is in use, not which system holds it, since the caller passes no
// system.
const SParticlePlacement* ParticleManager::GetRecord(int32_t handle) const
{
    if (handle < 0 || handle >= static_cast<int32_t>(kMaxInstances) || maInstances[handle].miHandle == -1)
        return nullptr;
    return &maInstances[handle];
}

SParticlePlacement* ParticleManager::_placement(const ParticleSysInst& inst)
{
    if (SInstanceRecord* record = _record(inst))
        return record;
    // Only a handle of exactly -1 reaches the system's own placement. A stale handle gets null, so
    // a late change is dropped instead of altering the system itself.
    return inst.mpSystem && inst.miHandle == -1 ? &inst.mpSystem->mOwn : nullptr;
}

const SParticlePlacement* ParticleManager::_readPlacement(const ParticleSysInst& inst) const
{
    if (const SInstanceRecord* record = _record(inst))
        return record;
    return inst.mpSystem ? &inst.mpSystem->mOwn : nullptr;
}

void ParticleManager::EnableInst(const ParticleSysInst& inst)
{
    if (SParticlePlacement* placement = _placement(inst))
        placement->mbEnabled = true;
}

void ParticleManager::SetInstVisible(const ParticleSysInst& inst, bool visible)
{
    if (SParticlePlacement* placement = _placement(inst))
        placement->mbVisible = visible;
}

void ParticleManager::SetInstWasRendered(const ParticleSysInst& inst, bool rendered)
{
    if (SParticlePlacement* placement = _placement(inst))
        placement->mbWasRendered = rendered;
}

void ParticleManager::SetInstAlpha(const ParticleSysInst& inst, unsigned char alpha)
{
    // Maps 0 to 255 onto 0 to 1, so 51 becomes 0.2.
    if (SParticlePlacement* placement = _placement(inst))
        placement->mfAlpha = alpha / 255.0f;
}

void ParticleManager::ChangeInstPos(const ParticleSysInst& inst, const Vector3& position)
{
    if (SParticlePlacement* placement = _placement(inst))
        placement->mPosition = position;
}

float ParticleManager::GetInstAlpha(const ParticleSysInst& inst) const
{
    const SParticlePlacement* placement = _readPlacement(inst);
    return placement ? placement->mfAlpha : 0.0f;
}

bool ParticleManager::IsInstVisible(const ParticleSysInst& inst) const
{
    const SParticlePlacement* placement = _readPlacement(inst);
    return placement && placement->mbVisible;
}

// Grows the caller's box and never resets it, so several instances can be gathered into one.
// Without a system the box is left as it was.
void ParticleManager::GetBoundingBox(const ParticleSysInst& inst, AxisAlignedBox& out) const
{
    if (!inst.mpSystem)
        return;
    const AxisAlignedBox& box = inst.mpSystem->GetBoundingBox();
    const SInstanceRecord* record = _record(inst);
    // A minimum above the maximum marks a box that holds nothing yet.
    if (box.mMin.x > box.mMax.x)
    {
        // No particles yet: where they will appear.
        const SParticlePlacement* placement = _readPlacement(inst);
        if (placement)
            out.Expand(placement->mPosition);
        return;
    }
    // A shared system has one box for all its instances, so it is moved to the record's position:
    // a minimum x of -1 at position 10 becomes 9. An unshared system's box is used unshifted.
    const Vector3 shift = record ? record->mPosition : Vector3();
    out.Expand(box.mMin + shift);
    out.Expand(box.mMax + shift);
}

bool ParticleManager::Update(float dt)
{
    bool finished = false;
    for (unsigned int i = 0; i < muLiveCount; ++i)
    {
        ParticleSystem* system = mapLive[i];
        // Skipping dead systems means that each finish is reported by one update only. The list is
        // not changed here, so the index stays valid through the loop.
        if (system->IsDead())
            continue;
        if (!system->Update(dt))
        {
            system->MarkDead();
            finished = true;
        }
    }
    SpriteParticle::FrameSyncVB();
    return finished;
}

void ParticleManager::Render(Camera* camera, Frustum* frustum)
{
    // Leaving before the common state is set up keeps the setup and cleanup calls below in pairs.
    if (!mbEnabled || muLiveCount == 0 || !camera)
        return;
    // The vertex buffers are made for the first draw: a run that never draws
    // particles holds no vertex formats for them.
    if (!SpriteParticle::GetVertexBuffer() && !SpriteParticle::AllocateVertices())
        Log::Warning("ParticleManager", "no vertex buffer for sprite particles; they are not drawn");
    if (!SfxVertexBuffer::GetInstance() && !SfxVertexBuffer::Init())
        Log::Warning("ParticleManager", "no effects vertex buffer; streak particles are not drawn");
    ParticleSystem::SetupCommonState();
    for (unsigned int i = 0; i < muLiveCount; ++i)
        mapLive[i]->Draw(camera, frustum);
    ParticleSystem::CleanupCommonState();
}

unsigned int ParticleManager::GetFreeInstanceCount() const
{
    // No running total is kept, so every call scans all the records.
    unsigned int count = 0;
    for (const SInstanceRecord& record : maInstances)
        if (record.miHandle == -1)
            ++count;
    return count;
}

} // namespace Qorv
