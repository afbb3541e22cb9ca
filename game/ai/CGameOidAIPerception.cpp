// What an AI actor notices: the periodic scan around it, the players'
// avatars through sight rays, heard events, and targets forced on it.
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/core/containers/FixedArray.h"
#include "engine/core/system/CallTrace.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CSpacialManager.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/behaviors/B_Base.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/state/CInventoryManager.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "platform/Log.h"

uint32_t CGameOidAI::suSightRayCount = 0;

namespace {

// Bonus unlockable 0 keeps every actor from looking for the players.
constexpr unsigned int kPerceptionUnlockable = 0;

bool perceptionTagIn(const void* object, std::initializer_list<uint32_t> tags)
{
    // The grid's prop lists hold props only.
    const uint32_t tag = static_cast<const CGameOidProp*>(object)->GetGameOidType();
    for (uint32_t wanted : tags)
        if (tag == wanted)
            return true;
    return false;
}

bool perceptionFilterAI(const void* object, CSpacialManager::EClientType, const Qorv::Vector3&, const Qorv::Vector3&,
                        void*)
{
    return perceptionTagIn(object, {CGameOid::kTagAIHuman, CGameOid::kTagCar, CGameOid::kTagTank,
                                    CGameOid::kTagRemoteAIHuman, CGameOid::kTagRemoteCar});
}

bool perceptionFilterHumans(const void* object, CSpacialManager::EClientType, const Qorv::Vector3&,
                            const Qorv::Vector3&, void*)
{
    return perceptionTagIn(object, {CGameOid::kTagAIHuman, CGameOid::kTagRemoteAIHuman});
}

bool perceptionFilterLocalAI(const void* object, CSpacialManager::EClientType, const Qorv::Vector3&,
                             const Qorv::Vector3&, void*)
{
    return perceptionTagIn(object, {CGameOid::kTagAIHuman, CGameOid::kTagCar, CGameOid::kTagTank});
}

Qorv::Vector3 perceptionPositionOf(const CGameOid* object)
{
    Qorv::Vector3 position;
    object->GetProvidedPos(position);
    return position;
}

Qorv::Vector3 perceptionMinus(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    return Qorv::Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}

float perceptionDot(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

CGameOidAI* perceptionActorOf(const CGameOid* object)
{
    return static_cast<CGameOidAI*>(const_cast<CGameOid*>(object)->GetAs(&CGameOidAI::s_ClassInfo));
}

CGameOidAvatar* perceptionAvatarOf(const CGameOid* object)
{
    return static_cast<CGameOidAvatar*>(const_cast<CGameOid*>(object)->GetAs(&CGameOidAvatar::s_ClassInfo));
}

} // namespace

// ---- perception ----

bool CGameOidAI::_isSensed(const Qorv::Vector3& offset, float distSquared, float awarenessSquared,
                           float peripheralSquared, const Qorv::Vector3& facing) const
{
    if (distSquared < awarenessSquared)
        return true;
    return distSquared < peripheralSquared &&
           perceptionDot(offset, facing) > std::sqrt(distSquared) * mpAIParams->mfVisibilityAngle;
}

void CGameOidAI::CalculateInterestingObjects()
{
    Qorv::CallTrace::Record("CGameOidAI::CalculateInterestingObjects");
    _setAIFlag(kAIFlagAvatarSeen, false);
    if (!mpAIParams)
        return;
    const int state = GetState();
    if (state >= 1 && state <= 7) // thrown, hovering, carried, dead or fading
        return;

    if (CGameOid* focus = mpFocusObject)
    {
        if (CGameTimer::GetMilliseconds() - muFocusTime >= kFocusDurationMs)
            _setFocusObject(nullptr, 0.0f, kInterestNone, kFocusNone);
        else if (meFocusType == kInterestHostile)
        {
            const CGameOidAvatar* avatar = perceptionAvatarOf(focus);
            if (focus->GetHealth() <= 0.0f || (avatar && !avatar->IsActive()) || !IsHostile(focus))
                _setFocusObject(nullptr, 0.0f, kInterestNone, kFocusNone);
        }
    }

    const Qorv::Vector3 position = perceptionPositionOf(this);
    const float yaw = GetTargetFacingYaw();
    const Qorv::Vector3 facing(std::sin(yaw), 0.0f, std::cos(yaw));
    const CParamBlockAI_Base& block = *mpAIParams;

    if (CSpacialManager* grid = CSpacialManager::Instance())
    {
        Qorv::FixedArray<void*, kMaxQueryResults> found;
        const float reach = block.mfPeripheralRange;
        grid->FindObjects(found, CSpacialManager::kProp, position, Qorv::Vector3(reach, kScanHalfHeight, reach),
                          IsZombie() ? &perceptionFilterHumans : &perceptionFilterAI, nullptr);
        for (int32_t i = 0; i < found.GetCount(); ++i)
        {
            auto* object = static_cast<CGameOidProp*>(found[i]);
            if (object == this)
                continue;
            const Qorv::Vector3 d = perceptionMinus(perceptionPositionOf(object), position);
            const float distSquared = perceptionDot(d, d);
            if (!_isSensed(d, distSquared, block.mfAwarenessRangeSquared, block.mfPeripheralRangeSquared, facing))
                continue;
            EFocusObjectPriority priority = kFocusNone;
            EInterestingObjectType type = kInterestNone;
            if (!IsZombie())
                type = _getInterestingObjectType(object, distSquared, priority);
            else if (const CGameOidAI* other = perceptionActorOf(object))
            {
                if (IsHostile(object) && !other->IsDead())
                {
                    type = kInterestHostile;
                    priority = kFocusHostile;
                }
            }
            SeeObject(object, type, distSquared, priority);
        }
    }

    if (CInventoryManager::Instance()->IsUnlockableSelected(kPerceptionUnlockable))
        return;
    _scanPlayers(position, facing);
}

void CGameOidAI::_scanPlayers(const Qorv::Vector3& position, const Qorv::Vector3& facing)
{
    const CParamBlockAI_Base& block = *mpAIParams;
    for (int i = 0; i < CPlayerManager::smiNumPlayers && i < CPlayerManager::kMaxPlayers; ++i)
    {
        const CPlayer* player = CPlayerManager::smapPlayerList[i];
        CGameOidAvatar* avatar = player ? player->GetCurrentAvatar() : nullptr;
        if (!avatar || avatar->GetHealth() <= 0.0f || !IsHostile(avatar))
            continue;
        const float s = avatar->GetVisibilityRangeMultiplier();
        const float awareness = s * block.mfAwarenessRange;
        const float peripheral = s * block.mfPeripheralRange;
        if (!avatar->GetIsVisible() && avatar != mpFocusObject)
            continue;
        const Qorv::Vector3 target = perceptionPositionOf(avatar);
        const Qorv::Vector3 d = perceptionMinus(target, position);
        const float distSquared = perceptionDot(d, d);
        if (!_isSensed(d, distSquared, awareness * awareness, peripheral * peripheral, facing))
            continue;
        CGameOid* hit = nullptr;
        ++suSightRayCount;
        const Qorv::Vector3 eyes(target.x, target.y + block.mfVisionHeight, target.z);
        if (LineOfSightCheck(block.mfVisionHeight, eyes, &hit, false) && hit != avatar)
            continue;
        if (distSquared < s * s * block.mfIdentifyRange)
        {
            SeeObject(avatar, kInterestHostile, distSquared, kFocusHostile);
            if (CHeatManager* heat = CHeatManager::Instance())
                heat->NoteAvatarSeen();
        }
        else
            SeeObject(avatar, kInterestUnidentified, distSquared, kFocusNone);
        _setAIFlag(kAIFlagAvatarSeen, true);
    }
}

EInterestingObjectType CGameOidAI::_getInterestingObjectType(const CGameOid* object, float distSquared,
                                                             EFocusObjectPriority& priority) const
{
    const CGameOidAI* other = perceptionActorOf(object);
    if (!other || !mpAIParams)
        return kInterestNone;
    const bool identified = distSquared < mpAIParams->mfIdentifyRange;
    if (other->IsDead())
        return identified ? kInterestDeadBody : kInterestUnidentified;
    if (IsHostile(object))
    {
        if (!identified)
            return kInterestUnidentified;
        priority = other->IsZombie() ? kFocusHostileZombie : kFocusHostile;
        return kInterestHostile;
    }
    if (other->miMovingSubState == kMovingRunFear)
        return identified ? kInterestFrightenedActor : kInterestUnidentified;
    if (other->miMovingSubState == kMovingWalk && distSquared < mpAIParams->mfAwarenessRangeSquared)
        return kInterestWalkingActor;
    return kInterestNone;
}

void CGameOidAI::SeeObject(CGameOid* object, EInterestingObjectType type, float distSquared,
                           EFocusObjectPriority priority)
{
    switch (type)
    {
        case kInterestHostile:
            if (mpAIParams)
                _setScaryObject(perceptionPositionOf(object), mpAIParams->mfMaxFear, false, false, false);
            _setFocusObject(object, distSquared, kInterestHostile, priority);
            break;
        case kInterestDeadBody:
        case kInterestFrightenedActor:
        case kInterestUnidentified:
            _setFocusObject(object, distSquared, type, kFocusInterest);
            break;
        default:
            break;
    }
}

namespace {

// Props frighten the AI when they break or land hard, from a room below it.
[[maybe_unused]] const bool sbPropScareHook = (CGameOidProp::SetScareHook(&CGameOidAI::InstantaneousScaryObject), true);

} // namespace

void CGameOidAI::InstantaneousScaryObject(const Qorv::Vector3& position, float fear, bool additive, CGameOid* source,
                                          float rangeScale, bool fleeWhenForcedDefault)
{
    Qorv::CallTrace::Record("CGameOidAI::InstantaneousScaryObject", static_cast<int>(fear * 100.0f),
                            static_cast<int>(rangeScale * 100.0f));
    CSpacialManager* grid = CSpacialManager::Instance();
    if (!grid)
        return;
    Qorv::FixedArray<void*, kMaxQueryResults> found;
    grid->FindObjects(found, CSpacialManager::kProp, position,
                      Qorv::Vector3(kScareHalfExtent, kScareHalfExtent, kScareHalfExtent), &perceptionFilterLocalAI,
                      nullptr);
    for (int32_t i = 0; i < found.GetCount(); ++i)
        if (CGameOidAI* actor = perceptionActorOf(static_cast<CGameOidProp*>(found[i])))
            actor->SeeObjectInstantaneous(position, fear, additive, source, rangeScale, fleeWhenForcedDefault);
}

void CGameOidAI::SeeObjectInstantaneous(const Qorv::Vector3& position, float fear, bool additive, CGameOid* source,
                                        float rangeScale, bool fleeWhenForcedDefault)
{
    if (!mpAIParams)
        return;
    const Qorv::Vector3 d = perceptionMinus(perceptionPositionOf(this), position);
    const float distSquared = perceptionDot(d, d);
    const float range = mpAIParams->mfPeripheralRange * rangeScale;
    if (distSquared >= range * range)
        return;
    const float amount = fear * (1.0f - std::sqrt(distSquared) / range);
    _setScaryObject(position, amount, additive, false, fleeWhenForcedDefault);
    if (source && IsHostile(source))
        _setFocusObject(source, distSquared, kInterestHostile, kFocusHostile);
}

// ---- forced targets ----

void CGameOidAI::ForceAttackObject(CGameOid* object)
{
    Qorv::CallTrace::Record("CGameOidAI::ForceAttackObject");
    float distSquared = 0.0f;
    if (object)
    {
        const Qorv::Vector3 d = perceptionMinus(perceptionPositionOf(object), perceptionPositionOf(this));
        distSquared = perceptionDot(d, d);
    }
    _setFocusObject(object, distSquared, kInterestHostile, kFocusForced);
}

void CGameOidAI::ForceFleeFromObject(CGameOid* object)
{
    Qorv::CallTrace::Record("CGameOidAI::ForceFleeFromObject");
    if (!object || !mpAIParams)
        return;
    _setScaryObject(perceptionPositionOf(object), mpAIParams->mfMaxFear, false, true, false);
}

void CGameOidAI::ForceAlertHostile(int player)
{
    const bool listed = player >= 0 && player < CPlayerManager::smiNumPlayers && player < CPlayerManager::kMaxPlayers;
    CPlayer* entry = listed ? CPlayerManager::smapPlayerList[player] : nullptr;
    CGameOidAvatar* avatar = entry ? entry->GetCurrentAvatar() : nullptr;
    if (!avatar)
    {
        Qorv::Log::Warning("AI", "%s is alerted to player %d, who is not in the game: nothing happens", _getAIName(),
                           player);
        return;
    }
    ForceAttackObject(avatar);
}

// ---- sight ----

bool CGameOidAI::LineOfSightCheck(float eyeHeight, const Qorv::Vector3& target, CGameOid** hit, bool ignoreFocus) const
{
    CGameOid* blocker = nullptr;
    Qorv::Vector3 from = perceptionPositionOf(this);
    from.y += eyeHeight;
    Qorv::Vector3 point;
    bool blocked = RayCast(from, target, kSightLayer, &blocker, point);
    if (blocked && ignoreFocus && blocker && blocker == mpFocusObject)
    {
        blocker = nullptr;
        blocked = false;
    }
    if (hit)
        *hit = blocker;
    return blocked;
}

bool CGameOidAI::LineOfSightCheckDirection(float eyeHeight, const Qorv::Vector3& direction, CGameOid** hit) const
{
    const Qorv::Vector3 position = perceptionPositionOf(this);
    const Qorv::Vector3 target(position.x + direction.x, position.y + direction.y + eyeHeight,
                               position.z + direction.z);
    return LineOfSightCheck(eyeHeight, target, hit, false);
}

bool CGameOidAI::RayCast(const Qorv::Vector3& from, const Qorv::Vector3& to, unsigned int layer, CGameOid** hit,
                         Qorv::Vector3& hitPoint)
{
    if (hit)
        *hit = nullptr;
    Qorv::Vector3 point;
    Qorv::Vector3 normal;
    if (!ISect::DoRayISect(from, to, point, normal, nullptr, CollisionShapes::FilterInfo(layer, 0)))
        return false;
    hitPoint = point;
    const CGameRigidBody* body = ISect::GetRigidBodyFromLastRaycast();
    CRigidBodyOwner* owner = body ? body->GetOwner() : nullptr;
    if (hit && owner)
        *hit = static_cast<CGameOid*>(owner->GetAs(&CGameOid::s_ClassInfo));
    return true;
}
