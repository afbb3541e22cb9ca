/*
 * Drives a ball that dashes out fast, then slows, steers towards humans and damages nearby targets
 * through arcs. Trigger zones feed lists of candidates and waiting targets; Update moves waiting
 * targets onto arcs, steers, applies damage and ends the ball when it has had no useful arc for
 * too long. _onInit must run before SetParams, which reads the archetype found there and allocates
 * the arc records. The ball listens for the destruction of the objects it refers to, and _forget
 * clears a destroyed one out of its lists, arcs and homing pointer. Arcs and lists are unordered:
 * a removal moves the last entry into the gap.
 */
#include "game/weapons/projectiles/CProjectileBallLightning.h"

#include <cmath>
#include <new>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/memory/Memory.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/state/GameRandom.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/CWeapon.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileBallLightning)
QORV_DEFINE_GETAS(CProjectileBallLightning, CProjectile)

namespace {

// Null covers both a body without an owner and an owner that is not a prop, so callers need only
// one test.
CGameOidProp* ballPropOf(CRigidBodyOwner* owner)
{
    return owner ? static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
}

// The AI human that owns the body, or null.
CGameOidProp* ballHumanOf(CRigidBodyOwner* owner)
{
    CGameOid* oid = CGameOid::FromBodyOwner(owner);
    // The kind test is all that guards this static cast: it relies on objects of the AI human kind
    // being CGameOidProp.
    return oid && oid->IsKind(CGameOid::kKindAIHuman) ? static_cast<CGameOidProp*>(oid) : nullptr;
}

// Yaw is measured from +z towards +x, so (0, 1) gives 0 and (1, 0) gives half of pi. The steering
// code turns it back with sine for x and cosine for z, and the two must keep the same convention.
float ballYaw(float x, float z)
{
    return std::atan2(x, z);
}

} // namespace

// ---- life ----

CProjectileBallLightning::~CProjectileBallLightning()
{
    // The zones go first so that no enter or leave event can refill the lists while they are being
    // emptied.
    _destroyZones();
    // Every listed object once; the lists are emptied as it goes.
    while (muZaps > 0)
        _forget(mppZaps[0]->mpTarget);
    // Always taking entry 0 works because _forget removes the object from the list, so the count
    // drops on each pass.
    while (muWaitingAI > 0)
        _forget(mapWaitingAI[0]);
    while (muWaitingProps > 0)
        _forget(mapWaitingProps[0]);
    while (muCandidates > 0)
        _forget(mapCandidates[0]);
    // The homing target may be in none of the lists, for instance after it left the search zone.
    // Clearing it here drops the listener it would otherwise keep on a dead ball.
    _setHomingTarget(nullptr);
    for (uint32_t i = 0; i < muRecords; ++i)
    {
        ZapEffectInfo& record = mpRecords[i];
        // The render world holds a pointer to the zap inside the record, so it has to let go
        // before the record is destroyed.
        if (record.mbRegistered && CRenderWorld::spCurrent)
            CRenderWorld::spCurrent->UnRegisterObject(&record.mZap);
        CVisual::DestroyObject(record.mpTargetEffect);
        // The records were built with placement new in raw memory, so their destructors are called
        // by hand and the block is freed afterwards.
        record.~ZapEffectInfo();
    }
    Qorv::Memory::Free(mpRecords);
    Qorv::Memory::Free(mppZaps);
}

void CProjectileBallLightning::_destroyZones()
{
    // Called from both the destructor and _onInit. Resetting the pointers makes a repeated call do
    // nothing, and the callbacks are removed while the zone still exists to supply its event ids.
    if (mpValidTargetZone)
    {
        Qorv::UnregisterForEvent(mpValidTargetZone->GetEnterEventID(), EnterValidTargetZoneCallback, this);
        Qorv::UnregisterForEvent(mpValidTargetZone->GetLeaveEventID(), ExitValidTargetZoneCallback, this);
        CGameObject::DestroyObject(mpValidTargetZone);
        mpValidTargetZone = nullptr;
    }
    if (mpZapZone)
    {
        Qorv::UnregisterForEvent(mpZapZone->GetEnterEventID(), EnterZapZoneCallback, this);
        Qorv::UnregisterForEvent(mpZapZone->GetLeaveEventID(), ExitZapZoneCallback, this);
        CGameObject::DestroyObject(mpZapZone);
        mpZapZone = nullptr;
    }
}

