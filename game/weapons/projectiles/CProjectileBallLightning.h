#pragma once
// A ball of lightning: a physics projectile that dashes forward, then drifts
// at a fluctuating height above the ground, steers towards AI humans ahead of
// it (a search sphere one radius in front), bounces off obstacles but not off
// humans or the alien, and keeps up to its arc count of lightning arcs on the
// AI actors and props around it (the zap sphere), damaging each every tick.
// AI actors take arcs from props first, then from far AI actors; the mech's
// antenna takes one while the mech is not fully charged. It dies once it has
// gone its death delay without an AI actor or the antenna to zap. Every
// object it lists is also listened to, so one destroyed while listed leaves
// every list at once. Its arc records are made at launch and reused.
#include <cstdint>

#include "engine/collision/maths/DampedFloat.h"
#include "framework/effect/CEffectZap.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/PlaceableClass.h"
#include "game/weapons/projectiles/CProjectile.h"

class CGameOidProp;
class CProjectileBallLightningArch;
class CTriggerZone;
class CVisual;
namespace Qorv {
class Event;
}

class CProjectileBallLightning : public CProjectile, public CGameObjectListener
{
public:
    static constexpr uint32_t kMaxCandidates = 10;
    static constexpr uint32_t kMaxWaitingAI = 20;
    static constexpr uint32_t kMaxWaitingProps = 20;
    static constexpr uint32_t kValidTargetFilter = 16;
    static constexpr uint32_t kZapFilter = 18;
    static constexpr uint32_t kSwitchIntervalMs = 500;
    static constexpr uint32_t kGroundProbeIntervalMs = 300;
    static constexpr float kBounceStepBack = 0.0333333f; // one game frame

    struct alignas(16) ZapEffectInfo
    {
        CEffectZap mZap;
        CVisual* mpTargetEffect = nullptr;
        CGameOidProp* mpTarget = nullptr;
        DampedFloat mArcHeight;
        bool mbRegistered = false;
        ZapEffectInfo* mpNextFree = nullptr;
    };

    CProjectileBallLightning() = default;
    QORV_RUNTIME_CLASS(CProjectileBallLightning)
    // Destroys both zones, stops listening and frees every arc record.
    ~CProjectileBallLightning() override;

    void SetParams(uint32_t arcs, float zapDamagePerSecond, CGameOidProp* firstTarget, float slowSpeed,
                   float fastSpeed);
    bool Update(float dt) override;
    bool DestroyOnCutscene() override { return true; }
    void OnGameObjectDestroyed(CGameObject* object) override;

    static void EnterValidTargetZoneCallback(Qorv::Event& event, void* ball);
    static void ExitValidTargetZoneCallback(Qorv::Event& event, void* ball);
    static void EnterZapZoneCallback(Qorv::Event& event, void* ball);
    static void ExitZapZoneCallback(Qorv::Event& event, void* ball);

    // The zone side and the antenna, open to the tests and the benchmark.
    void EnterValidTarget(CRigidBodyOwner* owner);
    void ExitValidTarget(CRigidBodyOwner* owner);
    void EnterZap(CRigidBodyOwner* owner);
    void ExitZap(CRigidBodyOwner* owner);

