#pragma once
// The avatar a local player drives: the direct base of the on-foot alien, the
// saucer and the mech. It keeps what the three share: health with damage,
// healing, a regeneration that waits after every hit, and death; the EMP
// state with its "EMPOn"/"EMPOff" events; rumble and controls through the
// controlling player; the world point under the pointer; the effect played
// while the avatar pushes against the invisible world boundary; respawning;
// and the car it stands on.
#include <cstdint>

#include "framework/object/EventDefinition.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/state/CGameObjectListenerHelper.h"
#include "game/state/ProtoControls.h"

namespace Qorv {
class Event;
}

class CCollisionMaterial;
class CEffectArchetype;
class CRidableVehicle;
class CGameOidGQAntenna;
class CPickupObject;
class CTriggerZone;
class CTriggerZoneSpecialAbduction;
class CVibration;
class CVibrationSequence;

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
    // An EMP time that lasts until it is cleared.
    static constexpr float kEMPUntilCleared = -1.0f;
    // The out-of-bounds timer away from the boundary: far past any interval,
    // so the first contact plays the effect at once.
    static constexpr float kOutOfBoundsTimerAway = 100.0f;
    // GetRecentlyFiredAt's answer for no recent shot at the point.
    static constexpr int kNotFiredAt = 2;
    // GetZethMode's answer outside psychokinesis.
    static constexpr int kZethModeNormal = 0;

    // The on-foot alien's zone bits that pads and the vehicles' action zones set.
    enum EZoneFlag : int
    {
        kZoneNone = -1,
        kZoneSaucerPad = 0,    // inside a saucer landing pad's zone
        kZoneSaucerAction = 1, // inside the saucer's enter/exit zone
        kZoneMechAction = 2,   // inside the mech's enter/exit zone
    };

    explicit CGameOidLocalAvatar(bool disableWhenDeactivated);
    // Unregisters the receivers of its EMP events and stops listening to its car.
    ~CGameOidLocalAvatar() override;
    QORV_RUNTIME_CLASS(CGameOidLocalAvatar)

    // The actor's death, then the dead mark, the end of a running EMP and no health.
    void Die(EInflictorType inflictor) override;

    // The point and yaw the avatar camera looks at.
    virtual void GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw) = 0;
    virtual bool IsWeaponSelectorActive() const { return false; }
    // Called every frame while the player's weapon selection is open.
    virtual void WeaponSelectUpdate(float dt) {}
    virtual bool CanAcceptPickup(CPickupObject*) { return false; }
    virtual void OfferPickup(CPickupObject*) {}
    virtual bool ShowTargetingReticule() const = 0;
    // Full health at the place, facing the yaw, still; the type is the subclasses'.
    virtual void Respawn(const Qorv::Vector3& pos, float yaw, ERespawnType type);
    // Clears the dead mark and restores full health.
    virtual void ResetAvatar();

    bool IsAvatarDead() const { return (muStateFlags & kStateFlagDead) != 0; }

    // What the rooms below the player and the vehicles ask of an avatar; the
    // defaults answer for one that has none of it. The on-foot alien's:
    virtual void OnWeaponUpgraded() {}
    // Which side the alien's last trigger press aimed past the point; kNotFiredAt without one.
    virtual int GetRecentlyFiredAt(const Qorv::Vector3& pos, float minDot, float* side) const { return kNotFiredAt; }
    virtual bool IsInBodysnatchMode() const { return false; }
    virtual CGameOid* GetBodySnatchTargetOid() const { return nullptr; }
    virtual void ReleaseBodySnatch() {}
    virtual void SetMotionVelocity(const Qorv::Vector3& velocity) {}
    // The HUD's mode index.
    virtual int GetZethMode() const { return kZethModeNormal; }
    virtual void SetZoneFlag(EZoneFlag zone, bool inside) {}
    // The mech's: its battery and the antenna on its back.
    virtual void AddCharge(float amount, bool scripted) {}
    virtual bool IsFullyCharged() const { return false; }
    virtual CGameOidGQAntenna* GetAntenna() const { return nullptr; }
    // The saucer's: the special abduction zone it flies into and out of.
    virtual void SpecialAbductionZoneEnter(CTriggerZoneSpecialAbduction* zone) {}
    virtual void SpecialAbductionZoneLeave(CTriggerZoneSpecialAbduction* zone) {}

    // The actor as the on-foot alien, or null.
    static CGameOidLocalAvatar* AsAlien(CGameOid* oid)
    {
        return oid && oid->IsKind(kKindAlien) ? static_cast<CGameOidLocalAvatar*>(oid) : nullptr;
    }

    // Adds the amount (negative hurts) and settles the health.
    void ModifyHealth(float delta, EInflictorType inflictor);
    // Once the delay since the last hit has run out, heals at the rate.
    void UpdateHealthRegen(float dt);
    void SetRegenParameters(float delay, float rate)
    {
        mfRegenDelay = delay;
        mfRegenRate = rate;
    }
    float GetRegenDelay() const { return mfRegenDelay; }
    float GetRegenCountdown() const { return mfRegenCountdown; }
    float GetRegenRate() const { return mfRegenRate; }

    // 0 ends a running EMP. Any other time (kEMPUntilCleared for one that
    // lasts) starts one, or restarts the running one's time without a second
    // "EMPOn"; ignored while dead, and a NaN time is refused.
    void SetEMPEffect(float seconds);
    // The tick of a running EMP: its time runs down and it ends at 0.
    void ManageEMPEffect(float dt);
    bool IsEMPActive() const { return mbEMPActive; }
    float GetEMPTimeLeft() const { return mfEMPTime; }

    // The near-camera fade: 0 nearer than near, 255 beyond far, linear
    // between; equal distances make a step at that distance.
    static unsigned char NearFadeAlpha(float distance, float nearDistance, float farDistance);
    // Plays the effect on first contact with the invisible boundary, then
    // once every interval while the contact lasts.
    void ManageOutOfBoundEffect(float dt, const CCollisionMaterial* material, const Qorv::Vector3& pos,
                                const Qorv::Vector3& heading);
    const CEffectArchetype* GetOutOfBoundEffect() const { return mpOutOfBoundEffect; }
    float GetOutOfBoundEffectInterval() const { return mfOutOfBoundInterval; }
    float GetOutOfBoundTimer() const { return mfOutOfBoundTimer; }

    // The car the avatar stands on; null once that car is destroyed.
    CRidableVehicle* GetRidingVehicle() const;

    // Trigger-zone handlers the saucer and the mech register: when the on-foot
    // alien enters or leaves, its bit for the avatar's action zone follows.
    static void EnterZoneCallback(Qorv::Event& event, void* avatar);
    static void ExitZoneCallback(Qorv::Event& event, void* avatar);
    EZoneFlag GetActionZoneFlag() const { return meActionZone; }

    // The pointer's screen point from its pixel position in a w x h viewport:
    // with clamp kept margin x size from each edge; the centre without a
    // valid pointer.
    static void PointerScreenPoint(bool valid, int x, int y, float w, float h, bool clamp, float margin, float& sx,
                                   float& sy);

    static EventDefinition sEMPOffEvent;
    static EventDefinition sEMPOnEvent;
    // The stored animation-event names the notification handlers compare
    // against (null when no animation carries one); the alien looks them up.
    static const char* mpAnimEventId_FOOTSTEP;
    static const char* mpAnimEventId_LAND;