uint32_t CProjectileBallLightning::_onInit()
{
    const uint32_t result = CProjectile::_onInit();
    if (result != 0)
        return result;
    // An archetype of another class gives null here, and the code below then works with zeros.
    mpBallArchetype = mpArchetype ? static_cast<const CProjectileBallLightningArch*>(
                                        mpArchetype->GetAs(&CProjectileBallLightningArch::s_ClassInfo))
                                  : nullptr;
    const CProjectileBallLightningArch* a = mpBallArchetype;
    _destroyZones();
    // Negative radii become 0, and so does NaN, because it fails the comparison.
    const float search = a && a->mfTargetSearchRadius > 0.0f ? a->mfTargetSearchRadius : 0.0f;
    const float zap = a && a->mfZapRadius > 0.0f ? a->mfZapRadius : 0.0f;
    const auto keyframed = static_cast<ETriggerZoneMotionType>(1);
    // A sphere takes its radius from the first component of the size; the other two are left at
    // zero.
    mpValidTargetZone = new CTriggerZone(mPosition, Qorv::Quat(), Qorv::Vector3(search, 0.0f, 0.0f), kTriggerZoneSphere,
                                         kValidTargetFilter, keyframed);
    if (mpValidTargetZone)
    {
        // If the enter event cannot be registered, the leave event is not tried. The ball carries
        // on with a warning, and the zone is still enabled.
        if (!Qorv::RegisterForEvent(mpValidTargetZone->GetEnterEventID(), EnterValidTargetZoneCallback, this) ||
            !Qorv::RegisterForEvent(mpValidTargetZone->GetLeaveEventID(), ExitValidTargetZoneCallback, this))
            Qorv::Log::Warning("Weapons", "%s: no memory to hear its search zone", GetDebugName());
        // Enabled only after the callbacks are in place, so that bodies found on enabling are not
        // missed.
        mpValidTargetZone->Enable();
    }
    mpZapZone = new CTriggerZone(mPosition, Qorv::Quat(), Qorv::Vector3(zap, 0.0f, 0.0f), kTriggerZoneSphere,
                                 kZapFilter, keyframed);
    if (mpZapZone)
    {
        if (!Qorv::RegisterForEvent(mpZapZone->GetEnterEventID(), EnterZapZoneCallback, this) ||
            !Qorv::RegisterForEvent(mpZapZone->GetLeaveEventID(), ExitZapZoneCallback, this))
            Qorv::Log::Warning("Weapons", "%s: no memory to hear its zap zone", GetDebugName());
        mpZapZone->Enable();
    }
    muTargetChangeInterval = CWeapon::SecondsToMs(a ? a->mfChangeTargetTime : 0.0f);
    muDeathDelay = CWeapon::SecondsToMs(a ? a->mfDeathDelayWhenZappingNoAI : 0.0f);
    // Starts midway between the two heights, 2 for bounds of 1 and 3. The first ground hit
    // replaces this with the ball's actual height.
    mHeight.Snap(a ? 0.5f * (a->mfMinHeight + a->mfMaxHeight) : 0.0f);
    const uint32_t now = CGameTimer::GetMilliseconds();
    muLastTargetChange = now;
    muLastSwitchCheck = now;
    // Puts the last probe half the counter's range in the past, so the elapsed time reads
    // 2147483648 ms and the first steering tick probes at once.
    muLastGroundProbe = now - 0x80000000u;
    return 0;
}

// Call after _onInit, with the body already moving: the speeds set here only rescale the current
// velocity, so the launch direction must already be in it.
void CProjectileBallLightning::SetParams(uint32_t arcs, float zapDamagePerSecond, CGameOidProp* firstTarget,
                                         float slowSpeed, float fastSpeed)
{
    // Launch only: a second call keeps the records of the first.
    if (!mpRecords)
    {
        muArcCapacity = arcs;
        mppZaps = arcs ? static_cast<ZapEffectInfo**>(
                             Qorv::Memory::Malloc(sizeof(ZapEffectInfo*) * arcs, &Qorv::Memory::DefaultToken))
                       : nullptr;
        if (!mppZaps)
            muArcCapacity = 0;
        // One record more than there are arcs, because _switchZapTarget takes a record for the new
        // target before it releases the old one. Three arcs get four records.
        const uint32_t records = muArcCapacity ? muArcCapacity + 1 : 0;
        mpRecords = records ? static_cast<ZapEffectInfo*>(Qorv::Memory::Malloc(
                                  sizeof(ZapEffectInfo) * records, &Qorv::Memory::DefaultToken, alignof(ZapEffectInfo)))
                            : nullptr;
        muRecords = mpRecords ? records : 0;
        // Without records no arc can be made, so the capacity drops to 0 and the later checks
        // against it keep new arcs out.
        if (!mpRecords)
            muArcCapacity = 0;
        const CVisualArchetype* targetEffect = mpBallArchetype ? mpBallArchetype->GetTargetEffect() : nullptr;
        for (uint32_t i = 0; i < muRecords; ++i)
        {
            ZapEffectInfo* record = new (&mpRecords[i]) ZapEffectInfo();
            // A look below two points builds nothing: the arc still damages, undrawn.
            if (mpBallArchetype)
                record->mZap.Init(&mpBallArchetype->mZapParams);
            record->mpTargetEffect = targetEffect ? targetEffect->MakeVisual() : nullptr;
            // Pushes each record on the front of the free list, so the last one built is the first
            // one taken.
            record->mpNextFree = mpFreeRecords;
            mpFreeRecords = record;
        }
    }
    mfZapDamagePerSecond = zapDamagePerSecond;
    mfFastSpeed = fastSpeed;
    mfSlowSpeed = slowSpeed;
    const float slowDist = mpBallArchetype ? mpBallArchetype->mfSlowDistFromFirstTarget : 0.0f;
    if (firstTarget)
    {
        // The first target sets only how far the ball dashes; it does not become the homing
        // target. With a slow distance of 5, a target 12 units away gives a dash of 7, and one 4
        // units away gives none.
        const float d = std::sqrt(_distanceSquared(firstTarget));
        if (d > slowDist)
        {
            mbDashing = true;
            _maximizeVelocity();
            mfDashLength = d - slowDist;
        }
        else
        {
            mbDashing = false;
            _minimizeVelocity();
        }
    }
    else
    {
        mbDashing = true;
        _maximizeVelocity();
        // With no target the ball dashes a fixed distance along its launch direction. A distance
        // of 0 ends the dash on the next tick.
        mfDashLength = mpBallArchetype ? mpBallArchetype->mfFastTravelDistIfNoTarget : 0.0f;
    }
    mfDashCovered = 0.0f;
    // Matters for a ball that starts slow, since it can expire at once. A dashing ball gets its
    // clock restarted when the dash ends.
    muIdleClockStart = CGameTimer::GetMilliseconds();
}

// Changes only the length of the velocity. A body at rest has no direction to keep, so it is sent
// along +z, which also avoids a division by zero.
void CProjectileBallLightning::_setSpeed(float speed)
{
    Qorv::Vector3 v(0.0f, 0.0f, 0.0f);
    mBody.GetVelocity(v);
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f))
    {
        v = Qorv::Vector3(0.0f, 0.0f, 1.0f);
        length = 1.0f;
    }
    const float scale = speed / length;
    mBody.SetVelocity(Qorv::Vector3(v.x * scale, v.y * scale, v.z * scale));
}

