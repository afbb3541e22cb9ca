#pragma once
// The generic gun's tuning: the weapon block with a magazine size, the launch
// angles of lobbed shots (degrees in the data, radians once loaded) and the
// projectile archetype and effects of each avatar row under this block's own
// labels. A block without the base row's archetype cannot fire and fails its
// link.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeapon.h"

class CParamBlockWeaponGenericGun : public CParamBlockWeapon
{
public:
    CParamBlockWeaponGenericGun() = default;
    QORV_PLACEABLE_CLASS(CParamBlockWeaponGenericGun)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponGenericGun)
    ~CParamBlockWeaponGenericGun() override;

    // "Max Ammo Loaded (0 for infinite)"; a negative size is 0.
    uint32_t GetMagazineSize() const { return miMaxAmmoLoaded > 0 ? static_cast<uint32_t>(miMaxAmmoLoaded) : 0u; }

    int32_t miMaxAmmoLoaded = 6;
    float mfLaunchAngleMin = 0.0f; // radians once loaded
    float mfLaunchAngleMax = 0.0f;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
};
