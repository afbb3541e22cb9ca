#pragma once
// A gaze of two burning eyes: the mech's heat beam and the rock-star boss's.
// While the trigger is held, one ray per update runs along the aim to the
// end of the base row's range (no water stops it); what it hits takes damage
// and, when that body has an owner, the props in a box around the end point
// take area damage (buildings none). Two fire beams run from the eyes, set
// sideways from the weapon by "Eye Separation", to the end point. Let go,
// the eyes draw thin lasers to the point the owner says the player aims at
// (up to what stands before it, within reach), and nothing when no aim is
// given. Damage and radius follow the heat beam's upgrade level at each use;
// only a weapon whose block carries the player-mech flag listens for
// upgrades and rebuilds its beams, visuals and sound.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/state/CInventoryManager.h"
#include "game/weapons/CBeamVisuals.h"
#include "game/weapons/CWeapon.h"

class CEffectFireBeam;
class CParamBlockWeaponHeatBeamEyes;
class CRigidBodyOwner;
class CSound;
class CVisual;

class CWeaponHeatBeamEyes : public CWeapon
{
public:
    static constexpr CInventoryManager::EUpgradeable kUpgradeable = CInventoryManager::kUpgradeableHeatBeamEyes;
    static constexpr uint32_t kCollisionLayer = 14;
    static constexpr int kMaxAreaProps = 128;
    static constexpr int kEyes = 2;

    CWeaponHeatBeamEyes();
    QORV_RUNTIME_CLASS(CWeaponHeatBeamEyes)
    ~CWeaponHeatBeamEyes() override;

    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable which, unsigned short set, void* weapon);

    // Where the player aims for the next update alone: idle, the lasers run to it.
    void SetAimPoint(const Qorv::Vector3& point)
    {
        mAimPoint = point;
        mbAimPointSet = true;
    }
    const CParamBlockWeaponHeatBeamEyes* GetTuning() const { return mpTuning; }
    const Qorv::Vector3& GetEndPoint() const { return mEndPoint; }
    uint16_t GetSystemGroup() const { return muSystemGroup; }
    // The eye a beam starts from, as placed by the latest update.
    const Qorv::Vector3& GetEye(int eye) const { return maEyes[eye]; }
    CEffectFireBeam* GetBeamRenderer(int eye) const { return mVisuals.GetBeam(eye); }
    CVisual* GetGroundFire() const { return mVisuals.GetGroundFire(); }
    CVisual* GetMuzzleFlash() const { return mVisuals.GetMuzzleFlash(); }
    CSound* GetBeamSound() const { return mVisuals.GetSound(); }

protected:
    void _update(float dt) override;
    bool _canSwitchFrom() override { return !IsWeaponFiring(); }
    void _switchFrom() override;
    void _switchTo() override;
    void _triggerPress() override;
    void _triggerRelease() override;
    // False without a heat-beam block or when its ground fire or muzzle flash cannot be made.
    bool _setWeaponParams(const CParamBlockWeapon* params) override;

private:
    unsigned int _level() const;
    // The ray of this update from the weapon, end point set; the owner of the body hit, or null.
    CRigidBodyOwner* _castRay(const Qorv::Vector3& direction, float length);
    float _range() const;
    // Towards the aim point, using it up; false without one.
    bool _fireTracer();
    // True when the body hit has an owner.
    bool _fireBeam(float damage, float buildingDamage);
    void _doAEDamage(float damage);
    void _damage(CGameOid* object, float amount);
    bool _initEffects();

    const CParamBlockWeaponHeatBeamEyes* mpTuning = nullptr;
    Qorv::Vector3 mEndPoint{1.0f, 0.0f, 1.0f};
    Qorv::Vector3 maEyes[kEyes];
    Qorv::Vector3 mAimPoint{0.0f, 0.0f, 0.0f};
    bool mbAimPointSet = false;
    uint16_t muSystemGroup = 0;
    CBeamVisuals mVisuals{kEyes};
    bool mbListening = false; // registered for upgrades
};
