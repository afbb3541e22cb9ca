#include "game/weapons/CGameOidAvatarTargeting.h"

#include <algorithm>
#include <cmath>

#include "engine/core/containers/FixedArray.h"
#include "framework/camera/CView.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"

namespace {

// A pierced sphere counts as dead ahead within this much of the cosine.
constexpr float kTargetingOnAxisSlack = 0.001f;
constexpr float kTargetingAtOrigin = 0.01f;

float TargetingDot(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Qorv::Vector3 TargetingHeading(float yaw)
{
    return Qorv::Vector3(std::sin(yaw), 0.0f, std::cos(yaw));
}

// One aim's constants, worked out once per update rather than per object.
struct STargetingAim
{
    STargetingAim(const STargetingParams& params, float range, const Qorv::Vector3& origin,
                  const Qorv::Vector3& direction, float minDistance)
        : mParams(params), mfRange(range), mfInvRange(1.0f / range), mfInvConeSpan(1.0f / (1.0f - params.mfConeCosine)),
          mOrigin(origin), mDirection(direction), mfMinDistance(minDistance)
    {}
    const STargetingParams& mParams;
    float mfRange;
    float mfInvRange;    // infinite for a range of 0: no object gets past the range test then
    float mfInvConeSpan; // infinite for a cone cosine of 1: no object gets past the cone test then
    Qorv::Vector3 mOrigin;
    Qorv::Vector3 mDirection;
    float mfMinDistance;
};

// One gathered object between the passes of an update.
struct STargetingScored
{
    CGameOidProp* mpProp;
    Qorv::Vector3 mPoint;
    float mfRadius;
    float mfCategory;
};

// Lower is better; the invalid weight for an object that is no candidate.
inline float TargetingPositionWeight(const STargetingAim& aim, const Qorv::Vector3& targetPoint, float targetRadius)
{
    const Qorv::Vector3& direction = aim.mDirection;
    const Qorv::Vector3 d(targetPoint.x - aim.mOrigin.x, targetPoint.y - aim.mOrigin.y, targetPoint.z - aim.mOrigin.z);
    const float along = TargetingDot(d, direction);
    const Qorv::Vector3 perp(d.x - direction.x * along, d.y - direction.y * along, d.z - direction.z * along);
    const float l = std::sqrt(TargetingDot(perp, perp));
    const float reach = targetRadius + aim.mParams.mfConeForgiveness;
    // v, the point of the sphere nearest the aim line, lies `along` down the
    // line and `off` away from it at right angles, so its length and its
    // cosine to the aim need neither v itself nor its unit vector. A negative
    // reach with the centre on the line (l = 0) leaves v on the line.
    const float off = l > reach && l > 0.0f ? l - reach : 0.0f;
    const float len = std::sqrt(along * along + off * off);
    // Every outcome is worked out, then the tests are applied from the last
    // to the first, so the first test that holds decides. No branches: the
    // objects in the box pass or fail at random, and mispredicted branches
    // would cost more than the arithmetic.
    const float c = along / std::max(len, kTargetingAtOrigin); // only read when len > 0.01
    const float priority = aim.mParams.mfAngleDistancePriority;
    const float distance = len * aim.mfInvRange;
    float weight = c + kTargetingOnAxisSlack >= 1.0f
                       ? distance
                       : 1.0f + (1.0f - priority) * (1.0f - c) * aim.mfInvConeSpan + priority * distance;
    weight = c <= aim.mParams.mfConeCosine ? CGameOidAvatarTargeting::INVALID_TARGET_WEIGHT : weight;
    weight = len > aim.mfRange ? CGameOidAvatarTargeting::INVALID_TARGET_WEIGHT : weight;
    weight = len <= kTargetingAtOrigin ? 0.0f : weight;
    return len < aim.mfMinDistance ? CGameOidAvatarTargeting::INVALID_TARGET_WEIGHT : weight;
}

} // namespace

CGameOidAvatarTargeting::~CGameOidAvatarTargeting()
{
    for (CGameOid*& slot : mapTargets)
        _changeTarget(&slot, nullptr);
}

void CGameOidAvatarTargeting::OnGameObjectDestroyed(CGameObject* object)
{
    // The object empties its own listener list as it goes.
    for (CGameOid*& slot : mapTargets)
    {
        if (slot && static_cast<CGameObject*>(slot) == object)
            slot = nullptr;
    }
}

void CGameOidAvatarTargeting::ManageWiiTargeting(const STargetingParams& params, float range, int playerIndex,
                                                 const Qorv::Vector3& origin, const Qorv::Vector3& direction, bool,
                                                 ETargetPointType pointType, bool viewYaw, float minDistance)
{
    mbUseViewYaw = viewYaw;
    UpdateTargetList(params, range, playerIndex, origin, direction, pointType, minDistance);
    _targetsFromCandidates();
}

void CGameOidAvatarTargeting::ManageTargeting(const STargetingParams& params, float range, int playerIndex,
                                              const Qorv::Vector3& origin, float yaw, bool keepStrafe,
                                              ETargetPointType pointType, bool viewYaw)
{
    mbUseViewYaw = viewYaw;
    float aimYaw = yaw;
    if (viewYaw)
    {
        const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(playerIndex);
        const CView* view = player ? player->GetView() : nullptr;
        if (view && view->GetLCamera())
            aimYaw = view->GetYaw();
    }
    UpdateTargetList(params, range, playerIndex, origin, TargetingHeading(aimYaw + mfYawOffset), pointType, 0.0f);
    _targetsFromCandidates();
    CGameOid*& strafe = mapTargets[kTargetSlotStrafe];
    if (strafe)
    {
        if (keepStrafe && OldTargetAimBroke(params, range, origin, yaw, strafe, pointType))
            keepStrafe = false;
        if (!keepStrafe)
            _changeTarget(&strafe, nullptr);
    }
}

void CGameOidAvatarTargeting::UpdateTargetList(const STargetingParams& params, float range, int playerIndex,
                                               const Qorv::Vector3& origin, const Qorv::Vector3& direction,
                                               ETargetPointType pointType, float minDistance)
{
    Qorv::FixedArray<void*, kMaxGathered> found;
    if (CSpacialManager* grid = CSpacialManager::Instance())
    {
        const float half = 0.5f * range;
        const Qorv::Vector3 centre(origin.x + direction.x * half, origin.y + direction.y * half,
                                   origin.z + direction.z * half);
        grid->FindPropsAndSpawns(found, centre, Qorv::Vector3(half, half, half), _cbFilter_GetAimTarget, nullptr);
    }
    for (SCandidate& candidate : maCandidates)
        candidate = SCandidate();
    const STargetingAim aim(params, range, origin, direction, minDistance);
    // Three passes over the same order: what each object is and where it
    // stands, then its weight (iterations free of calls and branches, so the
    // square roots of many objects overlap), then the offers.
    STargetingScored scored[kMaxGathered];
    float weights[kMaxGathered];
    int32_t count = 0;
    for (int32_t i = 0; i < found.GetCount(); ++i)
    {
        // Props enter the grid as themselves.
        CGameOidProp* prop = static_cast<CGameOidProp*>(found[i]);
        const float category = _getTargetCategoryWeight(prop);
        if (category >= INVALID_TARGET_WEIGHT)
            continue;
        STargetingScored& entry = scored[count++];
        entry.mpProp = prop;
        entry.mfCategory = category;
        prop->GetTargetPoint(entry.mPoint, pointType);
        const CParamBlockProp* pb = prop->GetPropParameterBlock();
        entry.mfRadius = pb ? pb->mfCollideRadius : 0.0f;
    }
    for (int32_t i = 0; i < count; ++i)
        weights[i] = scored[i].mfCategory + TargetingPositionWeight(aim, scored[i].mPoint, scored[i].mfRadius);
    for (int32_t i = 0; i < count; ++i)
        _accumulate(weights[i], scored[i].mpProp, scored[i].mpProp);
    if (CPlayerManager::smiNumPlayers <= 1)
        return;
    for (int index = 0; index < CPlayerManager::smiNumPlayers && index < CPlayerManager::kMaxPlayers; ++index)
    {
        const CPlayer* player = CPlayerManager::smapPlayerList[index];
        CGameOid* avatar = index != playerIndex && player ? player->GetCurrentAvatar() : nullptr;
        if (!avatar)
            continue;
        Qorv::Vector3 point;
        avatar->GetTargetPoint(point, pointType);
        _accumulateTarget(TargetingPositionWeight(aim, point, kAvatarTargetRadius), avatar);
    }
}

void CGameOidAvatarTargeting::NotTargeting()
{
    for (CGameOid*& slot : mapTargets)
        _changeTarget(&slot, nullptr);
}

void CGameOidAvatarTargeting::SetStrafeTarget(CGameOid* target)
{
    _changeTarget(&mapTargets[kTargetSlotStrafe], target);
}

bool CGameOidAvatarTargeting::OldTargetAimBroke(const STargetingParams& params, float range,
                                                const Qorv::Vector3& origin, float yaw, const CGameOid* target,
                                                ETargetPointType pointType) const
{
    if (!target || !(target->GetGameOidFlags() & CGameOid::kOidFlagProp))
        return true;
    Qorv::Vector3 point;
    target->GetTargetPoint(point, pointType);
    const float dx = point.x - origin.x;
    const float dz = point.z - origin.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    if (distance > range)
        return true;
    if (mbUseViewYaw || distance <= 0.0f)
        return false;
    const Qorv::Vector3 heading = TargetingHeading(yaw);
    return (heading.x * dx + heading.z * dz) / distance <= params.mfConeCosine;
}

void CGameOidAvatarTargeting::_changeTarget(CGameOid** slot, CGameOid* newTarget)
{
    CGameOid* old = *slot;
    if (old == newTarget)
        return;
    bool oldElsewhere = false;
    bool newElsewhere = false;
    for (CGameOid*& other : mapTargets)
    {
        if (&other == slot)
            continue;
        oldElsewhere |= old && other == old;
        newElsewhere |= newTarget && other == newTarget;
    }
    if (old && !oldElsewhere)
        old->RemoveListener(this);
    *slot = newTarget;
    if (newTarget && !newElsewhere)
        newTarget->AddListener(this);
}

float CGameOidAvatarTargeting::_getTargetCategoryWeight(CGameOid* object)
{
    return object == mpIgnored ? INVALID_TARGET_WEIGHT : 0.0f;
}

float CGameOidAvatarTargeting::_getTargetPositionWeight(const STargetingParams& params, float range,
                                                        const Qorv::Vector3& targetPoint, const Qorv::Vector3& origin,
                                                        const Qorv::Vector3& direction, float targetRadius,
                                                        float minDistance) const
{
    return TargetingPositionWeight(STargetingAim(params, range, origin, direction, minDistance), targetPoint,
                                   targetRadius);
}

void CGameOidAvatarTargeting::_accumulateTarget(float weight, CGameOid* object)
{
    _accumulate(weight, object, static_cast<const CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)));
}

