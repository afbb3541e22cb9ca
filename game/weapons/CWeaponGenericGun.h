#pragma once
// The gun of AI humans, armed cars and tanks. It fires one projectile when its
// trigger is released (a cancelled trigger fires nothing), holds a magazine
// that its owner reloads, and works out a launch angle and speed for a lobbed
// shot at a distance. Its firing rule looks only at the fire delay, the
// ammunition count ("Infinite Ammo" aside) and the magazine.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeaponGenericGun.h"
#include "game/weapons/CWeapon.h"

class CWeaponGenericGun : public CWeapon
{
public:
    // Gravity of a lobbed shot's arc, units per second squared.
    static constexpr float kLobGravity = 9.8f;
    // Lobbed shots leave a little slower than the arc needs.
    static constexpr float kLobSpeedFactor = 0.96f;
    // The squared speed when the arc has none (angle past 90 degrees, or flat).
    static constexpr float kLobFallbackSpeedSquared = 9.0f;

    CWeaponGenericGun() = default;
    QORV_RUNTIME_CLASS(CWeaponGenericGun)
    ~CWeaponGenericGun() override;

    // The pitch of a lobbed shot at distance, in radians: a random angle
    // between the block's launch angles, and the speed that lands it there in
    // force from then on. Both angles 0: 0, and the speed is left alone.
    float CalculateAimPitch(float distance) override;
    bool NeedsToReload() override;
    // Loads a full magazine at once.
    void Reload() override;
    float GetProjectileSpeed() override;
    // Shots leave at this speed from now on (an AI's launch speed), until the
    // next lob works out its own.
    void SetProjectileSpeedOverride(float speed)
    {
        mfLobbedSpeed = speed;
        mbLobbedSpeedInForce = true;
    }

    const CParamBlockWeaponGenericGun* GetParamBlock() const { return mpParamBlock; }
    uint32_t GetShotsLoaded() const { return muShotsLoaded; }
    bool IsLobbedSpeedInForce() const { return mbLobbedSpeedInForce; }
    float GetLobbedSpeed() const { return mfLobbedSpeed; }

protected:
    void _update(float dt) override;
    void _triggerPress() override {}
    void _triggerRelease() override;
    void _triggerCancel() override {}
    // False for a block of any other class (it is still kept as the base's).
    bool _setWeaponParams(const CParamBlockWeapon* params) override;
    bool _canFireProjectile() override;
    void _useAmmo() override;

private:
    const CParamBlockWeaponGenericGun* mpParamBlock = nullptr;
    uint32_t muShotsLoaded = 1;
    float mfLobbedSpeed = 0.0f;
    bool mbLobbedSpeedInForce = false;
};
