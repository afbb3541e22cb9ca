#pragma once
// What an avatar aims at. Each update gathers the aim-targetable props in a
// box along the aim direction, scores each (lower is better) and keeps the
// best of five categories; a sixth slot holds the player's lock (the strafe
// target) until it is let go or the aim on it breaks. Every distinct object in
// the slots has this listener in its list exactly once, so a destroyed target
// leaves the slots at once.
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/physics/CSpacialManager.h"
#include "game/state/STargetingParams.h"
#include "game/actors/CGameOid.h"

class CGameOidAvatar;
class CGameObject;
class CGameOidProp;

enum ETargetSlot : int
{
    kTargetSlotAny = 0,
    kTargetSlotLiving = 1,
    kTargetSlotLivingNonProp = 2,
    kTargetSlotPK = 3,
    kTargetSlotDead = 4,
    kTargetSlotStrafe = 5,
};

class CGameOidAvatarTargeting : public CGameObjectListener
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    static constexpr int kNumSlots = 6;
    static constexpr float INVALID_TARGET_WEIGHT = 100000.0f;
    // The most objects one gather takes; the rest the query returns are ignored.
    static constexpr int kMaxGathered = 512;
    // The radius other players' avatars compete with.
    static constexpr float kAvatarTargetRadius = 0.5f;

    // The weapon's own test of what it may aim at (context, object).
    using WeaponFilter = bool (*)(void* context, CGameOid* object);

    struct SCandidate
    {
        float mfWeight = INVALID_TARGET_WEIGHT;
        CGameOid* mpObject = nullptr;
    };

    explicit CGameOidAvatarTargeting(CGameOidAvatar* owner) : mpOwner(owner) {}
    CGameOidAvatarTargeting(const CGameOidAvatarTargeting&) = delete;
    CGameOidAvatarTargeting& operator=(const CGameOidAvatarTargeting&) = delete;

    void OnGameObjectDestroyed(CGameObject* object) override;
    virtual ~CGameOidAvatarTargeting();

    // Aims along a ray (the pointer's, from the camera); `direction` must be a
    // unit vector. Objects nearer than minDistance are never candidates. The
    // strafe target is left alone.
    void ManageWiiTargeting(const STargetingParams& params, float range, int playerIndex, const Qorv::Vector3& origin,
                            const Qorv::Vector3& direction, bool, ETargetPointType pointType, bool viewYaw,
                            float minDistance);
    // Aims along a horizontal heading: the local player's view yaw when
    // viewYaw is set, else `yaw`, plus the yaw offset. With keepStrafe false,
    // or when the aim on it broke, the strafe target is let go.
    void ManageTargeting(const STargetingParams& params, float range, int playerIndex, const Qorv::Vector3& origin,
                         float yaw, bool keepStrafe, ETargetPointType pointType, bool viewYaw);
    // Rebuilds the candidates from nothing.
    void UpdateTargetList(const STargetingParams& params, float range, int playerIndex, const Qorv::Vector3& origin,
                          const Qorv::Vector3& direction, ETargetPointType pointType, float minDistance);
    void NotTargeting();
    // Null releases the lock.
    void SetStrafeTarget(CGameOid* target);
    // Whether a held lock must be dropped.
    bool OldTargetAimBroke(const STargetingParams& params, float range, const Qorv::Vector3& origin, float yaw,
                           const CGameOid* target, ETargetPointType pointType) const;

    CGameOidAvatar* GetOwner() const { return mpOwner; }
    // The target in the slot, or null.
    CGameOid* GetTarget(int slot) const { return slot >= 0 && slot < kNumSlots ? mapTargets[slot] : nullptr; }
    // Valid only until the next update.
    const SCandidate& GetCandidate(int slot) const { return maCandidates[slot]; }
    void SetIgnoredObject(CGameOid* object) { mpIgnored = object; }
    // While set, only objects the filter accepts enter the living slots (the
    // ones a weapon reads), so a target behind one the weapon may not aim at
    // is still found. Null lets every object in.
    void SetWeaponFilter(WeaponFilter filter, void* context)
    {
        mpfnWeaponFilter = filter;
        mpWeaponFilterContext = filter ? context : nullptr;
    }
    CGameOid* GetIgnoredObject() const { return mpIgnored; }
    bool IsUsingViewYaw() const { return mbUseViewYaw; }
    void SetYawOffset(float radians) { mfYawOffset = radians; }
    float GetYawOffset() const { return mfYawOffset; }

    float _getTargetPositionWeight(const STargetingParams& params, float range, const Qorv::Vector3& targetPoint,
                                   const Qorv::Vector3& origin, const Qorv::Vector3& direction, float targetRadius,
                                   float minDistance) const;
    void _accumulateTarget(float weight, CGameOid* object);
    // The spatial query's filter: the aim-targetable flag.
    static bool _cbFilter_GetAimTarget(const void* object, CSpacialManager::EClientType type,
                                       const Qorv::Vector3& centre, const Qorv::Vector3& halfExtent, void* context);

protected:
    // The only way a target slot changes: keeps the listener registrations.
    void _changeTarget(CGameOid** slot, CGameOid* newTarget);
    virtual float _getTargetCategoryWeight(CGameOid* object);
    void _targetsFromCandidates();
    // _accumulateTarget for an object already known as a prop (or not one: null).
    void _accumulate(float weight, CGameOid* object, const CGameOidProp* prop);

    CGameOid* mpIgnored = nullptr;
    CGameOid* mapTargets[kNumSlots] = {};
    SCandidate maCandidates[kNumSlots];
    bool mbUseViewYaw = true;
    float mfYawOffset = 0.0f;
    WeaponFilter mpfnWeaponFilter = nullptr;
    void* mpWeaponFilterContext = nullptr;

private:
    CGameOidAvatar* mpOwner;
};