void CProjectileBallLightning::_maximizeVelocity()
{
    _setSpeed(mfFastSpeed);
}

void CProjectileBallLightning::_minimizeVelocity()
{
    _setSpeed(mfSlowSpeed);
}

// ---- listening ----

bool CProjectileBallLightning::IsWaiting(const CGameOidProp* prop) const
{
    for (uint32_t i = 0; i < muWaitingAI; ++i)
        if (mapWaitingAI[i] == prop)
            return true;
    for (uint32_t i = 0; i < muWaitingProps; ++i)
        if (mapWaitingProps[i] == prop)
            return true;
    return false;
}

// Covers every place a prop can be held: homing target, both waiting lists, arcs and candidates.
// The listener bookkeeping rests on this, so a new list of props must be added here and in
// _forget.
bool CProjectileBallLightning::_isReferenced(const CGameOidProp* prop) const
{
    if (!prop)
        return false;
    if (prop == mpHomingTarget || IsWaiting(prop) || _findZap(prop) >= 0)
        return true;
    for (uint32_t i = 0; i < muCandidates; ++i)
        if (static_cast<const CGameOidProp*>(mapCandidates[i]) == prop)
            return true;
    return false;
}

// Keeps one registration per object however many lists hold it. A human who is already a candidate
// and then enters the zap zone is not registered a second time.
void CProjectileBallLightning::_watch(CGameOidProp* prop)
{
    // Called before the object joins a list.
    if (prop && !_isReferenced(prop))
        prop->AddListener(this);
}

// The listener goes only with the last reference, so a target that loses its arc but is still a
// candidate remains watched.
void CProjectileBallLightning::_unwatch(CGameOidProp* prop)
{
    // Called after the object left a list.
    if (prop && !_isReferenced(prop))
        prop->RemoveListener(this);
}

// Removes the object from every place at once. In these loops the index stays put after a removal,
// because the entry moved into the gap has not been looked at yet.
void CProjectileBallLightning::_forget(CGameOidProp* prop)
{
    if (!prop)
        return;
    for (uint32_t i = 0; i < muCandidates;)
        if (static_cast<CGameOidProp*>(mapCandidates[i]) == prop)
            mapCandidates[i] = mapCandidates[--muCandidates];
        else
            ++i;
    for (uint32_t i = 0; i < muWaitingAI;)
        if (mapWaitingAI[i] == prop)
            mapWaitingAI[i] = mapWaitingAI[--muWaitingAI];
        else
            ++i;
    for (uint32_t i = 0; i < muWaitingProps;)
        if (mapWaitingProps[i] == prop)
            mapWaitingProps[i] = mapWaitingProps[--muWaitingProps];
        else
            ++i;
    bool zapped = false;
    // Searched again on each pass, since _removeZap moves another arc into the freed index.
    for (int i = _findZap(prop); i >= 0; i = _findZap(prop))
    {
        _removeZap(static_cast<uint32_t>(i));
        zapped = true;
    }
    if (mpHomingTarget == prop)
        mpHomingTarget = nullptr;
    prop->RemoveListener(this);
    // The idle clock restarts only when an arc was lost and no remaining arc is useful. Losing a
    // mere candidate leaves the clock alone.
    if (zapped && !_hasUsefulTargets())
        _clearUseful();
}

void CProjectileBallLightning::OnGameObjectDestroyed(CGameObject* object)
{
    // A destroyed object that is not a prop gives null, which _forget ignores.
    auto* prop = object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    _forget(prop);
}

// ---- zones ----

void CProjectileBallLightning::EnterValidTargetZoneCallback(Qorv::Event& event, void* ball)
{
    // The pointer is the ball given to RegisterForEvent in _onInit, which is why _destroyZones
    // must unregister before the ball goes away.
    if (ball)
        static_cast<CProjectileBallLightning*>(ball)->EnterValidTarget(static_cast<CTriggerEvent&>(event).mpBodyOwner);
}

void CProjectileBallLightning::ExitValidTargetZoneCallback(Qorv::Event& event, void* ball)
{
    if (ball)
        static_cast<CProjectileBallLightning*>(ball)->ExitValidTarget(static_cast<CTriggerEvent&>(event).mpBodyOwner);
}

void CProjectileBallLightning::EnterZapZoneCallback(Qorv::Event& event, void* ball)
{
    if (ball)
        static_cast<CProjectileBallLightning*>(ball)->EnterZap(static_cast<CTriggerEvent&>(event).mpBodyOwner);
}

void CProjectileBallLightning::ExitZapZoneCallback(Qorv::Event& event, void* ball)
{
    if (ball)
        static_cast<CProjectileBallLightning*>(ball)->ExitZap(static_cast<CTriggerEvent&>(event).mpBodyOwner);
}

void CProjectileBallLightning::EnterValidTarget(CRigidBodyOwner* owner)
{
    // Only AI humans can be homed on. One who enters while the list is full is skipped and gets
    // another chance only on entering again.
    CGameOidProp* human = ballHumanOf(owner);
    if (!human || muCandidates >= kMaxCandidates)
        return;
    for (uint32_t i = 0; i < muCandidates; ++i)
        if (mapCandidates[i] == human)
            return;
    // Must come before the insertion: once the human is in the list, _isReferenced is true and no
    // listener would be added.
    _watch(human);
    mapCandidates[muCandidates++] = human;
}

