#pragma once
// The saucer's lightning weapon. While the trigger is held and the saucer
// flies below "Max Firing Altitude", it strikes one target at a time: a
// spherical zone (layer 18) on the ground below the saucer lists up to 64
// zappable props and cars, a strike picks one of those inside the downward
// cone at random, damages it by its class (optionally opening a stun zone)
// and shows a zap from the saucer's rim to it for "Amount of Time Zap
// Lasts". Strikes repeat at a jittered interval. Firing drains an energy
// store that refills while the trigger is up, with a recharge sound whose
// pitch rises as it fills. The cone widens with altitude; its apex lies above
// the saucer where the lines from the ground circle through the saucer's rim
// meet. Loops and effects around the saucer tell whether it flies low enough.
// Listed candidates are kept as handles (a destroyed one leaves the list);
// the struck target is listened to. Game-timer milliseconds, unsigned
// differences. Main thread only.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/effect/CEffectZap.h"
#include "framework/object/CGameObjectListener.h"
#include "game/state/CInventoryManager.h"
#include "game/vehicles/ufo/CWeaponUfo.h"

namespace Qorv {
class Event;
}

class CEffect;
class CEffectArchetype;
class CGameOidUfo;
class CParamBlockWeaponElectroCone;
class CRigidBodyOwner;
class CSound;
class CTriggerZone;

class CWeaponElectroCone : public CWeaponUfo, public CGameObjectListener
{
public:
    static constexpr auto kUpgradeable = CInventoryManager::kUpgradeableElectroCone;
    enum EUpgradeSet : unsigned short
    {
        kSetStrike = 0,   // interval, jitter, zap looks, damage, stun block
        kSetEnergy = 1,   // capacity, recharge pitch bend
        kSetRecharge = 2, // recharge rate and sound
    };
    static constexpr int kMaxCandidates = 64;
    static constexpr uint32_t kZoneLayer = 18;
    static constexpr float kRimInset = 0.3f;    // the rim lies this far inside the saucer's sphere
    static constexpr float kRimDrop = 0.1f;     // and this far below its centre
    static constexpr float kMinDivisor = 1e-4f; // below this a cone has no apex or a zap no start

    CWeaponElectroCone();
    const CRuntimeTypeInfo* GetClassID() const override;
    ~CWeaponElectroCone() override;
    void* GetAs(const void* classInfo) override;
    static CRuntimeTypeInfo s_ClassInfo;

    // Energy, every tick whether selected or not.
    void PersistantUpdate(float dt) override;
    // Energy over the set-1 capacity; 1 when that is 0 or before the block.
    float GetChargePercentage() override;
    void OnGameObjectDestroyed(CGameObject* object) override;

    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable which, unsigned short set, void* weapon);
    // The zap zone's events; context = the weapon.
    static void EnterZoneCallback(Qorv::Event& event, void* weapon);
    static void LeaveZoneCallback(Qorv::Event& event, void* weapon);

    // ---- the cone, from the saucer now ----
    // Below the saucer: its height above the ground, or the water there when that is higher.
    Qorv::Vector3 GetGroundPoint() const;
    float GetAltitude() const;
    float GetConeRadius() const;
    // The saucer's sphere radius less the inset.
    float GetRimRadius() const;
    // False when the cone radius equals the rim radius: the rim lines are parallel.
    bool GetApex(Qorv::Vector3& out) const;
    // The point on the saucer's rim on the line from the apex to end, turned
    // with the saucer's tilt; false without an apex or when end lies at the apex's height.
    bool GetZapStartPos(Qorv::Vector3& start, const Qorv::Vector3& end) const;
    // The listed candidates inside the cone, in list order, at most capacity.
    int FindTargetsInRange(CGameOid** out, int capacity);

    const CParamBlockWeaponElectroCone* GetTuning() const { return mpTuning; }
    float GetEnergy() const { return mfEnergy; }
    CGameOid* GetTarget() const { return mpTarget; }
    CTriggerZone* GetZone() const;
    CEffectZap& GetZap() { return mZap; }
    // Listed candidates that still exist.
    int GetCandidateCount();
    CGameOid* GetCandidate(int index);
    uint32_t GetZapStart() const { return muZapStart; }
    uint32_t GetZapDuration() const { return muZapDuration; }
    uint32_t GetLastStrike() const { return muLastStrike; }
    uint32_t GetStrikeInterval() const { return muStrikeInterval; }
    CSound* GetFiringLoop() const { return mpFiringLoop; }
    CSound* GetActiveLoop() const { return mpActiveLoop; }
    CSound* GetOutOfRangeLoop() const { return mpOutOfRangeLoop; }
    CSound* GetRechargeSound() const { return mpRechargeSound; }
    CEffect* GetActiveEffect() const { return mpActiveEffect; }
    CEffect* GetInRangeEffect() const { return mpInRangeEffect; }
    CEffect* GetOutOfRangeEffect() const { return mpOutOfRangeEffect; }
    CEffect* GetZapBeginEffect() const { return mpZapBeginEffect; }
    CEffect* GetZapEndEffect() const { return mpZapEndEffect; }
    float GetFiringVolumeRate() const { return mfFiringVolumeRate; }
    float GetActiveAlphaRate() const { return mfActiveAlphaRate; }
    float GetInRangeAlphaRate() const { return mfInRangeAlphaRate; }

    // Towards target by rate x dt, never past it; a value already at or
    // beyond it in the ramp's direction stays. A rate that is not finite
    // (a ramp time of 0 or less) reaches the target at once.
    static float GetRampValue(float current, bool down, float target, float rate, float dt);

