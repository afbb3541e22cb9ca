#pragma once
// What the player drives: the on-foot alien ('MCCO'), the saucer ('UFO!') and
// the mech ('GORB') are avatars. A least body: the avatar classes come with
// the player's side; props already meet avatar bodies through this interface,
// which answers whether a player is driving the avatar and flashes the
// alien's shield.
#include "engine/collision/CRigidBodyOwner.h"
#include "game/props/CGameOid.h"

class CLocalPlayer;

class CGameOidAvatar : public CGameOid, public CRigidBodyOwner
{
public:
    QORV_RUNTIME_CLASS(CGameOidAvatar)

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerAvatar; }
    // A player is driving (flying) this avatar now.
    virtual bool IsActive() const { return false; }
    // The alien's shield answers a prop falling on it.
    virtual void FlashShield() {}
    // The local player whose avatar this is; null for none.
    virtual CLocalPlayer* GetPlayer() const { return nullptr; }
    // The on-foot alien is firing its weapon now.
    virtual bool IsFiring() const { return false; }
};
