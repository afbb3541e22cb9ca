/*
 * Takes a player's avatar through enabling, activation, rendering, physics and teleports. Activate
 * either runs _doActivate at once or marks the activation pending and enables the object, and
 * _onEnable then finishes it; Deactivate and _onDisable both go through _doDeactivate. Flags
 * record what is registered, added or created, which lets the paired calls skip work already done.
 * mPosition and mfYaw are the pose handed to the physics body, while UpdateFromPhysicsBody goes
 * the other way and reads them back from it.
 */
#include "game/actors/CGameOidAvatar.h"

#include "engine/collision/CollisionFilter.h"
#include "engine/collision/GroundFindPhantom.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "framework/anim/CAnimObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/visual/CRenderWorld.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayer.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAvatar)
QORV_DEFINE_GETAS(CGameOidAvatar, CGameOid)

namespace {

// The next system group of the physics manager's filter; 0 without a filter.
uint16_t NewAvatarSystemGroup()
{
    return PhysicsManager::gpFilter ? static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup()) : 0;
}

} // namespace

CGameOidAvatar::CGameOidAvatar(bool disableWhenDeactivated)
    : muAvatarFlags(disableWhenDeactivated ? kAvatarFlagDisableWhenDeactivated : 0),
      muISectCollisionGroup(NewAvatarSystemGroup())
{
}

