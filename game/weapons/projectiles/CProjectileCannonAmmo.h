#pragma once
// A cannon shell: a falling physics projectile that explodes as soon as
// anything comes within its proximity range (a keyframed sphere trigger zone
// that follows it, owned and destroyed with it), and that, when its archetype
// asks for it, predicts where it lands so that the missile warning marks the
// spot in advance. The prediction is the flat-ground range of the arc from
// the launch point, refined by a ray along the falling direction (on the
// shells' layer, then on the ground layer when that meets nothing); a shell
// whose point lies outside the cube of half-size 200 about the origin, or that
// flies under no downward gravity, is not announced.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "game/weapons/projectiles/CProjectile.h"

class CProjectileCannonAmmoArchetype;
class CTriggerZone;
namespace Qorv {
class Event;
}

class CProjectileCannonAmmo : public CProjectile
{
public:
    static constexpr uint32_t kProximityFilter = 15;
    static constexpr float kWarningHalfSize = 200.0f;
    static constexpr uint32_t kRefineRayLayer = 7;
    static constexpr float kRefineRayHalfLength = 50.0f;

    CProjectileCannonAmmo() = default;
    QORV_RUNTIME_CLASS(CProjectileCannonAmmo)
    ~CProjectileCannonAmmo() override;

    void Initialize(const Qorv::Vector3& pos, const Qorv::Vector3& dir, float range, float speed, const CGameOid* firer,
                    CParamBlockSimpleProjectileFX* fx) override;
    bool Update(float dt) override;

    // Refines the predicted landing point with a ray and gives it with the
    // flight time in seconds. False, leaving both alone, when the shell has no
    // prediction (gravity not downward).
    bool CalculatePredictedImpactPositionAndFlightTime(Qorv::Vector3& position, float& time);

    // The proximity zone's enter event; data is the shell.
    static void EnterProximity(Qorv::Event& event, void* data);

    bool HasPrediction() const { return mbHasPrediction; }
    const Qorv::Vector3& GetPredictedImpact() const { return mPredictedImpact; }
    CTriggerZone* GetProximityZone() const { return mpZone; }

protected:
    uint32_t _onInit() override;
    void _enterProximity();

private:
    void _predictLanding();
    void _destroyZone();

    const CProjectileCannonAmmoArchetype* mpCannonArchetype = nullptr;
    CTriggerZone* mpZone = nullptr;
    Qorv::Vector3 mPredictedImpact{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mLaunchDirection{0.0f, 0.0f, 1.0f};
    float mfLaunchSpeed = 0.0f;
    bool mbHasPrediction = false;
};