void CProjectileBallLightning::ExitValidTarget(CRigidBodyOwner* owner)
{
    CGameOidProp* human = ballHumanOf(owner);
    if (!human)
        return;
    for (uint32_t i = 0; i < muCandidates; ++i)
        if (mapCandidates[i] == human)
        {
            // Leaving the zone ends the candidacy but not the homing. The ball keeps steering at
            // its current target until another is picked, it bounces or the target is destroyed.
            mapCandidates[i] = mapCandidates[--muCandidates];
            _unwatch(human);
            return;
        }
}

bool CProjectileBallLightning::_isAI(const CGameOidProp* prop) const
{
    return prop && prop->IsKind(CGameOid::kKindAI);
}

// A prop is either waiting or on an arc, not both, so one already in either place is ignored. A
// full list drops the newcomer without watching it.
void CProjectileBallLightning::_pushWaiting(CGameOidProp* prop)
{
    if (!prop || IsWaiting(prop) || _findZap(prop) >= 0)
        return;
    if (_isAI(prop))
    {
        if (muWaitingAI >= kMaxWaitingAI)
            return;
        _watch(prop);
        mapWaitingAI[muWaitingAI++] = prop;
    }
    else
    {
        if (muWaitingProps >= kMaxWaitingProps)
            return;
        _watch(prop);
        mapWaitingProps[muWaitingProps++] = prop;
    }
}

void CProjectileBallLightning::EnterZap(CRigidBodyOwner* owner)
{
    CGameOidProp* prop = ballPropOf(owner);
    // The eligibility test applies on entering only. ExitZap leaves it out, so a prop whose answer
    // has changed since can still be removed.
    if (!prop || !prop->CanBeBallLightingZapTarget())
        return;
    _pushWaiting(prop);
}

void CProjectileBallLightning::ExitZap(CRigidBodyOwner* owner)
{
    CGameOidProp* prop = ballPropOf(owner);
    if (!prop)
        return;
    const bool ai = _isAI(prop);
    bool listed = false;
    for (uint32_t i = 0; i < muWaitingAI; ++i)
        if (mapWaitingAI[i] == prop)
        {
            mapWaitingAI[i] = mapWaitingAI[--muWaitingAI];
            listed = true;
            break;
        }
    for (uint32_t i = 0; i < muWaitingProps; ++i)
        if (mapWaitingProps[i] == prop)
        {
            mapWaitingProps[i] = mapWaitingProps[--muWaitingProps];
            listed = true;
            break;
        }
    // The prop can have moved from its waiting list to an arc while inside the zone, so both are
    // checked.
    const int zap = _findZap(prop);
    if (zap >= 0)
    {
        _removeZap(static_cast<uint32_t>(zap));
        listed = true;
    }
    // Done once after all removals, since the prop may still be a candidate or the homing target.
    if (listed)
        _unwatch(prop);
    // An AI leaving while no arc is useful restarts the idle clock, even if that AI was only
    // waiting. Leaving props do not affect it.
    if (ai && !_hasUsefulTargets())
        _clearUseful();
}

// ---- tick ----

bool CProjectileBallLightning::Update(float dt)
{
    if (!CProjectile::Update(dt))
        return false;
    Qorv::Vector3 v(0.0f, 0.0f, 0.0f);
    mBody.GetVelocity(v);
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Unit direction of travel, with +z standing in when the ball is not moving.
    const Qorv::Vector3 ahead =
        length > 0.0f ? Qorv::Vector3(v.x / length, v.y / length, v.z / length) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
    const float search = mpBallArchetype ? mpBallArchetype->mfTargetSearchRadius : 0.0f;
    // The search sphere is centred one radius ahead, so the ball sits on its rear edge. With a
    // radius of 10 it covers from 0 to 20 units in front and nothing behind.
    if (mpValidTargetZone)
        mpValidTargetZone->SetControlPos(Qorv::Vector3(mPosition.x + ahead.x * search, mPosition.y + ahead.y * search,
                                                       mPosition.z + ahead.z * search));
    if (mpZapZone)
        mpZapZone->SetControlPos(mPosition);

    // The target is chosen before steering uses it. If the dash ends in _updateVelocity, the arcs
    // start in this same tick.
    _updateTarget();
    _updateVelocity(dt);
    if (!mbDashing)
    {
        // Targets are settled first and damaged last. The antenna comes after the lists because it
        // may push out an arc that was just filled.
        _updateZapTargets();
        _updateZapGQAntenna();
        _updateZap(dt);
        // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps.
        if (!mbZappingUseful && CGameTimer::GetMilliseconds() - muIdleClockStart >= muDeathDelay)
        {
            _setProjectileFlags(kFlagProjectileDead);
            mbHitAProp = false;
            DoDeathEffects(kDeathInvalidTarget);
            return false;
        }
    }
    return true;
}

// The new target is watched before the pointer changes and the old one released after it, because
// _isReferenced looks at the pointer. In another order one of them would keep or lose its listener
// wrongly.
void CProjectileBallLightning::_setHomingTarget(CGameOidProp* target)
{
    if (target == mpHomingTarget)
        return;
    CGameOidProp* old = mpHomingTarget;
    if (target)
        _watch(target);
    mpHomingTarget = target;
    _unwatch(old);
}

void CProjectileBallLightning::_updateTarget()
{
    if (muCandidates == 0)
        return;
    const uint32_t now = CGameTimer::GetMilliseconds();
    // The interval protects only an existing target; a ball without one picks at once.
    if (mpHomingTarget && now - muLastTargetChange < muTargetChangeInterval)
        return;
    // A random candidate, not the nearest. Drawing the current target leaves the timer untouched,
    // so the draw repeats on the next tick.
    CGameOidProp* pick = mapCandidates[gLclRandom.urand(muCandidates)];
    if (pick == mpHomingTarget)
        return;
    _setHomingTarget(pick);
    muLastTargetChange = now;
}