    uint32_t GetArcCapacity() const { return muArcCapacity; }
    float GetZapDamagePerSecond() const { return mfZapDamagePerSecond; }
    bool IsDashing() const { return mbDashing; }
    float GetDashLength() const { return mfDashLength; }
    bool IsZappingUseful() const { return mbZappingUseful; }
    bool IsHovering() const { return mbHovering; }
    CGameOidProp* GetHomingTarget() const { return mpHomingTarget; }
    uint32_t GetCandidateCount() const { return muCandidates; }
    uint32_t GetWaitingAICount() const { return muWaitingAI; }
    uint32_t GetWaitingPropCount() const { return muWaitingProps; }
    uint32_t GetZapCount() const { return muZaps; }
    CGameOidProp* GetZapTarget(uint32_t i) const { return i < muZaps ? mppZaps[i]->mpTarget : nullptr; }
    bool IsZapped(const CGameOidProp* prop) const { return _findZap(prop) >= 0; }
    bool IsWaiting(const CGameOidProp* prop) const;
    const DampedFloat& GetHeight() const { return mHeight; }
    CTriggerZone* GetValidTargetZone() const { return mpValidTargetZone; }
    CTriggerZone* GetZapZone() const { return mpZapZone; }

protected:
    uint32_t _onInit() override;
    void _onBodyEnter(SBodyEnterData* data) override;

private:
    void _destroyZones();
    void _maximizeVelocity();
    void _minimizeVelocity();
    void _setSpeed(float speed);
    void _updateTarget();
    void _setHomingTarget(CGameOidProp* target);
    void _updateVelocity(float dt);
    void _updateVelocityNonInitalMovement(float dt);
    bool _probeGround(float& groundY) const;
    float _fluctuateYPos(float dt);
    void _updateZapTargets();
    void _updateZapGQAntenna();
    void _updateZap(float dt);
    void _doBounce();

    CGameOidProp* _getAntenna() const;
    float _distanceSquared(const CGameOidProp* prop) const;
    int _findZap(const CGameOidProp* prop) const;
    bool _hasUsefulTargets() const;
    void _clearUseful();
    bool _isAI(const CGameOidProp* prop) const;
    // The caller keeps the target watched.
    bool _addZap(CGameOidProp* target);
    void _removeZap(uint32_t index);
    void _addZapTargetFromList(uint32_t waitingIndex);
    int _getFarthestZapPropIndex() const;
    int _getBestSwitchOutTarget(float candidateDistanceSquared) const;
    void _switchZapTarget(uint32_t waitingIndex, uint32_t zapIndex);
    void _pushWaiting(CGameOidProp* prop);
    void _newArcHeight(ZapEffectInfo& zap, bool snap) const;

    // Listening follows membership: once while an object is in any list.
    bool _isReferenced(const CGameOidProp* prop) const;
    void _watch(CGameOidProp* prop);
    void _unwatch(CGameOidProp* prop);
    // Drops the object from every list (destroyed, or gone from both zones).
    void _forget(CGameOidProp* prop);

    ZapEffectInfo* _takeRecord();
    void _releaseRecord(ZapEffectInfo* record);

    const CProjectileBallLightningArch* mpBallArchetype = nullptr;
    uint32_t muArcCapacity = 0;
    float mfZapDamagePerSecond = 0.0f;
    CGameOidProp* mpHomingTarget = nullptr;
    uint32_t muLastTargetChange = 0;
    uint32_t muTargetChangeInterval = 0;
    CTriggerZone* mpValidTargetZone = nullptr;
    CGameOidProp* mapCandidates[kMaxCandidates] = {}; // AI humans
    uint32_t muCandidates = 0;
    CTriggerZone* mpZapZone = nullptr;
    CGameOidProp* mapWaitingAI[kMaxWaitingAI] = {};
    uint32_t muWaitingAI = 0;
    CGameOidProp* mapWaitingProps[kMaxWaitingProps] = {};
    uint32_t muWaitingProps = 0;
    ZapEffectInfo** mppZaps = nullptr;
    uint32_t muZaps = 0;
    // Arc count + 1 records: a switch makes the new arc before the old one goes.
    ZapEffectInfo* mpRecords = nullptr;
    uint32_t muRecords = 0;
    ZapEffectInfo* mpFreeRecords = nullptr;
    uint32_t muLastSwitchCheck = 0;
    uint32_t muLastGroundProbe = 0;
    bool mbHovering = false;
    DampedFloat mHeight;
    bool mbDashing = true;
    float mfDashCovered = 0.0f;
    float mfDashLength = 0.0f;
    float mfSlowSpeed = 0.0f;
    float mfFastSpeed = 0.0f;
    uint32_t muIdleClockStart = 0;
    uint32_t muDeathDelay = 0;
    bool mbZappingUseful = false;
};
