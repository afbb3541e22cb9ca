#include "game/weapons/projectiles/CProjectileCannonAmmo.h"

#include <cmath>

#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/VectorMath.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "game/actors/CGameOid.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/MissileWarning.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileCannonAmmo)
QORV_DEFINE_GETAS(CProjectileCannonAmmo, CProjectile)

CProjectileCannonAmmo::~CProjectileCannonAmmo()
{
    _destroyZone();
}

void CProjectileCannonAmmo::_destroyZone()
{
    if (!mpZone)
        return;
    Qorv::UnregisterForEvent(mpZone->GetEnterEventID(), EnterProximity, this);
    CGameObject::DestroyObject(mpZone);
    mpZone = nullptr;
}

uint32_t CProjectileCannonAmmo::_onInit()
{
    const uint32_t result = CProjectile::_onInit();
    if (result != 0)
        return result;
    mpCannonArchetype = mpArchetype ? static_cast<const CProjectileCannonAmmoArchetype*>(
                                          mpArchetype->GetAs(&CProjectileCannonAmmoArchetype::s_ClassInfo))
                                    : nullptr;
    const float range = mpCannonArchetype ? mpCannonArchetype->mfProximityExplosionRange : 0.0f;
    _destroyZone();
    mpZone = new CTriggerZone(mPosition, Qorv::Quat(), Qorv::Vector3(range > 0.0f ? range : 0.0f, 0.0f, 0.0f),
                              kTriggerZoneSphere, kProximityFilter, static_cast<ETriggerZoneMotionType>(1));
    if (!mpZone)
        return 0;
    Qorv::RegisterForEvent(mpZone->GetEnterEventID(), EnterProximity, this);
    mpZone->Enable();
    return 0;
}

void CProjectileCannonAmmo::Initialize(const Qorv::Vector3& pos, const Qorv::Vector3& dir, float range, float speed,
                                       const CGameOid* firer, CParamBlockSimpleProjectileFX* fx)
{
    CProjectile::Initialize(pos, dir, range, speed, firer, fx);
    if (mpZone)
        mpZone->SetControlPos(pos);
    if (!mpCannonArchetype || !mpCannonArchetype->mbUseMissileWarning)
        return;
    mLaunchDirection = Qorv::VectorNormalisedOrZ(dir);
    mfLaunchSpeed = speed;
    _predictLanding();
    if (!mbHasPrediction)
        return;
    // A copy: the refinement below moves the prediction, and nearby warnings are
    // matched against the flat-ground point.
    const Qorv::Vector3 p = mPredictedImpact;
    const float h = kWarningHalfSize;
    if (!(p.x > -h && p.x < h && p.y > -h && p.y < h && p.z > -h && p.z < h))
        return;
    Qorv::Vector3 refined = p;
    float time = 0.0f;
    if (CalculatePredictedImpactPositionAndFlightTime(refined, time))
        MissileWarning::RegisterMissile(this, p, refined, time);
}

void CProjectileCannonAmmo::_predictLanding()
{
    const float g = PhysicsManager::GetGravity();
    // Under no downward gravity a shell never comes down: nothing to predict.
    mbHasPrediction = g < 0.0f;
    if (!mbHasPrediction)
        return;
    const Qorv::Vector3& d = mLaunchDirection;
    Qorv::Vector3 h(d.x, 0.0f, d.z);
    const float c = Qorv::VectorLength(h);
    h = c > 0.000001f ? h * (1.0f / c) : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    const float v = mfLaunchSpeed;
    const float reach = v * (v * 2.0f * c * d.y) / -g;
    mPredictedImpact = mPosition + h * reach;
}

bool CProjectileCannonAmmo::CalculatePredictedImpactPositionAndFlightTime(Qorv::Vector3& position, float& time)
{
    const float g = PhysicsManager::GetGravity();
    if (!mbHasPrediction || !(g < 0.0f))
        return false;
    const Qorv::Vector3& d = mLaunchDirection;
    const Qorv::Vector3 falling(d.x, -d.y, d.z);
    const Qorv::Vector3 from = mPredictedImpact - falling * kRefineRayHalfLength;
    const Qorv::Vector3 to = mPredictedImpact + falling * kRefineRayHalfLength;
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    ISect::SetCurrentRaycastLayer(kRefineRayLayer);
    bool found = ISect::DoRayISectWorld(from, to, hit, normal, nullptr, muSystemGroup);
    // The shells' layer meets only the first of the static world's layers; a
    // level whose ground lies on another (a collision world of one object is
    // all on the third) is met on the ground queries' layer, so that the
    // marker lies where the shell comes down, not in the air at launch height.
    if (!found)
    {
        ISect::SetCurrentRaycastLayer(ISect::GetGroundLayer());
        found = ISect::DoRayISectWorld(from, to, hit, normal, nullptr, muSystemGroup);
    }
    ISect::ResetCurrentRaycastLayer();
    if (found)
        mPredictedImpact = hit;
    position = mPredictedImpact;
    time = 2.0f * d.y * mfLaunchSpeed / -g;
    return true;
}

bool CProjectileCannonAmmo::Update(float dt)
{
    if (!CProjectile::Update(dt))
        return false;
    if (mpZone && dt > 0.0f)
        mpZone->UpdatePosRot(mPosition, Qorv::Quat(), dt);
    return true;
}

void CProjectileCannonAmmo::EnterProximity(Qorv::Event& event, void* data)
{
    auto* shell = static_cast<CProjectileCannonAmmo*>(data);
    if (!shell)
        return;
    // Its own body and the gun that fired it are always inside at the muzzle.
    const auto& trigger = static_cast<const CTriggerEvent&>(event);
    CRigidBodyOwner* other = trigger.mpBodyOwner;
    if (other == static_cast<CRigidBodyOwner*>(shell))
        return;
    if (other && shell->mpFirer && other->GetAs(&CGameOid::s_ClassInfo) == static_cast<const void*>(shell->mpFirer))
        return;
    // Trigger and sound zones are volumes the shell flies through, as its own body does.
    const int type = other ? other->GetRigidBodyOwnerType() : -1;
    if (type == kRigidBodyOwnerTriggerZone || type == kRigidBodyOwnerDSPTriggerZone)
        return;
    shell->_enterProximity();
}

void CProjectileCannonAmmo::_enterProximity()
{
    mbHitAProp = true;
    _setProjectileFlags(kFlagProjectileDead);
}
