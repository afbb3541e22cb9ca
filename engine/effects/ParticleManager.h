#pragma once
// Owns every particle system: a pool of 200 system slots (the last slot is
// taken first), 500 instance records through which shared systems appear at
// several places, and the particle pools. A shared system lives while it has
// instances; an unshared one is addressed through its own record (handle -1).
// Systems that finish are marked dead by Update and stay until the effects
// manager removes them.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SpriteParticle.h"
#include "engine/effects/StreakParticle.h"

namespace Qorv {

class AxisAlignedBox;
class Camera;
class Frustum;
struct ParticleParams;
struct SfxParams;

// One particle system of an effect instance.
struct ParticleSysInst
{
    ParticleSystem* mpSystem = nullptr;
    int32_t miHandle = -1; // the shared system's instance record; -1 for an unshared system
};

class ParticleManager
{
public:
    static constexpr unsigned int kMaxSystems = 200;
    static constexpr unsigned int kMaxInstances = 500;

    QORV_TOKEN_NEW(&Memory::NewToken)

    static ParticleManager* CreateInstance(); // the existing one when there is one
    static ParticleManager* GetInstance() { return spInstance; }
    static void DestroyInstance();

    // A new live system built from the parameters; null when the pool is
    // empty, the particle type builds nothing (types other than 0 and 1) or
    // the particle pools cannot hold it.
    ParticleSystem* AddSystem(const SfxParams& common, const ParticleParams& particle, int archetypeId);
    // A new instance record of a shared system at the position; -1 when all are taken.
    int32_t AddSystemInstance(ParticleSystem* system, const Vector3& position);
    ParticleSystem* FindSysByArchID(int archetypeId) const;
    // Frees the instance's record; the system goes with its last instance (an
    // unshared system at once).
    void RemoveSystem(const ParticleSysInst& inst);

    void EnableInst(const ParticleSysInst& inst);
    void SetInstVisible(const ParticleSysInst& inst, bool visible);
    void SetInstWasRendered(const ParticleSysInst& inst, bool rendered);
    void SetInstAlpha(const ParticleSysInst& inst, unsigned char alpha);
    void ChangeInstPos(const ParticleSysInst& inst, const Vector3& position);
    void GetBoundingBox(const ParticleSysInst& inst, AxisAlignedBox& out) const;
    float GetInstAlpha(const ParticleSysInst& inst) const;
    bool IsInstVisible(const ParticleSysInst& inst) const;
    // The instance record of a handle in use; null otherwise.
    const SParticlePlacement* GetRecord(int32_t handle) const;

    // Updates every live system; true when one of them finished in this update.
    bool Update(float dt);
    void Render(Camera* camera, Frustum* frustum);

    void SetEnabled(bool enabled) { mbEnabled = enabled; }
    unsigned int GetLiveCount() const { return muLiveCount; }
    unsigned int GetFreeSlotCount() const { return muFreeCount; }
    unsigned int GetFreeInstanceCount() const;
    ParticleSystem* GetLiveSystem(unsigned int i) const { return mapLive[i]; }

private:
    struct SInstanceRecord : SParticlePlacement
    {
        ParticleSystem* mpSystem = nullptr;
        int32_t miHandle = -1; // -1: free
    };
    static constexpr size_t kSlotSize = sizeof(SpriteParticle) > sizeof(StreakParticle) ? sizeof(SpriteParticle)
                                                                                        : sizeof(StreakParticle);

    ParticleManager();
    ~ParticleManager();
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    ParticleSystem* _build(void* slot, const SfxParams& common, const ParticleParams& particle, int archetypeId);
    void _destroySystem(ParticleSystem* system);
    void _releaseSlot(ParticleSystem* system);
    // The shared system's record the instance holds; null for a free or reused record.
    SInstanceRecord* _record(const ParticleSysInst& inst) const;
    // Where a change to the instance goes: its shared record or, for an
    // unshared system, the system's own.
    SParticlePlacement* _placement(const ParticleSysInst& inst);
    // Where the instance is read from: as _placement, else the system's own.
    const SParticlePlacement* _readPlacement(const ParticleSysInst& inst) const;

    alignas(16) unsigned char maSlots[kMaxSystems][(kSlotSize + 15) & ~size_t(15)];
    ParticleSystem* mapLive[kMaxSystems] = {};
    unsigned int muLiveCount = 0;
    uint16_t mauFreeSlots[kMaxSystems];
    unsigned int muFreeCount = kMaxSystems;
    SInstanceRecord maInstances[kMaxInstances];
    unsigned int muSearchCursor = 0;
    bool mbEnabled = true;

    static ParticleManager* spInstance;
};

} // namespace Qorv
