/*
 * Runs the base projectile step, then turns and places the mesh and moves the effect to the new
 * position. Contact with the world sets the dead flag; other contacts only play the sound here.
 */
#include "game/weapons/projectiles/CProjectileGrenade.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/VectorMath.h"
#include "framework/effect/CEffect.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/visual/CMesh.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileGrenade)
QORV_DEFINE_GETAS(CProjectileGrenade, CProjectile)

namespace {

constexpr float kGrenadeTwoPi = 6.28318530718f;

} // namespace

CProjectileGrenade::~CProjectileGrenade() = default;

bool CProjectileGrenade::Update(float dt)
{
    if (!CProjectile::Update(dt))
        return false;
    if (mpMesh)
    {
        // At dt = 1/60 a step is 0.21 radians, or 30 frames a turn. One subtraction suffices while
        // dt is at most half a second.
        mfSpinAngle += kTurnsPerSecond * kGrenadeTwoPi * dt;
        if (mfSpinAngle > kGrenadeTwoPi)
            mfSpinAngle -= kGrenadeTwoPi;
        Qorv::Quat spin;
        Qorv::QuatFromAxisAngle(spin, Qorv::VectorNormalisedOrZ(mDirection), mfSpinAngle);
        mpMesh->SetRot(spin);
        mpMesh->SetPos(mPosition);
    }
    if (mpEffect)
        mpEffect->SetPos(mPosition);
    return true;
}

void CProjectileGrenade::_onBodyEnter(SBodyEnterData* data)
{
    _playCollisionSound(data);
    // The level's own collision is the world even though it owns its bodies.
    CRigidBodyOwner* owner = data && data->mpBody ? data->mpBody->GetOwner() : nullptr;
    // Missing data or a missing body also counts as the world.
    if (!owner || owner->GetRigidBodyOwnerType() == kRigidBodyOwnerCollisionWorld)
        _setProjectileFlags(kFlagProjectileDead);
}
