// Temporary bodies of the alien's ground motion and jump/jetpack until their
// own source files land; each is removed as its real body arrives.
#include "game/player/CGameOidZeth.h"

// ---- ground motion ----

void CGameOidZeth::_motionUpdate(float) {}

float CGameOidZeth::_getDesiredFacing(bool& ruleApplies)
{
    ruleApplies = false;
    return mfMotionYaw;
}

bool CGameOidZeth::_resolveCollision(float, Qorv::Vector3&)
{
    return true;
}

bool CGameOidZeth::_groundStateIsAirborne() const
{
    return mGroundState.IsAirborne();
}

void CGameOidZeth::_updateVehicleRiding(float) {}

void CGameOidZeth::_onCollidedProjectile(CProjectile*) {}

void CGameOidZeth::GetVelocity(Qorv::Vector3& out) const
{
    out = mVelocity;
}

void CGameOidZeth::SetControlPos(const Qorv::Vector3& pos)
{
    mPosition = pos;
}

void CGameOidZeth::SetMotionVelocity(const Qorv::Vector3&) {}

void CGameOidZeth::MotionControllerDone(bool) {}

void CGameOidZeth::BodyEnter(CRigidBodyOwner*) {}

bool CGameOidZeth::OnOutsideCollisionWorld(CGameRigidBody*)
{
    return false;
}

// ---- jump and jetpack ----

void CGameOidZeth::_jumpCheck() {}

void CGameOidZeth::_jetpackManage(float) {}

void CGameOidZeth::_manageJump(float) {}

bool CGameOidZeth::_jetpackInitialize()
{
    mfJetpackPutAwayDelay = 0.0f;
    return true;
}

void CGameOidZeth::_jetpackDestroy() {}

void CGameOidZeth::SetControlledJetpack(bool on)
{
    mFlagsA.mbControlledJetpack = on;
    mFlagsB.mbJetpackThrusting = on;
}
