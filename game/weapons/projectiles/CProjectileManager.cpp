#include "game/weapons/projectiles/CProjectileManager.h"

#include "engine/core/system/CallTrace.h"
#include "framework/object/CGameObject.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"
#include "platform/Log.h"

CProjectileManager* CProjectileManager::spInstance = nullptr;

void CProjectileManager::Init()
{
    Qorv::CallTrace::Record("CProjectileManager::Init");
    if (spInstance)
        Shutdown();
    spInstance = new CProjectileManager();
}

void CProjectileManager::Shutdown()
{
    Qorv::CallTrace::Record("CProjectileManager::Shutdown");
    CProjectileManager* manager = spInstance;
    spInstance = nullptr;
    delete manager;
}

CProjectileManager::~CProjectileManager()
{
    while (mProjectiles.GetCount() > 0)
    {
        CSimpleProjectile* projectile = mProjectiles[0];
        mProjectiles.RemoveAt(0);
        projectile->SetListedInManager(false);
        CGameObject::DestroyObject(projectile);
    }
}

void CProjectileManager::Update(float dt)
{
    Qorv::CallTrace::Record("CProjectileManager::Update");
    if (spInstance)
        spInstance->_update(dt);
}

void CProjectileManager::BeginCutscene()
{
    Qorv::CallTrace::Record("CProjectileManager::BeginCutscene");
    if (spInstance)
        spInstance->mbCutsceneStarted = true;
}

void CProjectileManager::AddProjectile(CSimpleProjectile* projectile)
{
    if (!projectile || projectile->IsListedInManager())
        return;
    if (!mProjectiles.PushBack(projectile))
    {
        Qorv::Log::Warning("Weapons", "projectile table full (%d): a new projectile dies at once", kMaxProjectiles);
        CGameObject::MarkObjectForDeath(projectile);
        return;
    }
    projectile->SetListedInManager(true);
}

void CProjectileManager::RemoveProjectile(CSimpleProjectile* projectile)
{
    if (!projectile || !projectile->IsListedInManager())
        return;
    const int32_t count = mProjectiles.GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (mProjectiles[i] == projectile)
        {
            _removeAt(i);
            return;
        }
}

void CProjectileManager::_removeAt(int32_t index)
{
    mProjectiles[index]->SetListedInManager(false);
    const int32_t last = mProjectiles.GetCount() - 1;
    if (mbWalking && index < miWalk)
    {
        // Behind the pass: the slot takes the projectile being visited (already seen),
        // and the last, not yet seen, takes the visited slot and is visited next.
        mProjectiles[index] = mProjectiles[miWalk];
        mProjectiles[miWalk] = mProjectiles[last];
        mProjectiles.RemoveAt(last);
        --miWalk;
        return;
    }
    mProjectiles.RemoveAt(index);
    if (mbWalking && index == miWalk)
        --miWalk; // the last moved into the visited slot: visit it in this pass
}

void CProjectileManager::_retire(int32_t index)
{
    CSimpleProjectile* projectile = mProjectiles[index];
    _removeAt(index);
    CGameObject::MarkObjectForDeath(projectile);
}

void CProjectileManager::_update(float dt)
{
    // During a pass, slots up to miWalk have been visited and the rest not; every
    // removal keeps that true, so each projectile is visited exactly once.
    mbWalking = true;
    if (mbCutsceneStarted)
    {
        for (miWalk = 0; miWalk < mProjectiles.GetCount(); ++miWalk)
            if (mProjectiles[miWalk]->DestroyOnCutscene())
                _retire(miWalk);
        mbCutsceneStarted = false;
    }
    for (miWalk = 0; miWalk < mProjectiles.GetCount(); ++miWalk)
    {
        CSimpleProjectile* projectile = mProjectiles[miWalk];
        projectile->UpdateCollidedObject();
        if (!projectile->IsListedInManager())
            continue; // it left the table during the call
        if (projectile->Update(dt))
            continue;
        if (miWalk >= 0 && mProjectiles[miWalk] == projectile)
            _retire(miWalk);
        else
        {
            RemoveProjectile(projectile); // moved by a removal during its own update
            CGameObject::MarkObjectForDeath(projectile);
        }
    }
    mbWalking = false;
}
