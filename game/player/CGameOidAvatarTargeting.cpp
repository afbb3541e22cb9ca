/*
 * Picks what an avatar aims at by scoring nearby props and the other players' avatars, where a
 * lower weight is better. UpdateTargetList clears the candidates, gathers objects and offers each
 * one to the slots it qualifies for; _targetsFromCandidates then copies the winners into the
 * target slots. The strafe slot is set separately and only kept or dropped here. Slot changes go
 * through _changeTarget, which keeps one listener per targeted object, except when a target is
 * destroyed and its slots are simply emptied.
 */
#include "game/player/CGameOidAvatarTargeting.h"

#include <cmath>

#include "engine/core/containers/FixedArray.h"
#include "framework/camera/CView.h"
#include "game/player/CGameOidLocalAvatar.h"
#include "game/player/CLocalPlayer.h"
#include "game/player/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"

namespace {

// A pierced sphere counts as dead ahead within this much of the cosine.
constexpr float kTargetingOnAxisSlack = 0.001f;
// At or below this length a vector is not normalised, which avoids dividing by nearly zero.
constexpr float kTargetingZeroLength = 0.000001f;
constexpr float kTargetingAtOrigin = 0.01f;

float TargetingDot(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Qorv::Vector3 TargetingHeading(float yaw)
{
    // Yaw 0 faces +z and a quarter turn faces +x; the heading is level and has unit length.
    return Qorv::Vector3(std::sin(yaw), 0.0f, std::cos(yaw));
}

} // namespace

CGameOidAvatarTargeting::~CGameOidAvatarTargeting()
{
    // Unregisters from the targets still held, so none of them keeps a listener pointer to a dead
    // object.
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
    // Stored rather than passed on, because OldTargetAimBroke reads it too.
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
        // Without a player, view or camera the avatar's own yaw remains the aim.
        if (view && view->GetLCamera())
            aimYaw = view->GetYaw();
    }
    // The minimum distance of 0 rejects nothing, as a length is never below it.
    UpdateTargetList(params, range, playerIndex, origin, TargetingHeading(aimYaw + mfYawOffset), pointType, 0.0f);
    _targetsFromCandidates();
    CGameOid*& strafe = mapTargets[kTargetSlotStrafe];
    if (strafe)
    {
        // The strafe target is tested against the avatar's yaw, not the view's; when the view
        // steers the aim, the cone test is skipped and only range counts.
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
        // The search box is centred halfway along the aim. With range 20 and an aim along +z it is
        // centred 10 ahead and reaches 10 each way, so it spans 0 to 20 in front of the origin.
        const Qorv::Vector3 centre(origin.x + direction.x * half, origin.y + direction.y * half,
                                   origin.z + direction.z * half);
        grid->FindObjects(found, CSpacialManager::kProp, centre, Qorv::Vector3(half, half, half),
                          _cbFilter_GetAimTarget, nullptr);
    }
    // Last update's winners must go first, or an old low weight would keep out every worse but
    // current target.
    for (SCandidate& candidate : maCandidates)
        candidate = SCandidate();
    for (int32_t i = 0; i < found.GetCount(); ++i)
    {
        // Props enter the grid as themselves.
        CGameOidProp* prop = static_cast<CGameOidProp*>(found[i]);
        const float category = _getTargetCategoryWeight(prop);
        // The ignored object is dropped before any geometry is worked out.
        if (category >= INVALID_TARGET_WEIGHT)
            continue;
        Qorv::Vector3 point;
        prop->GetTargetPoint(point, pointType);
        const CParamBlockProp* pb = prop->GetPropParameterBlock();
        const float radius = pb ? pb->mfCollideRadius : 0.0f;
        _accumulateTarget(
            category + _getTargetPositionWeight(params, range, point, origin, direction, radius, minDistance), prop);
    }
    if (CPlayerManager::smiNumPlayers <= 1)
        return;
    for (int index = 0; index < CPlayerManager::smiNumPlayers && index < CPlayerManager::kMaxPlayers; ++index)
    {
        const CPlayer* player = CPlayerManager::smapPlayerList[index];
        // The player's own avatar is skipped, so nobody targets himself.
        CGameOid* avatar = index != playerIndex && player ? player->GetCurrentAvatar() : nullptr;
        if (!avatar)
            continue;
        Qorv::Vector3 point;
        avatar->GetTargetPoint(point, pointType);
        _accumulateTarget(
            _getTargetPositionWeight(params, range, point, origin, direction, kAvatarTargetRadius, minDistance),
            avatar);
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
    // Only props can hold a strafe lock; another avatar counts as broken at once.
    if (!target || !(target->GetGameOidFlags() & CGameOid::kOidFlagProp))
        return true;
    Qorv::Vector3 point;
    target->GetTargetPoint(point, pointType);
    const float dx = point.x - origin.x;
    const float dz = point.z - origin.z;
    // Distance is measured on the ground plane, so height does not break the lock.
    const float distance = std::sqrt(dx * dx + dz * dz);
    if (distance > range)
        return true;
    // Standing exactly on the target also returns here, before the division by distance below.
    if (mbUseViewYaw || distance <= 0.0f)
        return false;
    const Qorv::Vector3 heading = TargetingHeading(yaw);
    // The dot product over the distance is the cosine of the angle off the heading. Facing +z with
    // dx 3 and dz 4, the distance is 5 and the cosine 0.8: a cone cosine of 0.7 keeps the target,
    // 0.8 breaks it.
    return (heading.x * dx + heading.z * dz) / distance <= params.mfConeCosine;
}

void CGameOidAvatarTargeting::_changeTarget(CGameOid** slot, CGameOid* newTarget)
{
    CGameOid* old = *slot;
    if (old == newTarget)
        return;
    bool oldElsewhere = false;
    bool newElsewhere = false;
    // One object may sit in several slots but is listened to once. If it fills both the any and
    // the living slot, emptying one keeps the listener and emptying the second removes it.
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
    const Qorv::Vector3 d(targetPoint.x - origin.x, targetPoint.y - origin.y, targetPoint.z - origin.z);
    // The direction must have unit length for this to be the distance along the aim line.
    const float along = TargetingDot(d, direction);
    const Qorv::Vector3 onLine(direction.x * along, direction.y * along, direction.z * along);
    const Qorv::Vector3 perp(d.x - onLine.x, d.y - onLine.y, d.z - onLine.z);
    const float l = std::sqrt(TargetingDot(perp, perp));
    const float reach = targetRadius + params.mfConeForgiveness;
    // The point of the sphere nearest the aim line. A negative reach with the
    // centre on the line (l = 0) leaves the point on the line: no division by 0.
    Qorv::Vector3 v = onLine;
    if (l > reach && l > 0.0f)
    {
        // Moves from the line towards the centre, stopping one reach short of it. With the centre
        // 3 off the line and a reach of 1, pull is 2/3 and the point lies 2 off the line.
        const float pull = (l - reach) / l;
        v = Qorv::Vector3(onLine.x + perp.x * pull, onLine.y + perp.y * pull, onLine.z + perp.z * pull);
    }
    const float len = std::sqrt(TargetingDot(v, v));
    Qorv::Vector3 u(0.0f, 0.0f, 0.0f);
    if (len > kTargetingZeroLength)
        u = Qorv::Vector3(v.x / len, v.y / len, v.z / len);
    // This comes before the at-origin case, so a minimum distance also rejects targets on top of
    // the avatar.
    if (len < minDistance)
        return INVALID_TARGET_WEIGHT;
    if (len <= kTargetingAtOrigin)
        return 0.0f;
    if (len > range)
        return INVALID_TARGET_WEIGHT;
    // Points behind the origin give a negative cosine and fail any cone narrower than a
    // half-space.
    const float c = TargetingDot(u, direction);
    if (c <= params.mfConeCosine)
        return INVALID_TARGET_WEIGHT;
    // Dead ahead scores at most 1, by distance alone, and so beats off-axis targets, which start
    // from 1 as long as the priority lies between 0 and 1.
    if (c + kTargetingOnAxisSlack >= 1.0f)
        return len / range;
    const float priority = params.mfAngleDistancePriority;
    // The divisor stays above the on-axis slack, since the cone cosine is below c and c is below
    // 0.999. With range 20, length 10, cone cosine 0.8, c 0.9 and priority 0.25 the weight is 1 +
    // 0.375 + 0.125 = 1.5.
    return 1.0f + (1.0f - priority) * (1.0f - c) / (1.0f - params.mfConeCosine) + priority * len / range;
}

void CGameOidAvatarTargeting::_accumulateTarget(float weight, CGameOid* object)
{
    // Strictly lower replaces: the first of equals stays, and nothing at the
    // invalid weight ever enters.
    const auto offer = [this, weight, object](int slot) {
        if (maCandidates[slot].mfWeight > weight)
            maCandidates[slot] = SCandidate{weight, object};
    };
    offer(kTargetSlotAny);
    if (object->GetHealth() != 0.0f)
    {
        offer(kTargetSlotLiving);
        // A living prop thus competes for the any and living slots, a living avatar for the
        // non-prop slot as well.
        if (object->GetGameOidType() != CGameOid::kTagProp)
            offer(kTargetSlotLivingNonProp);
    }
    else
    {
        offer(kTargetSlotDead);
    }
    const auto* prop = static_cast<const CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo));
    if (prop && prop->IsPKTargetable())
        offer(kTargetSlotPK);
}

bool CGameOidAvatarTargeting::_cbFilter_GetAimTarget(const void* object, CSpacialManager::EClientType,
                                                     const Qorv::Vector3&, const Qorv::Vector3&, void*)
{
    return (static_cast<const CGameOidProp*>(object)->GetGameOidFlags() & CGameOid::kOidFlagProp) != 0;
}

void CGameOidAvatarTargeting::_targetsFromCandidates()
{
    // Stops short of the strafe slot. A slot whose candidate stayed empty loses its old target
    // here.
    for (int slot = kTargetSlotAny; slot < kTargetSlotStrafe; ++slot)
        _changeTarget(&mapTargets[slot], maCandidates[slot].mpObject);
}
