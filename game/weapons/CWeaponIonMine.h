#pragma once
// The alien's ion mine. Holding the trigger charges a throw (up to "Max
// Charge Time"), with a rising hum and a rumble; the release throws one ion
// bolt at the speed worked out at the last charging update, steepened
// upward. While a bolt is out the next press does nothing and its release
// detonates the bolt. The bolt's explosion follows set 1 of the upgradeable;
// set 0 raises the maximum ammunition and refills it.
#include <cstdint>

#include "framework/object/CGameObjectListener.h"
#include "framework/object/PlaceableClass.h"
#include "game/state/CInventoryManager.h"
#include "game/weapons/CWeapon.h"

class CParamBlockWeaponIonMine;
class CProjectileIonBolt;
class CSound;

class CWeaponIonMine : public CWeapon, public CGameObjectListener
{
public:
    static constexpr CInventoryManager::EUpgradeable kUpgradeable = CInventoryManager::kUpgradeableIonDetonator;
    static constexpr unsigned short kUpgradeSetAmmo = 0;
    static constexpr unsigned short kUpgradeSetExplosion = 1;

    CWeaponIonMine() { mbAmmoUsing = true; }
    QORV_RUNTIME_CLASS(CWeaponIonMine)
    // Stops listening to a bolt out, gives up the upgrade callback, destroys the hum.
    ~CWeaponIonMine() override;

    bool IsRequestingFaceTarget() override { return mbFaceTarget; }
    bool IsPointerAutoAimEnabled() override { return false; }
    // 0 while a bolt is out or the trigger is not held.
    float GetChargePercentage() override;
    // While charging, only when out of ammunition.
    bool IsAmmoUsingWeapon() override;
    // The speed of the last charging update (0 before the first charge).
    float GetProjectileSpeed() override { return mfThrowSpeed; }

    void OnGameObjectDestroyed(CGameObject* object) override;

    const CParamBlockWeaponIonMine* GetTuning() const { return mpTuning; }
    CProjectileIonBolt* GetBolt() const { return mpBolt; }
    float GetChargeTime() const { return mfChargeTime; }
    CSound* GetChargeUpSound() const { return mpChargeSound; }

    // A new ammunition level refills the weapon; every upgrade shows the
    // alien's upgrade notice when the alien holds it. user: the weapon.
    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable which, unsigned short set, void* user);
    // The throw direction of an aim: horizon aims leave at atan 0.2, upward
    // aims are steepened, downward ones raised.
    static void CalcThrowDirection(Qorv::Vector3& out, const Qorv::Vector3& aim);

protected:
    void _update(float dt) override;
    void _switchFrom() override;
    void _triggerPress() override;
    void _triggerRelease() override;
    void _triggerCancel() override;
    uint32_t _getMaxAmmo() override;
    // False for a block of any other class (it is still kept as the base's).
    bool _setWeaponParams(const CParamBlockWeapon* params) override;
    void _initProjectile(CSimpleProjectile* projectile) override;
    void _calcProjectileAimVector(Qorv::Vector3& out) override { CalcThrowDirection(out, mAimDirection); }

private:
    static unsigned int _level(unsigned short set);
    void _createSounds();
    void _stopChargeSound();
    void _finishChargeRumble();
    void _forgetBolt();
    // "Max Charge Time", or 0 when the data gives none worth dividing by.
    float _maxChargeTime() const;

    const CParamBlockWeaponIonMine* mpTuning = nullptr;
    float mfChargeTime = 0.0f;
    CProjectileIonBolt* mpBolt = nullptr;
    float mfThrowSpeed = 0.0f;
    CSound* mpChargeSound = nullptr;
    bool mbFaceTarget = false;
};
