#pragma once
// The avatar a local player drives: the direct base of the on-foot alien, the
// saucer and the mech. A least body: it marks the avatar dead when it dies,
// answers the weapon-selection hooks with "none" and leaves the camera's
// look-at point and the EMP reactions to the subclasses.
#include <cstdint>

#include "game/player/CGameOidAvatar.h"

class CGameOidLocalAvatar : public CGameOidAvatar
{
public:
    // The kind of respawn handed to Respawn.
    enum ERespawnType : int
    {
        kRespawnAtLandingPad = 0, // the saucer drops the alien off
        kRespawnAtPoint = 1,      // a respawn point or the start position
    };
    static constexpr uint32_t kStateFlagDead = 0x1;

    explicit CGameOidLocalAvatar(bool disableWhenDeactivated) : CGameOidAvatar(disableWhenDeactivated) {}
    QORV_RUNTIME_CLASS(CGameOidLocalAvatar)

    // The actor's death, then the dead mark and no health.
    void Die(EInflictorType inflictor) override;

    // The point and yaw the avatar camera looks at.
    virtual void GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw) = 0;
    virtual bool IsWeaponSelectorActive() const { return false; }
    // Called every frame while the player's weapon selection is open.
    virtual void WeaponSelectUpdate(float dt) {}

    bool IsAvatarDead() const { return (muStateFlags & kStateFlagDead) != 0; }
    // Clears the dead mark and restores full health.
    virtual void ResetAvatar();

protected:
    virtual void _onEMPEffectOn() {}
    virtual void _onEMPEffectOff() {}
};