void CProjectileBallLightning::_updateVelocity(float dt)
{
    if (mbDashing)
    {
        // Distance is counted from the nominal fast speed, not from actual movement. At speed 20
        // and ticks of 0.5 seconds each tick adds 10, so a dash of 30 ends on the third.
        mfDashCovered += mfFastSpeed * dt;
        if (mfDashCovered >= mfDashLength)
        {
            mbDashing = false;
            _minimizeVelocity();
            mbZappingUseful = false;
            // The dash does not use up the death delay; the idle time starts here, when arcs
            // become possible.
            muIdleClockStart = CGameTimer::GetMilliseconds();
        }
        return;
    }
    _updateVelocityNonInitalMovement(dt);
}

bool CProjectileBallLightning::_probeGround(float& groundY) const
{
    // Looks 2 units past the highest hover height, so a ball at its maximum still finds the
    // ground. A maximum of 3 gives a reach of 5.
    const float reach = (mpBallArchetype ? mpBallArchetype->mfMaxHeight : 0.0f) + 2.0f;
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    if (!ISect::DoGroundISect(mPosition, hit, normal, nullptr, 0.0f, reach, muSystemGroup, nullptr))
        return false;
    groundY = hit.y;
    return true;
}

void CProjectileBallLightning::_updateVelocityNonInitalMovement(float dt)
{
    Qorv::Vector3 v(0.0f, 0.0f, 0.0f);
    mBody.GetVelocity(v);
    if (mpHomingTarget)
    {
        Qorv::Vector3 at;
        mpHomingTarget->GetProvidedPos(at);
        const float yawToTarget = ballYaw(at.x - mPosition.x, at.z - mPosition.z);
        const float yawNow = ballYaw(v.x, v.z);
        // Both yaws lie between -pi and pi, so one full turn is enough to correct the difference.
        // From 170 to -170 degrees the raw result is -340, which becomes a turn of 20.
        float turn = yawToTarget - yawNow;
        if (turn > Qorv::kPi)
            turn -= 2.0f * Qorv::kPi;
        else if (turn < -Qorv::kPi)
            turn += 2.0f * Qorv::kPi;
        // The most the ball may turn this tick: a rate of 3.14 radians per second over 0.1 seconds
        // allows 0.314, about 18 degrees.
        const float limit = (mpBallArchetype ? mpBallArchetype->mfMaxTurnRate : 0.0f) * dt;
        if (turn > limit)
            turn = limit;
        if (turn < -limit)
            turn = -limit;
        // Steering rotates the horizontal velocity without changing its length; the vertical part
        // is handled separately below.
        const float speed = std::sqrt(v.x * v.x + v.z * v.z);
        const float yaw = yawNow + turn;
        v.x = std::sin(yaw) * speed;
        v.z = std::cos(yaw) * speed;
    }
    const uint32_t now = CGameTimer::GetMilliseconds();
    if (now - muLastGroundProbe >= kGroundProbeIntervalMs)
    {
        float ground = 0.0f;
        if (_probeGround(ground))
        {
            if (!mbHovering)
            {
                mbHovering = true;
                // Hovering begins at the ball's present height, so it does not jump when it first
                // finds ground.
                mHeight.Snap(mPosition.y);
            }
        }
        else
        {
            mbHovering = false;
            // Hovering leaves the vertical speed at exactly zero, so a ball that runs off an edge
            // needs this push to start down. One already moving vertically keeps its speed.
            if (v.y == 0.0f)
                v.y = -1.0f;
        }
        muLastGroundProbe = now;
    }
    if (mbHovering)
    {
        // While hovering, the height is set through SetPos. Vertical velocity is cleared so that
        // the body does not add movement of its own.
        v.y = 0.0f;
        const float y = _fluctuateYPos(dt);
        SetPos(Qorv::Vector3(mPosition.x, y, mPosition.z), dt);
    }
    mBody.SetVelocity(v);
}

float CProjectileBallLightning::_fluctuateYPos(float dt)
{
    // A new height is picked only once the last one is reached; until then the method just
    // advances the smoothing.
    if (mHeight.IsDone() || mHeight.GetValue() == mHeight.GetTarget())
    {
        float ground = 0.0f;
        if (_probeGround(ground) && mpBallArchetype)
        {
            const CProjectileBallLightningArch* a = mpBallArchetype;
            const float oldTarget = mHeight.GetTarget();
            // With ground at 10 and bounds of 1 and 3, the target falls between 11 and 13. When no
            // ground is found the old target stands.
            const float target = ground + a->mfMinHeight + gLclRandom.frand(a->mfMaxHeight - a->mfMinHeight);
            const float velocity = a->mfAvgFluctuationVelocity;
            // No speed to move at (or bad data): the height is there at once.
            const float t = velocity > 0.0f ? 0.5f * std::fabs(oldTarget - target) / velocity : 0.0f;
            if (t > 0.0f && std::isfinite(t))
            {
                // The time grows with the distance, so long and short moves have a similar average
                // speed: 2 units at a velocity of 1 gives a t of 1.
                mHeight.SetDamping(0.0f, t, t, 0.0f);
                mHeight.SetTarget(target);
            }
            else
                mHeight.Snap(target);
        }
    }
    mHeight.Update(dt);
    return mHeight.GetValue();
}

// ---- zaps ----

CGameOidProp* CProjectileBallLightning::_getAntenna() const
{
    CGameOidLocalAvatar* gorbo = CSharedAvatarManager::Instance()->GetGorboAvatar();
    return gorbo ? gorbo->GetAntenna() : nullptr;
}

// Squared, so that comparisons need no square root; limits compared with it must be squared as
// well. The prop must not be null.
float CProjectileBallLightning::_distanceSquared(const CGameOidProp* prop) const
{
    Qorv::Vector3 at;
    prop->GetProvidedPos(at);
    const float dx = at.x - mPosition.x;
    const float dy = at.y - mPosition.y;
    const float dz = at.z - mPosition.z;
    return dx * dx + dy * dy + dz * dz;
}