protected:
    void _update(float dt) override;
    void _switchFrom() override;
    void _switchTo() override;
    void _triggerPress() override;
    void _triggerRelease() override;
    bool _setWeaponParams(const CParamBlockWeapon* params) override;

private:
    CGameOidUfo* _saucer() const;
    Qorv::Vector3 _saucerPos() const;
    float _heightAboveGround() const;
    unsigned int _level(EUpgradeSet set) const;
    void _createZone();
    void _destroyZone();
    void _initEffectZap();
    void _registerZap(bool on);
    void _clearTarget();
    void _setTarget(CGameOid* target);
    void _strikeCheck();
    void _doZapDamage();
    void _placeZap(float dt);
    void _forgetDead();
    void _removeAt(int index);
    void _enter(CRigidBodyOwner* owner);
    void _leave(CRigidBodyOwner* owner);
    void _showZapEnds(bool on);
    // The loops, the recharge sound and the effects.
    void _createPresentation();
    void _createRechargeSound();
    void _destroyPresentation();
    void _startPresentation();
    void _stopPresentation();
    void _updatePresentation(float dt, float height);
    void _updateRechargeSound();
    void _rampLoop(CSound* sound, bool up, float minVolume, float maxVolume, float minPitch, float maxPitch,
                   float volumeRate, float pitchRate, float dt);
    void _rampEffect(CEffect* effect, float yOffset, bool up, float rate, const Qorv::Quat& rot, float dt);

    const CParamBlockWeaponElectroCone* mpTuning = nullptr;
    float mfEnergy = 0.0f;
    CGameOid* mpTarget = nullptr; // listened to while set
    CTriggerZone* mpZone = nullptr;
    uint32_t muZoneHandle = 0; // the zone is a game object: checked before every use
    uint64_t muEnterEventId = 0;
    uint64_t muLeaveEventId = 0;
    CEffectZap mZap;
    bool mbZapRegistered = false;
    uint32_t muZapStart;
    uint32_t muZapDuration = 0;
    uint32_t muLastStrike;
    uint32_t muStrikeInterval = 0;
    CSound* mpFiringLoop = nullptr;
    float mfFiringVolumeRate = 0.0f;
    float mfFiringPitchRate = 0.0f;
    CSound* mpActiveLoop = nullptr;
    float mfActiveVolumeRate = 0.0f;
    float mfActivePitchRate = 0.0f;
    CSound* mpOutOfRangeLoop = nullptr;
    CSound* mpRechargeSound = nullptr;
    CEffect* mpActiveEffect = nullptr;
    float mfActiveAlphaRate = 0.0f;
    CEffect* mpInRangeEffect = nullptr;
    float mfInRangeAlphaRate = 0.0f;
    CEffect* mpOutOfRangeEffect = nullptr;
    CEffect* mpZapBeginEffect = nullptr;
    CEffect* mpZapEndEffect = nullptr;
    int miCandidates = 0;
    uint32_t mauCandidates[kMaxCandidates] = {}; // game-object handles
};