void CGameOidAvatarTargeting::_accumulate(float weight, CGameOid* object, const CGameOidProp* prop)
{
    // Strictly lower replaces: the first of equals stays, and nothing at the
    // invalid weight ever enters.
    const auto offer = [this, weight, object](int slot) {
        if (maCandidates[slot].mfWeight > weight)
            maCandidates[slot] = SCandidate{weight, object};
    };
    offer(kTargetSlotAny);
    // The living non-prop slot never beats the living one (its candidates are
    // a part of the living slot's), so the weight a living object must beat to
    // enter either is the living non-prop slot's for a non-prop and the living
    // slot's for a prop. An object that beats neither that nor the dead slot
    // changes nothing: the health need not be asked.
    const bool nonProp = object->GetGameOidType() != CGameOid::kTagProp;
    const float livingBar = maCandidates[nonProp ? kTargetSlotLivingNonProp : kTargetSlotLiving].mfWeight;
    if (weight < livingBar || weight < maCandidates[kTargetSlotDead].mfWeight)
    {
        if (object->GetHealth() != 0.0f)
        {
            // Asked only of an object that would enter: the filter is a weapon's virtual test.
            if (weight < livingBar && (!mpfnWeaponFilter || mpfnWeaponFilter(mpWeaponFilterContext, object)))
            {
                offer(kTargetSlotLiving);
                if (nonProp)
                    offer(kTargetSlotLivingNonProp);
            }
        }
        else
        {
            offer(kTargetSlotDead);
        }
    }
    if (weight < maCandidates[kTargetSlotPK].mfWeight && prop && prop->IsPKTargetable())
        offer(kTargetSlotPK);
}

bool CGameOidAvatarTargeting::_cbFilter_GetAimTarget(const void* object, CSpacialManager::EClientType,
                                                     const Qorv::Vector3&, const Qorv::Vector3&, void*)
{
    return (static_cast<const CGameOidProp*>(object)->GetGameOidFlags() & CGameOid::kOidFlagProp) != 0;
}

void CGameOidAvatarTargeting::_targetsFromCandidates()
{
    // Each slot's best object, gathered first: one index over two arrays of
    // different strides was folded by GCC 12 into an address it took for a
    // null access, and the whole hand-over was dropped as having no effect.
    CGameOid* best[kTargetSlotStrafe];
    for (int slot = kTargetSlotAny; slot < kTargetSlotStrafe; ++slot)
        best[slot] = maCandidates[slot].mpObject;
    for (int slot = kTargetSlotAny; slot < kTargetSlotStrafe; ++slot)
        _changeTarget(&mapTargets[slot], best[slot]);
}