int CProjectileBallLightning::_findZap(const CGameOidProp* prop) const
{
    for (uint32_t i = 0; i < muZaps; ++i)
        if (mppZaps[i]->mpTarget == prop)
            return static_cast<int>(i);
    return -1;
}

// Only the antenna and AI count as useful. Arcs on ordinary props still do damage but do not keep
// the ball alive.
bool CProjectileBallLightning::_hasUsefulTargets() const
{
    const CGameOidProp* antenna = _getAntenna();
    for (uint32_t i = 0; i < muZaps; ++i)
    {
        const CGameOidProp* target = mppZaps[i]->mpTarget;
        if ((antenna && target == antenna) || _isAI(target))
            return true;
    }
    return false;
}

void CProjectileBallLightning::_clearUseful()
{
    mbZappingUseful = false;
    muIdleClockStart = CGameTimer::GetMilliseconds();
}

CProjectileBallLightning::ZapEffectInfo* CProjectileBallLightning::_takeRecord()
{
    ZapEffectInfo* record = mpFreeRecords;
    if (!record)
        return nullptr;
    mpFreeRecords = record->mpNextFree;
    record->mpNextFree = nullptr;
    // Registered with the render world only while in use. Without a current world the record is
    // still handed out, so the arc works undrawn.
    if (!record->mbRegistered && CRenderWorld::spCurrent)
    {
        CRenderWorld::spCurrent->RegisterObject(&record->mZap);
        record->mbRegistered = true;
    }
    return record;
}

