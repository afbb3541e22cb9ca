#pragma once
// Every enabled projectile, in a fixed unordered table: the only place that
// updates projectiles and hands finished ones back to the object framework.
// One manager per level (Init in the main game mode's initialisation). The
// per-tick pass runs after the physics step so that the contacts kept during
// the step are acted on at once. Main thread only.
#include <cstdint>

#include "engine/core/containers/FixedArray.h"
#include "engine/core/memory/Memory.h"

class CSimpleProjectile;

class CProjectileManager
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    static constexpr int32_t kMaxProjectiles = 1025;

    // A new manager (the old one shut down first).
    static void Init();
    static void Shutdown();
    static CProjectileManager* Instance() { return spInstance; }

    // The pass of one tick over the instance: a pending cutscene purge first, then
    // UpdateCollidedObject and Update of every projectile; finished ones leave the
    // table and are marked for death. Nothing without an instance.
    static void Update(float dt);
    // The next Update purges the projectiles that ask for it.
    static void BeginCutscene();

    // A projectile that finds the table full is marked for death (it would never be updated or freed).
    void AddProjectile(CSimpleProjectile* projectile);
    // Swap-removes the first entry of the projectile; nothing when it is not listed.
    void RemoveProjectile(CSimpleProjectile* projectile);

    int32_t GetCount() const { return mProjectiles.GetCount(); }
    CSimpleProjectile* GetProjectile(int32_t i) const { return mProjectiles[i]; }
    bool IsCutscenePending() const { return mbCutsceneStarted; }

    CProjectileManager() = default;
    CProjectileManager(const CProjectileManager&) = delete;
    CProjectileManager& operator=(const CProjectileManager&) = delete;
    // Destroys every listed projectile at once.
    ~CProjectileManager();

private:
    void _update(float dt);
    void _removeAt(int32_t index);
    void _retire(int32_t index);

    static CProjectileManager* spInstance;

    Qorv::FixedArray<CSimpleProjectile*, kMaxProjectiles> mProjectiles;
    // The last slot the running pass has visited.
    int32_t miWalk = 0;
    bool mbWalking = false;
    bool mbCutsceneStarted = false;
};