CGameOidAvatar::~CGameOidAvatar()
{
    // Nothing may keep a pointer to a destroyed renderable.
    if ((muAvatarFlags & kAvatarFlagRenderRegistered) && CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(this);
    // The phantom leaves the physics manager before it is freed, since the removal still needs the
    // object.
    RemoveRaycastPhantom();
    mpRaycastPhantom.reset();
}

void CGameOidAvatar::Kill()
{
    // Goes through TakeDamage, so a kill has no effect while damage is switched off; otherwise the
    // subclass gets a hit worth all the current health.
    TakeDamage(GetHealth(), kDamageActionPlain, kDamageStandard, mPosition, kInflictorNone);
}

void CGameOidAvatar::GetProvidedRot(Qorv::Quat& rot) const
{
    Qorv::muBuildQuatFromYaw(rot, mfYaw);
}

int CGameOidAvatar::GetPlayerId() const
{
    return mpPlayer ? mpPlayer->GetPlayerId() : -1;
}

CLocalPlayer* CGameOidAvatar::GetLocalPlayer() const
{
    return mpPlayer ? static_cast<CLocalPlayer*>(mpPlayer->GetAs(&CLocalPlayer::s_ClassInfo)) : nullptr;
}

// ---- activation ----

void CGameOidAvatar::Activate(CPlayer* player)
{
    if (muAvatarFlags & kAvatarFlagActive)
        return;
    // Stored before the branch, as _doActivate takes the player from here on both paths.
    mpPendingPlayer = player;
    if (IsEnabled())
    {
        _doActivate();
        return;
    }
    // Set before Enable, because _onEnable looks at this flag to decide whether to activate.
    muAvatarFlags |= kAvatarFlagActivationPending;
    Enable();
}

void CGameOidAvatar::Deactivate()
{
    const bool disable = (muAvatarFlags & kAvatarFlagDisableWhenDeactivated) != 0;
    if (muAvatarFlags & kAvatarFlagActive)
    {
        _doDeactivate();
        // _doDeactivate has cleared the active flag by now, so _onDisable will not deactivate a
        // second time.
        if (disable)
            Disable();
    }
    else if ((muAvatarFlags & kAvatarFlagActivationPending) && disable)
    {
        Disable();
    }
    // Cleared on each path, so a cancelled activation cannot start at a later enable.
    muAvatarFlags &= ~kAvatarFlagActivationPending;
}

void CGameOidAvatar::_doActivate()
{
    // A level without collision has no physics world: nothing would hold the
    // spatial-query bodies, so none are made.
    if (PhysicsManager::gpWorld)
        mISect.Enable(mPosition, mfISectRadius, mfISectSize, kISectLayer, muISectCollisionGroup, this,
                      ISECT_CATEGORY_0, true);
    _registerForUpdates();
    // Built once and kept: deactivation takes the phantom out of the world but does not free it,
    // so the next activation adds the same one.
    if (!mpRaycastPhantom && PhysicsManager::gpWorld)
        mpRaycastPhantom.reset(
            ISect::CreateGroundFindPhantom(mPosition, mfISectRadius, kGroundPhantomLayer, muISectCollisionGroup));
    AddRaycastPhantom();
    if (mpAnimOb && mpAnimOb->GetDynamicShadow())
        mpAnimOb->GetDynamicShadow()->SetShadowDistance(kDynamicShadowDistance);
    // The player is in place before _onActivate, so the subclass can ask for it there; the active
    // flag is set only after that hook.
    mpPlayer = mpPendingPlayer;
    _onActivate();
    muAvatarFlags = static_cast<uint8_t>((muAvatarFlags & ~kAvatarFlagActivationPending) | kAvatarFlagActive);
    _setupMinimap();
}

void CGameOidAvatar::_doDeactivate()
{
    // The active flag goes first, while mpPlayer lasts until the end so that _onDeactivate can
    // still use it.
    muAvatarFlags &= ~kAvatarFlagActive;
    _onDeactivate();
    mISect.Disable();
    if (mbBodyInWorld)
        mPhysicsBody.SetVelocity(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    if (mbBodyDynamic)
        DisableDynamics();
    RemoveRaycastPhantom();
    if (!mbKeepUpdating)
        _unregisterForUpdates();
    mpPlayer = nullptr;
}

void CGameOidAvatar::_onEnable()
{
    CGameOid::_onEnable();
    EnableRender();
    if (mbKeepUpdating)
        _registerForUpdates();
    if (muAvatarFlags & kAvatarFlagActivationPending)
        _doActivate();
}

void CGameOidAvatar::_onDisable()
{
    if (muAvatarFlags & kAvatarFlagActive)
        _doDeactivate();
    // Done even when mbKeepUpdating is set: that flag keeps updates through deactivation, not
    // through disabling.
    _unregisterForUpdates();
    DisableRender();
    CGameOid::_onDisable();
}

void CGameOidAvatar::_registerForUpdates()
{
    // Without an update manager the flag stays false, so a later call can still register.
    if (mbRegisteredForUpdates || !CUpdateManager::spCurrent)
        return;
    CUpdateManager::spCurrent->ActivateObject(this);
    mbRegisteredForUpdates = true;
}

void CGameOidAvatar::_unregisterForUpdates()
{
    if (!mbRegisteredForUpdates)
        return;
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    mbRegisteredForUpdates = false;
}

// ---- rendering ----

void CGameOidAvatar::EnableRender()
{
    if (muAvatarFlags & kAvatarFlagRenderRegistered)
        return;
    if (CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->RegisterObject(this);
    if (mpAnimOb)
        mpAnimOb->Enable();
    muAvatarFlags |= kAvatarFlagRenderRegistered;
}

void CGameOidAvatar::DisableRender()
{
    if (!(muAvatarFlags & kAvatarFlagRenderRegistered))
        return;
    if (CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(this);
    if (mpAnimOb)
        mpAnimOb->Disable();
    muAvatarFlags &= ~kAvatarFlagRenderRegistered;
}

// ---- physics ----

void CGameOidAvatar::InitWalkerPhysics(const CPhysicsParams* params, uint32_t filterInfo, float size, float radius)
{
    _initPhysics(params, filterInfo, size, radius, true);
}

void CGameOidAvatar::InitFlyerPhysics(const CPhysicsParams* params, uint32_t filterInfo, float size, float radius)
{
    _initPhysics(params, filterInfo, size, radius, false);
}

void CGameOidAvatar::_initPhysics(const CPhysicsParams* params, uint32_t filterInfo, float size, float radius,
                                  bool walker)
{
    // Only the pointer is kept, so the parameters must outlive their use in CreatePhysicsBody and
    // EnablePhysicsBody. The body itself is made later.
    mpPhysicsParams = params;
    muCollisionFilterInfo = filterInfo;
    mbWalker = walker;
    mfISectRadius = radius;
    mfISectSize = size;
    mISect.mfRadius = size;
    mISect.Teleport(mPosition, radius);
}

void CGameOidAvatar::CreatePhysicsBody()
{
    if (mbBodyCreated)
        return;
    muBodyCollisionGroup = NewAvatarSystemGroup();
    // A failed setup leaves the flag false, so the next EnablePhysicsBody tries again with a new
    // group.
    mbBodyCreated = mPhysicsBody.SetupPhysicsBody(mpPhysicsParams, muCollisionFilterInfo, muBodyCollisionGroup, this, 0);
}

void CGameOidAvatar::EnablePhysicsBody()
{
    if (mbBodyInWorld)
        return;
    if (!mbBodyCreated)
        CreatePhysicsBody();
    if (!mbBodyCreated)
        return; // no parameters, or no shape: the avatar moves without a body
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, mfYaw);
    // Pose and zero velocities are set before Add, so the body enters the world where the avatar
    // stands and carries no speed from an earlier stay.
    mPhysicsBody.SetPos(mPosition);
    mPhysicsBody.SetRot(rot);
    mPhysicsBody.SetVelocity(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    mPhysicsBody.SetAngularVelocity(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    mPhysicsBody.Add();
    mbBodyInWorld = mPhysicsBody.IsAdded();
    mbBodyDynamic = false;
    // EnableDynamics ignores a body outside the world, so it comes after mbBodyInWorld is known;
    // null keeps the zero velocity set above.
    if (mbBodyInWorld && mpPhysicsParams->muMotionType == CPhysicsParams::kMotionDynamic)
        EnableDynamics(nullptr);
}

void CGameOidAvatar::DisablePhysicsBody()
{
    if (!mbBodyInWorld)
        return;
    // The body leaves the world but mbBodyCreated stays set, so EnablePhysicsBody can add it again
    // without a new setup.
    mPhysicsBody.Remove();
    mbBodyInWorld = false;
}

void CGameOidAvatar::EnableDynamics(const Qorv::Vector3* velocity)
{
    if (!mbBodyInWorld)
        return;
    mbBodyDynamic = true;
    mPhysicsBody.ChangeMotionType(CPhysicsParams::kMotionDynamic);
    if (velocity)
        mPhysicsBody.SetVelocity(*velocity);
}

void CGameOidAvatar::DisableDynamics()
{
    mbBodyDynamic = false;
    mPhysicsBody.ChangeMotionType(CPhysicsParams::kMotionKeyframed);
}

void CGameOidAvatar::UpdatePhysicsBody(float dt)
{
    if (!mbBodyInWorld)
        return;
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, mfYaw);
    mPhysicsBody.UpdateBody(mPosition, rot, dt);
}

void CGameOidAvatar::UpdateFromPhysicsBody()
{
    if (!mbBodyInWorld)
        return;
    Qorv::Quat rot;
    mPhysicsBody.GetRot(rot);
    // The body leads here, and only its yaw is kept; pitch and roll are dropped.
    mfYaw = Qorv::muGetYawFromQuat(rot);
    mPhysicsBody.GetPos(mPosition);
}

void CGameOidAvatar::AddRaycastPhantom()
{
    if (mbRaycastPhantomAdded || !mpRaycastPhantom)
        return;
    // Counts as added only if the manager returned a phantom; otherwise a later call tries again.
    mbRaycastPhantomAdded = PhysicsManager::AddPhantom(mpRaycastPhantom->GetKitPhantom()) != nullptr;
}

void CGameOidAvatar::RemoveRaycastPhantom()
{
    if (!mbRaycastPhantomAdded)
        return;
    if (mpRaycastPhantom)
        PhysicsManager::RemovePhantom(mpRaycastPhantom->GetKitPhantom());
    mbRaycastPhantomAdded = false;
}

// ---- teleport ----

void CGameOidAvatar::_doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity)
{
    mPosition = pos;
    if (mbBodyInWorld)
        mPhysicsBody.SetPos(pos);
    mISect.Teleport(pos, mfISectRadius);
    if (mpAnimOb)
        mpAnimOb->ControlTeleport(pos, velocity);
}

void CGameOidAvatar::_doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity)
{
    mPosition = pos;
    mfYaw = Qorv::muGetYawFromQuat(rot);
    if (mbBodyInWorld)
    {
        // The body gets a rotation rebuilt from the yaw alone, while the anim object receives rot
        // in full.
        Qorv::Quat yawRot;
        Qorv::muBuildQuatFromYaw(yawRot, mfYaw);
        mPhysicsBody.SetPosRot(pos, yawRot);
    }
    mISect.Teleport(pos, mfISectRadius);
    if (mpAnimOb)
        mpAnimOb->ControlTeleport(pos, rot, velocity);
}
