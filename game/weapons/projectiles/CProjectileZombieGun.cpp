/*
 * Turns the human it hits into a zombie and ends the shot at its first contact, whatever it
 * struck. _onInit keeps a typed pointer to the archetype, while _onBodyEnter does the conversion,
 * the counting and the damage.
 */
#include "game/weapons/projectiles/CProjectileZombieGun.h"

#include "engine/collision/CGameRigidBody.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/state/CInventoryManager.h"
#include "game/props/CGameOidProp.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileZombieGun)
QORV_DEFINE_GETAS(CProjectileZombieGun, CProjectile)

namespace {

// Designer types whose zombies the statistics leave out: none, Vantari, bomb.
bool countsAsZombie(int32_t designerType)
{
    return designerType != 0 && designerType != 4 && designerType != 9;
}

} // namespace

CProjectileZombieGun::~CProjectileZombieGun() = default;

uint32_t CProjectileZombieGun::_onInit()
{
    const uint32_t result = CProjectile::_onInit();
    if (result != 0)
        return result;
    // An archetype of another class leaves the pointer null and initialisation still succeeds, so
    // users of GetZombieArchetype must check it.
    mpZombieArchetype = mpArchetype ? static_cast<const CProjectileZombieGunArchetype*>(
                                          mpArchetype->GetAs(&CProjectileZombieGunArchetype::s_ClassInfo))
                                    : nullptr;
    return 0;
}

void CProjectileZombieGun::_onBodyEnter(SBodyEnterData* data)
{
    _playCollisionSound(data);
    CRigidBodyOwner* owner = data && data->mpBody ? data->mpBody->GetOwner() : nullptr;
    CGameOid* oid = CGameOid::FromBodyOwner(owner);
    // The kind test is what permits the static cast; everything else leaves human null and takes
    // the branch without a conversion.
    auto* human = oid && oid->IsKind(CGameOid::kKindAIHuman) ? static_cast<CGameOidProp*>(oid) : nullptr;
    if (human && human->CanZombify())
    {
        human->TransformToZombie(true);
        if (countsAsZombie(human->GetDesignerType()))
            CInventoryManager::Instance()->IncrementItemCount(
                CInventoryManager::InventoryItemSpec(CInventoryManager::kItemZombiesMade));
        // True only for a conversion: a prop, or a human who cannot be zombified, counts as no
        // hit.
        mbHitAProp = true;
    }
    else
        mbHitAProp = false;
    _setProjectileFlags(kFlagProjectileDead);
    _giveDamage(owner ? static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr);
}