protected:
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& pos,
                     EInflictorType inflictor) override;

    virtual void _setupOutOfBoundEffect(CEffectArchetype* effect, float interval);
    virtual void _removeOutOfBoundEffect();
    // Send "EMPOn" / "EMPOff"; overrides call them.
    virtual void _onEMPEffectOn();
    virtual void _onEMPEffectOff();
    // Subclasses animate their EMP effect in it.
    virtual void _updateEMPVFX(float dt) {}

    // Rumble on the controlling player's controller; nothing for a null rumble.
    void _vibrationPlay(const CVibration* vibration);
    void _vibrationPlaySequence(const CVibrationSequence* sequence);
    // The controlling player's action and stick; false and 0 without a player.
    bool _checkAction(ProtoControls::EActions action) const;
    float _getAnalogValue(unsigned axis) const;
    // The world point at the depth under the player's pointer (the screen
    // centre without a valid pointer); false without a player or a view.
    bool _getPointerWorldPosition(float depth, Qorv::Vector3* out, bool clamp, float margin) const;
    void _setRidingVehicle(CRidableVehicle* vehicle);
    // The saucer's and the mech's action zone: a sphere (filter 15) whose
    // enter and leave set the alien's meActionZone bit. None is made without a
    // physics world to hold its body (a level without collision); the
    // avatar's destruction destroys it.
    void _makeActionZone(const Qorv::Vector3& at, float radius);
    void _destroyActionZone();
    CTriggerZone* mpEntryZone = nullptr;
    EZoneFlag meActionZone = kZoneNone; // the alien's bit for this avatar's action zone

    float mfRegenDelay = 0.0f;     // seconds without regeneration after a hit
    float mfRegenCountdown = 0.0f; // seconds
    float mfRegenRate = 1.0f;      // health per second

private:
    // Death at 0 or less (one health left with the invulnerable bonus); at
    // most the maximum.
    void _settleHealth(EInflictorType inflictor);
    void _sendEMPEvent(const EventDefinition& event);
    void _endEMP();

    CEffectArchetype* mpOutOfBoundEffect = nullptr;
    float mfOutOfBoundInterval = -1.0f;
    float mfOutOfBoundTimer = kOutOfBoundsTimerAway;
    float mfEMPTime = 0.0f;
    bool mbEMPActive = false;
    CGameObjectListenerHelper<CGameOid> mRidingVehicle; // a car
};
