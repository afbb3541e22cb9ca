#pragma once
// The saucer's charge-and-fire weapon: one class for the phase splitter and
// the sonic boom, told apart only by the mark the saucer's tuning block puts
// on their blocks (it picks the upgradeable, and so the level). While the
// trigger is held and the saucer lets it act it fires one splitter charge
// each time the fire delay has run out; the time since the last shot is its
// charge. A press before the delay has run out gives the not-ready cue and no
// shot. Every update it casts its target ray (layer 6, its own system group)
// and puts the reticule at the point it finds. Levels are read at each shot.
#include <cstdint>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "game/state/CInventoryManager.h"
#include "game/vehicles/ufo/CWeaponUfo.h"

namespace Qorv {
class Camera;
class GfxObject;
} // namespace Qorv

class CParamBlockWeaponSplitter;

class CWeaponPhaseSplitter : public CWeaponUfo
{
public:
    static constexpr uint32_t kTargetRayLayer = 6;
    // Below this fire delay (s) the weapon always reads fully charged.
    static constexpr float kMinChargeDelay = 0.0001f;

    CWeaponPhaseSplitter();
    QORV_RUNTIME_CLASS(CWeaponPhaseSplitter)
    // Frees the reticule and gives up the upgrade callback.
    ~CWeaponPhaseSplitter() override;

    // Draws the reticule while the saucer lets the weapon act.
    void Render() override;
    // Seconds since the last shot over the fire delay while the delay runs; 1 otherwise.
    float GetChargePercentage() override;
    // The saucer's render hooks, passed on to the reticule.
    void PreRenderUpdate(float dt);
    void PerCameraPreRender(Qorv::Camera& camera);

    // Only the saucer's upgrade notice: levels are read at each shot. user: the weapon.
    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable which, unsigned short set, void* user);

    const CParamBlockWeaponSplitter* GetTuning() const { return mpTuning; }
    // The upgrade set-0 level of the block's upgradeable, within the block's four levels.
    unsigned int GetLevel() const;
    const Qorv::Vector3& GetTargetPoint() const { return mTargetPoint; }
    uint16_t GetSystemGroup() const { return muSystemGroup; }
    Qorv::GfxObject* GetReticule() const { return mpReticule; }
    const Qorv::Matrix4& GetReticuleMatrix() const { return mReticuleMatrix; }

protected:
    void _update(float dt) override;
    void _triggerPress() override;
    // Ends the burst: neither held nor firing afterwards.
    void _triggerRelease() override;
    void _EMPEffectOn() override;
    void _EMPEffectOff() override;
    // False for a block of any other class.
    bool _setWeaponParams(const CParamBlockWeapon* params) override;
    void _doFireEffects(const Qorv::Vector3& pos) override;
    // A held trigger waits for the delay silently.
    void _handleCanNotFireProjectile() override {}
    void _initProjectile(CSimpleProjectile* projectile) override;

private:
    void _findTargetPoint();
    void _updateRenderObjects();
    void _releaseUpgradeCallback();
    void _pauseIdleAnim(bool pause);

    const CParamBlockWeaponSplitter* mpTuning = nullptr;
    Qorv::Vector3 mTargetPoint{0.0f, 0.0f, 0.0f};
    uint16_t muSystemGroup = 0;
    Qorv::GfxObject* mpReticule = nullptr; // owned
    Qorv::Matrix4 mReticuleMatrix = Qorv::Matrix4::IDENTITY;
    CInventoryManager::EUpgradeable meRegistered = CInventoryManager::kUpgradeablePhaseSplit;
    bool mbRegistered = false;
};
