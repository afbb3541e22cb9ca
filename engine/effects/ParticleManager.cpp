#include "engine/effects/ParticleManager.h"

#include "engine/core/math/AxisAlignedBox.h"
#include "engine/core/math/Random.h"
#include "engine/effects/ParticleParams.h"
#include "engine/effects/SfxParams.h"
#include "platform/Log.h"

namespace Qorv {

ParticleManager* ParticleManager::spInstance = nullptr;

namespace {

Memory::Token sParticleToken(Memory::kPermanent, "ParticleSystem", Memory::kCategoryNone, 0);

// A live system has no extent of its own here: a unit box around where it is drawn.
constexpr float kBoxHalfSize = 0.5f;

} // namespace

ParticleManager* ParticleManager::CreateInstance()
{
    if (!spInstance)
        spInstance = new (&sParticleToken) ParticleManager();
    return spInstance;
}

void ParticleManager::DestroyInstance()
{
    delete spInstance;
    spInstance = nullptr;
}

ParticleManager::ParticleManager()
{
    for (unsigned int i = 0; i < kMaxSystems; ++i)
        mauFreeSlots[i] = static_cast<uint16_t>(i);
}

ParticleSystem* ParticleManager::AddSystem(const SfxParams& common, const ParticleParams& particle, int archetypeId)
{
    if (muFreeCount == 0 || muLiveCount >= kMaxSystems)
        return nullptr;
    if (particle.miParticleType != ParticleParams::kParticleSprite &&
        particle.miParticleType != ParticleParams::kParticleStreak)
        return nullptr;
    const float rate =
        particle.mfEmissionRate - particle.mfEmissionRateRange + frand(2.0f * particle.mfEmissionRateRange);
    const float lifespan =
        particle.mfEmitterLifespan - particle.mfEmitterLifespanRange + frand(2.0f * particle.mfEmitterLifespanRange);
    ParticleSystem* system = &maSystems[mauFreeSlots[--muFreeCount]];
    system->Start(rate, common.mfLifetime, lifespan, archetypeId, common.mbSharedSystem != 0);
    mapLive[muLiveCount++] = system;
    return system;
}

int32_t ParticleManager::AddSystemInstance(ParticleSystem* system, const Vector3& position)
{
    if (!system)
        return -1;
    for (unsigned int tried = 0; tried < kMaxInstances; ++tried)
    {
        const unsigned int index = (muSearchCursor + tried) % kMaxInstances;
        SInstanceRecord& record = maInstances[index];
        if (record.miHandle != -1)
            continue;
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
    if (inst.miHandle >= 0 && inst.miHandle < static_cast<int32_t>(kMaxInstances))
    {
        SInstanceRecord& record = maInstances[inst.miHandle];
        if (record.mpSystem == system)
        {
            record.miHandle = -1;
            record.mpSystem = nullptr;
        }
        if (_hasInstances(*system))
            return;
    }
    _destroySystem(system);
}

void ParticleManager::_destroySystem(ParticleSystem* system)
{
    for (unsigned int i = 0; i < muLiveCount; ++i)
    {
        if (mapLive[i] != system)
            continue;
        for (unsigned int j = i + 1; j < muLiveCount; ++j)
            mapLive[j - 1] = mapLive[j];
        --muLiveCount;
        system->Kill();
        mauFreeSlots[muFreeCount++] = static_cast<uint16_t>(system - maSystems);
        return;
    }
}

bool ParticleManager::_hasInstances(const ParticleSystem& system) const
{
    for (const SInstanceRecord& record : maInstances)
        if (record.miHandle != -1 && record.mpSystem == &system)
            return true;
    return false;
}

bool ParticleManager::_anyInstanceEnabled(const ParticleSystem& system) const
{
    if (!system.IsShared())
        return system.mOwn.mbEnabled;
    for (const SInstanceRecord& record : maInstances)
        if (record.miHandle != -1 && record.mpSystem == &system && record.mbEnabled)
            return true;
    return false;
}

ParticleManager::SInstanceRecord* ParticleManager::_record(const ParticleSysInst& inst) const
{
    if (inst.miHandle < 0 || inst.miHandle >= static_cast<int32_t>(kMaxInstances))
        return nullptr;
    SInstanceRecord& record = const_cast<SInstanceRecord&>(maInstances[inst.miHandle]);
    return record.mpSystem == inst.mpSystem ? &record : nullptr;
}

SParticlePlacement* ParticleManager::_placement(const ParticleSysInst& inst)
{
    if (SInstanceRecord* record = _record(inst))
        return record;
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

void ParticleManager::GetBoundingBox(const ParticleSysInst& inst, AxisAlignedBox& out) const
{
    const SParticlePlacement* placement = _readPlacement(inst);
    const Vector3 centre = placement ? placement->mPosition : Vector3();
    const Vector3 half(kBoxHalfSize, kBoxHalfSize, kBoxHalfSize);
    out.Expand(centre - half);
    out.Expand(centre + half);
}

bool ParticleManager::Update(float dt)
{
    bool finished = false;
    for (unsigned int i = 0; i < muLiveCount; ++i)
    {
        ParticleSystem* system = mapLive[i];
        if (system->IsDead())
            continue;
        if (!system->Update(dt, _anyInstanceEnabled(*system)))
        {
            system->MarkDead();
            finished = true;
        }
    }
    return finished;
}

unsigned int ParticleManager::GetFreeInstanceCount() const
{
    unsigned int count = 0;
    for (const SInstanceRecord& record : maInstances)
        if (record.miHandle == -1)
            ++count;
    return count;
}

} // namespace Qorv
