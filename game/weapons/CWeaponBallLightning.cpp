#include "game/weapons/CWeaponBallLightning.h"

#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "framework/visual/CMesh.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidProp.h"
#include "game/weapons/CParamBlockWeaponBallLightning.h"
#include "game/weapons/projectiles/CProjectileBallLightning.h"

CWeaponBallLightning::~CWeaponBallLightning()
{
    for (uint32_t i = 0; i < muLiveBalls; ++i)
        mapLiveBalls[i]->RemoveListener(this);
    muLiveBalls = 0;
    CInventoryManager* inventory = CInventoryManager::Instance();
    if (inventory && inventory->GetUpgradeCallbackUser(kUpgradeable) == this)
        inventory->UnregisterUpgradeCallback(kUpgradeable);
}

unsigned int CWeaponBallLightning::_level(unsigned short set)
{
    return CInventoryManager::Instance()->GetUpgradeLevel(kUpgradeable, set);
}

void CWeaponBallLightning::HandleUpgradeCallback(CInventoryManager::EUpgradeable, unsigned short, void* user)
{
    auto* weapon = static_cast<CWeaponBallLightning*>(user);
    if (weapon && weapon->mpOwner)
        if (CGameOidLocalAvatar* zeth = CGameOidLocalAvatar::AsAlien(weapon->mpOwner))
            zeth->OnWeaponUpgraded();
}

bool CWeaponBallLightning::IsGameOidValidTarget(CGameOid* object)
{
    return !object || object->IsKind(CGameOid::kKindAI) || object->GetAs(&CGameOidGQAntenna::s_ClassInfo);
}

float CWeaponBallLightning::GetProjectileSpeed()
{
    return mpTuning ? mpTuning->mfMaxSpeed : CWeapon::GetProjectileSpeed();
}

void CWeaponBallLightning::OnGameObjectDestroyed(CGameObject* object)
{
    for (uint32_t i = 0; i < muLiveBalls; ++i)
        if (static_cast<CGameObject*>(mapLiveBalls[i]) == object)
        {
            mapLiveBalls[i] = mapLiveBalls[--muLiveBalls];
            if (muAmmoCount < _getMaxAmmo())
                ++muAmmoCount;
            return;
        }
}

void CWeaponBallLightning::_update(float)
{
    if (muFlags & kFlagTriggerHeld)
        _fireProjectile();
}

void CWeaponBallLightning::_triggerRelease()
{
    CWeapon::_triggerRelease();
    muFlags &= ~(kFlagTriggerHeld | kFlagFiring);
}

void CWeaponBallLightning::_showZapMesh(bool show)
{
    Qorv::GfxObject* gfx = mpMesh ? mpMesh->GetGfxObject() : nullptr;
    Qorv::RenderObject* object = gfx ? gfx->GetActiveObject() : nullptr;
    if (!object || object->GetNumMeshInstances() < 3)
        return;
    Qorv::MeshInstance* zap = object->GetMeshInstance(2);
    if (show)
        zap->ClearFlags(1);
    else
        zap->SetFlags(1);
}

void CWeaponBallLightning::_EMPEffectOn()
{
    _showZapMesh(false);
    CWeapon::_EMPEffectOn();
}

void CWeaponBallLightning::_EMPEffectOff()
{
    _showZapMesh(true);
    CWeapon::_EMPEffectOff();
}

bool CWeaponBallLightning::_setWeaponParams(const CParamBlockWeapon* params)
{
    mpTuning = nullptr;
    if (!CWeapon::_setWeaponParams(params) || !params)
        return false;
    mpTuning = _tuningAs<CParamBlockWeaponBallLightning>(params);
    if (!mpTuning)
        return false;
    CInventoryManager::Instance()->RegisterUpgradeCallback(kUpgradeable, &CWeaponBallLightning::HandleUpgradeCallback,
                                                           this);
    return true;
}

void CWeaponBallLightning::_initProjectile(CSimpleProjectile* projectile)
{
    auto* ball = projectile
                     ? static_cast<CProjectileBallLightning*>(projectile->GetAs(&CProjectileBallLightning::s_ClassInfo))
                     : nullptr;
    if (!ball || !mpTuning)
        return;
    CGameOid* target = _getTarget();
    auto* prop = target ? static_cast<CGameOidProp*>(target->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    ball->SetParams(mpTuning->GetNumArcs(_level(kUpgradeSetArcs)),
                    mpTuning->GetZapDamagePerSecond(_level(kUpgradeSetDamage)), prop, GetBaseProjectileSpeed(),
                    mpTuning->mfMaxSpeed);
    if (muLiveBalls < kMaxLiveBalls && ball->AddListener(this))
        mapLiveBalls[muLiveBalls++] = ball;
}
