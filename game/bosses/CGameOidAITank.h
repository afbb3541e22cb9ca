#pragma once
// A tank: an armed car whose weapon is always a generic gun, made at
// initialisation from its tank block's "Weapon Params". A least body, as the
// armed car is; "Turret" marks a fixed turret. Its turrets keep the angles an
// attack asks for and their current yaws relative to the hull, but do not
// turn by themselves yet; it has no secondary gun yet, so the secondary
// weapon sits at the tank's origin, answers speed 1 without gravity and
// fires nothing. Scripts switch either weapon off and on.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "game/bosses/CGameOidAICarArmed.h"

class CParamBlockAITank;

class CGameOidAITank : public CGameOidAICarArmed
{
public:
    CGameOidAITank() { SetGameOidType(kTagTank); }
    QORV_RUNTIME_CLASS(CGameOidAITank)
    ~CGameOidAITank() override;

    // The tank block the tank was made from, or null.
    const CParamBlockAITank* GetTankParams() const;

    // ---- turrets: yaws relative to the hull, radians ----
    float GetTurretYaw() const { return mfTurretYaw; }
    float GetSecondaryTurretYaw() const { return mfSecondaryTurretYaw; }
    void SetTurretYaw(float yaw) { mfTurretYaw = yaw; }
    void SetSecondaryTurretYaw(float yaw) { mfSecondaryTurretYaw = yaw; }
    // The world angles the turret and the secondary weapon are asked to take;
    // the game clock of the request is stamped.
    void AIDesireMoveTurret(float yaw, float pitch);
    void AIDesireMoveSecondaryWeapon(float yaw, float pitch);
    float GetTurretTargetYaw() const { return mfTurretTargetYaw; }
    float GetTurretTargetPitch() const { return mfTurretTargetPitch; }
    uint32_t GetTurretRequestTime() const { return muTurretRequestTime; }
    float GetSecondaryTargetYaw() const { return mfSecondaryTargetYaw; }
    float GetSecondaryTargetPitch() const { return mfSecondaryTargetPitch; }
    uint32_t GetSecondaryRequestTime() const { return muSecondaryRequestTime; }

    // ---- weapons ----
    // The main weapon's position and where its shots start (the tank's
    // origin without a weapon).
    Qorv::Vector3 GetMainWeaponPosition() const;
    void GetMainWeaponProjectileStartPosition(Qorv::Vector3& out) const;
    Qorv::Vector3 GetSecondaryWeaponPosition() const { return GetPosition(); }
    void GetSecondaryWeaponProjectileStartPosition(Qorv::Vector3& out) const { out = GetPosition(); }
    float GetSecondaryBaseProjectileSpeed() const { return 1.0f; }
    float GetMaxSecondaryProjectileSpeed() const { return 1.0f; }
    bool IsSecondaryProjectileUsingGravity() const { return false; }
    // Fires the secondary weapon at the launch speed while it is enabled;
    // counted until the tank carries one.
    void AIDesireSecondaryRangeAttack(float speed);
    uint32_t GetSecondaryShotRequests() const { return muSecondaryShotRequests; }
    // Both weapons start enabled. A disabled main weapon has its trigger
    // released and makes no attack of its own; a disabled secondary one
    // takes no shot requests.
    void EnableWeapon(bool on);
    void EnableSecondaryWeapon(bool on) { mbSecondaryWeaponEnabled = on; }
    bool IsWeaponEnabled() const { return mbWeaponEnabled; }
    bool IsSecondaryWeaponEnabled() const { return mbSecondaryWeaponEnabled; }

    void PreCollideUpdate(float dt) override;

protected:
    // With "Can Turn In Place" the tank slows to a stop to turn once its
    // heading is a quarter turn or more off.
    float _getSpeedMultiplierForTurningInPlace(float yawError) const override;
    // A fixed turret's body is not dynamic while Moving.
    bool _isMovingStateDynamic() const override;
    // Makes and initialises the generic gun.
    void _arm() override;
    // The main gun fires along the turret's wanted world angles.
    void _aimRequestedShot() override;

private:
    float mfTurretYaw = 0.0f;
    float mfSecondaryTurretYaw = 0.0f;
    float mfTurretTargetYaw = 0.0f;
    float mfTurretTargetPitch = 0.0f;
    uint32_t muTurretRequestTime = 0;
    float mfSecondaryTargetYaw = 0.0f;
    float mfSecondaryTargetPitch = 0.0f;
    uint32_t muSecondaryRequestTime = 0;
    uint32_t muSecondaryShotRequests = 0;
    bool mbWeaponEnabled = true;
    bool mbSecondaryWeaponEnabled = true;
};
