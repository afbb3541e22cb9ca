#pragma once
// The tuning every weapon kind reads; each kind's own block derives from it and
// adds its labels after these. Fire values come in three rows, one per avatar
// kind the weapon is used against (on foot = the base row, saucer, mech): an
// empty projectile archetype or effects member of a row falls back to the
// base row's. "Target Cone Angle (deg)" holds the cosine of the angle once the
// block is loaded. References are kept as the level linked them and checked
// for their class where they are used.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"
#include "game/state/STargetingParams.h"

class CParamBlockWeapon : public CGameObject
{
public:
    static constexpr int kNumFireRows = 3; // indexed by CPlayer::EAvatarMode 0..2

    struct SFireRow
    {
        float mfFireDelay = 0.0f; // seconds
        float mfRange = 36.0f;
        float mfProjectileSpeed = 24.0f;
        float mfMaxProjectileSpeed = 100.0f;
        void* mpProjectileArchetype = nullptr;     // a projectile archetype, filled by the kinds' blocks
        void* mpProjectileEffectsParams = nullptr; // a CParamBlockSimpleProjectileFX
    };

    CParamBlockWeapon() = default;
    QORV_PLACEABLE_CLASS(CParamBlockWeapon)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeapon)
    ~CParamBlockWeapon() override;

    void* mpWeaponMeshArchetype = nullptr; // a visual archetype; none: no mesh
    bool mbAutolocksTarget = false;
    int32_t miMaxAmmo = 0;
    bool mbInfiniteAmmo = false;
    Qorv::Vector3 mMuzzleOffset{0.0f, 0.0f, 0.0f};
    SFireRow maFireRows[kNumFireRows];
    float mfAimingSphereRadius = 0.0f;
    void* mpFireSound = nullptr;            // a CSoundArchetype
    void* mpOutOfAmmoSound = nullptr;       // a CSoundArchetype
    void* mpMuzzleFlashEffect = nullptr;    // a CEffectArchetype
    void* mpPersistantEffectArch = nullptr; // a visual archetype
    Qorv::Vector3 mPersistantEffectOffset{0.0f, 0.0f, 0.0f};
    void* mpPersistantEMPEffectArch = nullptr; // a visual archetype
    void* mpFireProjectileVib = nullptr;       // a CVibration
    void* mpNoAmmoVib = nullptr;               // a CVibration
    float mfTargetRangeLimit = 0.0f;
    STargetingParams mTargetingParams;

protected:
    uint32_t _onPostStuff() override;
    // What a block that fires a projectile of its own kind ends its link
    // with: the archetype its accessor found (null: none, or another kind)
    // is required; a missing one fails the link, logged.
    static uint32_t _requireProjectile(const void* archetype, const char* missing);
};
