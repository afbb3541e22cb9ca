#pragma once
// The saucer's death ray: a held beam, no projectile. Every update it casts
// one ray along the aim to the end of its range (stopped by what it hits or
// by a water surface it crosses). Idle, it draws a thin targeting laser to
// that point with a spinning reticule sized by the camera's height above it.
// Firing burns energy, damages what the ray hit and, when it hit anything or
// met water, every prop and then every building in a box around the end
// point; it draws the fire beam, ground fire at the end point and a muzzle
// flash. Energy comes back after a delay whenever the beam is off, even with
// another saucer weapon selected (the weapon manager runs PersistantUpdate).
// Upgrade set 0 of the death ray sets energy and recharge, set 1 damage and
// looks; a set-1 upgrade rebuilds the beam's effects and sound at once.
#include <cstdint>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "game/state/CInventoryManager.h"
#include "game/weapons/CBeamVisuals.h"
#include "game/vehicles/ufo/CWeaponUfo.h"

namespace Qorv {
class GfxObject;
} // namespace Qorv

class CEffectFireBeam;
class CGameOidUfo;
class CParamBlockWeaponFireBeam;
class CRigidBodyOwner;
class CSound;
class CVisual;

class CWeaponFireBeam : public CWeaponUfo
{
public:
    static constexpr CInventoryManager::EUpgradeable kUpgradeable = CInventoryManager::kUpgradeableDeathRay;
    static constexpr uint32_t kCollisionLayer = 11;
    static constexpr int kMaxAreaObjects = 128; // of each kind, per update

    // The closest hit of one beam cast.
    struct SBeamRayHit
    {
        bool mbHit = false;
        float mfFraction = 1.0f;
        CRigidBodyOwner* mpOwner = nullptr; // the hit body's owner; null for none
    };
    // from-to on the layer; bodies of the caster's own group are passed through.
    static SBeamRayHit CastBeamRay(const Qorv::Vector3& from, const Qorv::Vector3& to, uint32_t layer,
                                   uint16_t systemGroup);

    CWeaponFireBeam();
    QORV_RUNTIME_CLASS(CWeaponFireBeam)
    ~CWeaponFireBeam() override;

    // Energy comes back here, selected or not.
    void PersistantUpdate(float dt) override;
    // The reticule, while the saucer has the weapon enabled.
    void Render() override;
    // Energy over the set-0 level's capacity; 1 when that is 0.
    float GetChargePercentage() override;

    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable which, unsigned short set, void* weapon);

    const CParamBlockWeaponFireBeam* GetTuning() const { return mpTuning; }
    float GetEnergy() const { return mfEnergy; }
    void SetEnergy(float energy) { mfEnergy = energy; }
    float GetRechargeDelayCountdown() const { return mfRechargeDelay; }
    const Qorv::Vector3& GetEndPoint() const { return mEndPoint; }
    uint16_t GetSystemGroup() const { return muSystemGroup; }
    CEffectFireBeam* GetBeamRenderer() const { return mVisuals.GetBeam(0); }
    CVisual* GetGroundFire() const { return mVisuals.GetGroundFire(); }
    CVisual* GetMuzzleFlash() const { return mVisuals.GetMuzzleFlash(); }
    CSound* GetBeamSound() const { return mVisuals.GetSound(); }
    CSound* GetRechargeSound() const { return mpRechargeSound; }
    Qorv::GfxObject* GetReticule() const { return mpReticule; }
    const Qorv::Matrix4& GetReticuleMatrix() const { return mReticuleMatrix; }
    float GetReticuleSpinAngle() const { return mfReticuleSpinAngle; }
    // The scale of the latest update.
    float GetReticuleScale() const { return mfReticuleScale; }

protected:
    void _update(float dt) override;
    bool _canSwitchFrom() override;
    void _switchFrom() override;
    void _switchTo() override;
    void _triggerPress() override;
    void _triggerRelease() override;
    void _EMPEffectOn() override;
    void _EMPEffectOff() override;
    // False without a death-ray block or when its ground fire or muzzle flash cannot be made.
    bool _setWeaponParams(const CParamBlockWeapon* params) override;

private:
    unsigned int _level(unsigned int set) const;
    CGameOidUfo* _saucer() const;
    // The ray of this update; true when it hit a body. The end point is set either way.
    bool _castRay(CRigidBodyOwner*& owner, bool& clampedAtWater);
    void _fireTracer();
    // True when the ray hit anything or met water.
    bool _fireBeam(const float damage[2]);
    void _doAEDamage(const float damage[2]);
    // damage[0] for a building, damage[1] for any other prop, 0 for every other actor.
    void _doDamage(CGameOid* object, const float damage[2]);
    void _stopFiring();
    void _updateRenderObjectsPosAndRot(float dt);
    void _updateRenderObjectsScale();
    float _calcReticuleScale() const;
    bool _initEffects();
    void _destroySoundsEnergyUpgrade();
    void _createRechargeSound();

    const CParamBlockWeaponFireBeam* mpTuning = nullptr;
    float mfEnergy = 0.0f;
    float mfRechargeDelay = 0.0f; // seconds left before energy comes back
    Qorv::Vector3 mEndPoint{1.0f, 0.0f, 1.0f};
    uint16_t muSystemGroup = 0;
    CBeamVisuals mVisuals{1};
    CSound* mpRechargeSound = nullptr;
    Qorv::GfxObject* mpReticule = nullptr;
    Qorv::Matrix4 mReticuleMatrix = Qorv::Matrix4::IDENTITY;
    float mfReticuleSpinAngle = 0.0f; // radians, within [-pi, pi]
    float mfReticuleScale = 1.0f;
};