// Returns the record alone. The caller must have taken it out of mppZaps and must settle the
// target's listener, as mpTarget is cleared here.
void CProjectileBallLightning::_releaseRecord(ZapEffectInfo* record)
{
    record->mZap.Disable();
    if (record->mpTargetEffect)
        record->mpTargetEffect->Disable();
    if (record->mbRegistered && CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(&record->mZap);
    record->mbRegistered = false;
    record->mpTarget = nullptr;
    record->mpNextFree = mpFreeRecords;
    mpFreeRecords = record;
}

void CProjectileBallLightning::_newArcHeight(ZapEffectInfo& zap, bool snap) const
{
    const CProjectileBallLightningArch* a = mpBallArchetype;
    if (!a || !zap.mpTarget)
        return;
    const float ratio = gLclRandom.frand(a->mfMaxZapHeightRatio - a->mfMinZapHeightRatio) + a->mfMinZapHeightRatio;
    // A ratio of 0.5 on a target 2 units tall puts the arc's end 1 unit above its position.
    const float height = ratio * zap.mpTarget->GetCollisionHeight();
    // A fresh arc starts at its height directly; otherwise it would slide from the value left by
    // the record's previous target.
    if (snap)
    {
        zap.mArcHeight.Snap(height);
        return;
    }
    const float velocity = a->mfAvgZapFluctuationVelocity;
    const float t = velocity > 0.0f ? 0.5f * std::fabs(zap.mArcHeight.GetTarget() - height) / velocity : 0.0f;
    if (t > 0.0f && std::isfinite(t))
    {
        zap.mArcHeight.SetDamping(0.0f, t, t, 0.0f);
        zap.mArcHeight.SetTarget(height);
    }
    else
        zap.mArcHeight.Snap(height);
}

// Does not touch listeners: the target must already be watched, and on false the caller has to
// unwatch it.
bool CProjectileBallLightning::_addZap(CGameOidProp* target)
{
    if (muZaps >= muArcCapacity)
        return false;
    ZapEffectInfo* record = _takeRecord();
    if (!record)
        return false;
    record->mpTarget = target;
    // Needs mpTarget to be set, since the height is scaled by the target's size.
    _newArcHeight(*record, true);
    mppZaps[muZaps++] = record;
    return true;
}

void CProjectileBallLightning::_removeZap(uint32_t index)
{
    // The pointer is saved before its slot is overwritten. Removing index 0 from A, B, C leaves C,
    // B, so indices held from earlier are no longer valid.
    ZapEffectInfo* record = mppZaps[index];
    mppZaps[index] = mppZaps[--muZaps];
    _releaseRecord(record);
}

void CProjectileBallLightning::_addZapTargetFromList(uint32_t waitingIndex)
{
    // If no arc can be made, the target is already off the waiting list and is not put back.
    CGameOidProp* target = mapWaitingAI[waitingIndex];
    // Kept watched across the move from the list to the arc.
    mapWaitingAI[waitingIndex] = mapWaitingAI[--muWaitingAI];
    if (_addZap(target))
        mbZappingUseful = true;
    else
        _unwatch(target);
}

int CProjectileBallLightning::_getFarthestZapPropIndex() const
{
    const CGameOidProp* antenna = _getAntenna();
    int best = -1;
    // Starting below zero lets a prop at distance 0 still be chosen.
    float bestDistance = -1.0f;
    for (uint32_t i = 0; i < muZaps; ++i)
    {
        const CGameOidProp* target = mppZaps[i]->mpTarget;
        if ((antenna && target == antenna) || _isAI(target))
            continue;
        const float d = _distanceSquared(target);
        if (d > bestDistance)
        {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Ordinary props give way first, at any distance. Otherwise the farthest AI yields only if its
// squared distance is over 1.5 times the candidate's: against a candidate at 4 it must exceed 6.
// That margin stops two AIs at similar distances from trading places, and the antenna is never
// offered.
int CProjectileBallLightning::_getBestSwitchOutTarget(float candidateDistanceSquared) const
{
    const int prop = _getFarthestZapPropIndex();
    if (prop >= 0)
        return prop;
    const CGameOidProp* antenna = _getAntenna();
    int best = -1;
    float bestDistance = 0.0f;
    for (uint32_t i = 0; i < muZaps; ++i)
    {
        const CGameOidProp* target = mppZaps[i]->mpTarget;
        if (antenna && target == antenna)
            continue;
        const float d = _distanceSquared(target);
        if (d > bestDistance)
        {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best >= 0 && bestDistance > 1.5f * candidateDistanceSquared ? best : -1;
}

void CProjectileBallLightning::_switchZapTarget(uint32_t waitingIndex, uint32_t zapIndex)
{
    CGameOidProp* incoming = mapWaitingAI[waitingIndex];
    mapWaitingAI[waitingIndex] = mapWaitingAI[--muWaitingAI];
    // Taken while the old arc still holds its own record, which is what the spare record is for.
    // If none is free, the incoming target returns to the list with its listener untouched.
    ZapEffectInfo* record = _takeRecord();
    if (!record)
    {
        mapWaitingAI[muWaitingAI++] = incoming;
        return;
    }
    record->mpTarget = incoming;
    _newArcHeight(*record, true);
    CGameOidProp* outgoing = mppZaps[zapIndex]->mpTarget;
    // Must come before the append, because mppZaps has room for exactly muArcCapacity entries and
    // a switch happens when it is full.
    _removeZap(zapIndex);
    mppZaps[muZaps++] = record;
    // The replaced target goes back to its waiting list and can win an arc again. Only when that
    // list is full is it let go.
    if (_isAI(outgoing) ? muWaitingAI < kMaxWaitingAI : muWaitingProps < kMaxWaitingProps)
    {
        if (_isAI(outgoing))
            mapWaitingAI[muWaitingAI++] = outgoing;
        else
            mapWaitingProps[muWaitingProps++] = outgoing;
    }
    else
        _unwatch(outgoing);
}

void CProjectileBallLightning::_updateZapTargets()
{
    // At most one waiting AI gets an arc per tick, and AI come before props so that free arcs go
    // to the targets that keep the ball alive.
    if (muWaitingAI > 0 && muZaps < muArcCapacity)
        _addZapTargetFromList(gLclRandom.urand(muWaitingAI));

    const uint32_t now = CGameTimer::GetMilliseconds();
    if (now - muLastSwitchCheck >= kSwitchIntervalMs)
    {
        const CGameOidProp* antenna = _getAntenna();
        // With a single arc on the antenna there is nothing that may be switched out, so the
        // search is skipped.
        const bool antennaOnly = muZaps == 1 && antenna && mppZaps[0]->mpTarget == antenna;
        if (muWaitingAI > 0 && muArcCapacity > 0 && muZaps >= muArcCapacity && !antennaOnly)
        {
            uint32_t nearest = 0;
            float nearestDistance = _distanceSquared(mapWaitingAI[0]);
            for (uint32_t i = 1; i < muWaitingAI; ++i)
            {
                const float d = _distanceSquared(mapWaitingAI[i]);
                if (d < nearestDistance)
                {
                    nearestDistance = d;
                    nearest = i;
                }
            }
            // Only the nearest waiting AI is offered: if it cannot displace an arc, one farther
            // away could not either.
            const int out = _getBestSwitchOutTarget(nearestDistance);
            if (out != -1)
            {
                _switchZapTarget(nearest, static_cast<uint32_t>(out));
                mbZappingUseful = true;
            }
        }
        // Set whether or not a switch took place, so the comparison runs at most once per
        // interval.
        muLastSwitchCheck = now;
    }

    // Props take whatever room is left, one per tick. They do not set mbZappingUseful.
    if (muWaitingProps > 0 && muZaps < muArcCapacity)
    {
        const uint32_t index = gLclRandom.urand(muWaitingProps);
        CGameOidProp* target = mapWaitingProps[index];
        mapWaitingProps[index] = mapWaitingProps[--muWaitingProps];
        if (!_addZap(target))
            _unwatch(target);
    }
}

// The antenna is found by distance each tick and not through the waiting lists.
void CProjectileBallLightning::_updateZapGQAntenna()
{
    CGameOidLocalAvatar* gorbo = CSharedAvatarManager::Instance()->GetGorboAvatar();
    CGameOidProp* antenna = gorbo ? gorbo->GetAntenna() : nullptr;
    if (!antenna)
        return;
    const float radius = mpBallArchetype ? mpBallArchetype->mfZapRadius : 0.0f;
    const float radiusSquared = radius * radius;
    const float d = _distanceSquared(antenna);
    const int zapped = _findZap(antenna);
    if (zapped < 0)
    {
        if (gorbo->IsFullyCharged() || !(d < radiusSquared))
            return;
        if (muZaps >= muArcCapacity)
        {
            // A candidate distance of 0 means any AI at a nonzero distance may be replaced, so the
            // antenna wins over both props and AI.
            const int out = _getBestSwitchOutTarget(0.0f);
            if (out == -1)
                return;
            // Read before _removeZap, which clears the record's target. Unlike in
            // _switchZapTarget, the displaced target does not return to a waiting list.
            CGameOidProp* outgoing = mppZaps[out]->mpTarget;
            _removeZap(static_cast<uint32_t>(out));
            _unwatch(outgoing);
        }
        _watch(antenna);
        if (!_addZap(antenna))
        {
            _unwatch(antenna);
            return;
        }
        mbZappingUseful = true;
        return;
    }
    // The antenna is dropped farther out than it is picked up, so the arc does not flicker at the
    // edge. With a radius of 4 it starts below a squared distance of 16 and ends above 24, about
    // 4.9 units.
    if (d > 1.5f * radiusSquared || gorbo->IsFullyCharged())
    {
        _removeZap(static_cast<uint32_t>(zapped));
        _unwatch(antenna);
        if (!_hasUsefulTargets())
            _clearUseful();
    }
}

void CProjectileBallLightning::_updateZap(float dt)
{
    const CGameOidProp* antenna = _getAntenna();
    for (uint32_t i = 0; i < muZaps; ++i)
    {
        ZapEffectInfo& zap = *mppZaps[i];
        if (zap.mArcHeight.IsDone() || zap.mArcHeight.GetValue() == zap.mArcHeight.GetTarget())
            _newArcHeight(zap, false);
        zap.mArcHeight.Update(dt);
    }
    // Each arc deals the full amount: 30 per second over 0.1 seconds is 3 to every target, however
    // many there are.
    const float damage = dt * mfZapDamagePerSecond;
    // Damage may destroy a target, which drops it from the arcs: walk by index and recheck.
    for (uint32_t i = 0; i < muZaps;)
    {
        ZapEffectInfo* zap = mppZaps[i];
        CGameOidProp* target = zap->mpTarget;
        Qorv::Vector3 end;
        // The antenna is hit at its own target point, so the fluctuating arc height is not used
        // for it.
        if (antenna && target == antenna)
            target->GetTargetPoint(end, static_cast<ETargetPointType>(2));
        else
        {
            target->GetProvidedPos(end);
            end.y += zap->mArcHeight.GetValue();
        }
        zap->mZap.Enable();
        zap->mZap.UpdatePosition(mPosition, end);
        zap->mZap.Update(dt);
        if (zap->mpTargetEffect)
        {
            zap->mpTargetEffect->SetControlPos(end);
            zap->mpTargetEffect->Enable();
        }
        // Comes last, because the target may be destroyed in this call and its record released;
        // nothing after it may read through zap or target.
        target->TakeDamage(damage, kDamageActionZap, kDamageBallLightningZap, mPosition, meFirerInflictorId);
        // Advances only if this arc is still in its slot. If it was removed, the last arc now sits
        // at i and has yet to be handled; the count is tested first so that a stale slot is not
        // compared.
        if (i < muZaps && mppZaps[i] == zap)
            ++i;
    }
}

// ---- contact ----

void CProjectileBallLightning::_onBodyEnter(SBodyEnterData* data)
{
    _playCollisionSound(data);
    CRigidBodyOwner* owner = data && data->mpBody ? data->mpBody->GetOwner() : nullptr;
    const CGameOid* oid = CGameOid::FromBodyOwner(owner);
    // The ball does not bounce off humans and aliens, so it keeps its course and homing target
    // through them.
    const bool human = oid && (oid->IsKind(CGameOid::kKindAIHuman) || oid->IsKind(CGameOid::kKindAlien));
    if (!human)
        _doBounce();
    // A body without an owner is treated as part of the world.
    const int type = owner ? owner->GetRigidBodyOwnerType() : kRigidBodyOwnerCollisionWorld;
    if (!mpProjectileFX)
        return;
    // World and buildings show the invalid-target effects and take no contact damage. The ball
    // lives on, although the effects come from the death set.
    if (type == kRigidBodyOwnerCollisionWorld || type == kRigidBodyOwnerBuilding)
    {
        const DeathEffects hit = mpProjectileFX->GetDeathEffects(kDeathInvalidTarget);
        DoEffects(hit.mpEffect, hit.mpSound, mPosition);
        return;
    }
    const DeathEffects hit = mpProjectileFX->GetDeathEffects(kDeathValidTarget);
    DoEffects(hit.mpEffect, hit.mpSound, mPosition);
    _giveDamage(owner ? static_cast<CGameOid*>(owner->GetAs(&CGameOid::s_ClassInfo)) : nullptr);
}

void CProjectileBallLightning::_doBounce()
{
    // Dropping the target keeps the ball from being steered straight back at what it hit. The next
    // tick may pick a new one without waiting for the interval.
    _setHomingTarget(nullptr);
    Qorv::Vector3 v(0.0f, 0.0f, 0.0f);
    mBody.GetVelocity(v);
    const float speed = std::sqrt(v.x * v.x + v.z * v.z);
    if (speed == 0.0f)
        return;
    const Qorv::Vector3 d(v.x / speed, 0.0f, v.z / speed);
    // The ray starts slightly behind the ball, so that a surface the ball already touches still
    // lies ahead of the start.
    const Qorv::Vector3 from(mPosition.x - 0.2f * d.x, mPosition.y, mPosition.z - 0.2f * d.z);
    const Qorv::Vector3 to(mPosition.x + 10.0f * d.x, mPosition.y, mPosition.z + 10.0f * d.z);
    Qorv::Vector3 hit;
    Qorv::Vector3 n;
    // Used when the ray finds no surface: the ball then goes straight back the way it came.
    Qorv::Vector3 h(-v.x, 0.0f, -v.z);
    if (ISect::DoRayISect(from, to, hit, n, nullptr, CollisionShapes::FilterInfo(kCollisionLayer, muSystemGroup)))
    {
        const float dot = n.x * d.x + n.y * d.y + n.z * d.z;
        // Mirrors the direction about the surface normal. At speed 10, a direction of (0.6, 0,
        // 0.8) against a normal of (0, 0, -1) has a dot of -0.8 and leaves at (6, 0, -8).
        h = Qorv::Vector3((d.x - 2.0f * dot * n.x) * speed, 0.0f, (d.z - 2.0f * dot * n.z) * speed);
    }
    // Steps back along the incoming velocity, so the step grows with speed and moves the ball off
    // the surface it has just met.
    const Qorv::Vector3 back(mPosition.x - v.x * kBounceStepBack, mPosition.y - v.y * kBounceStepBack,
                             mPosition.z - v.z * kBounceStepBack);
    // Only the horizontal part is reflected; vertical speed carries on unchanged.
    mBody.SetVelocity(Qorv::Vector3(h.x, v.y, h.z));
    SetPos(back, 0.0f);
}
