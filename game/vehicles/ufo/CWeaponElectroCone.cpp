/*
 * Strikes targets in a cone below the saucer with an electric zap while the trigger is held and
 * energy lasts. A trigger zone kept on the ground fills a list of object handles, and each update
 * moves the zone, ends an expired zap, tries a new strike, redraws the current one and prunes the
 * list. A strike picks a random listed object inside the cone, damages it once and keeps it as the
 * target so that the zap can follow it. PersistantUpdate spends and restores energy separately,
 * and the two share the firing flag. _setWeaponParams must succeed before the weapon does
 * anything.
 */
#include "game/vehicles/ufo/CWeaponElectroCone.h"

#include <cmath>
#include <initializer_list>

#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Random.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CSound.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/visual/CRenderWorld.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CGameOidProp.h"
#include "game/actors/DamageTypes.h"
#include "game/props/StunZoneManager.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/weapons/CBeamVisuals.h"
#include "game/vehicles/ufo/CParamBlockWeaponElectroCone.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponElectroCone)
QORV_DEFINE_GETAS(CWeaponElectroCone, CWeaponUfo)

namespace {

constexpr int kConeStunZoneFlags = 30;

CGameOid* coneTargetOf(CRigidBodyOwner* owner)
{
    if (!owner)
        return nullptr;
    // The prop test comes first and is final: a prop that declines gets null here and never
    // reaches the car test.
    if (auto* prop = static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo)))
        return prop->CanBeElectroConeTarget() ? prop : nullptr;
    // Cars are actors of their own here, not props: they are struck all the same.
    auto* oid = static_cast<CGameOid*>(owner->GetAs(&CGameOid::s_ClassInfo));
    return oid && oid->IsKind(CGameOid::kKindCar) ? oid : nullptr;
}

CGameOid* coneObjectFromHandle(uint32_t handle)
{
    // The list holds handles instead of pointers, so an object destroyed while listed resolves to
    // null here and is not touched through a stale address.
    CGameObject* object = CGameObject::FromHandle(handle);
    return object ? static_cast<CGameOid*>(object->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
}

Qorv::Vector3 coneNormalised(const Qorv::Vector3& v)
{
    const float length = std::sqrt(Qorv::Dot(v, v));
    // A zero vector has no direction, so a fixed horizontal one stands in and the division by zero
    // is avoided.
    return length > 0.0f ? v * (1.0f / length) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
}

} // namespace

CWeaponElectroCone::CWeaponElectroCone()
    : muZapStart(CGameTimer::suGameTimerLowerOrderMilliseconds + 0x80000000u),
      muLastStrike(CGameTimer::suGameTimerLowerOrderMilliseconds + 0x80000000u)
{
    mbAmmoUsing = false;
}

CWeaponElectroCone::~CWeaponElectroCone()
{
    _destroyZone();
    _destroyPresentation();
    CVisual::DestroyObject(mpZapBeginEffect);
    CVisual::DestroyObject(mpZapEndEffect);
    mpZapBeginEffect = nullptr;
    mpZapEndEffect = nullptr;
    _registerZap(false);
    // Removes this weapon from the target's listeners; otherwise the target's later destruction
    // would call into a deleted weapon.
    _setTarget(nullptr);
    CInventoryManager* inventory = CInventoryManager::Instance();
    // The slot may have passed to another weapon since, so the callback is removed only while it
    // still names this one.
    if (inventory && inventory->GetUpgradeCallbackUser(kUpgradeable) == this)
        inventory->UnregisterUpgradeCallback(kUpgradeable);
}

// ---- the saucer ----

CGameOidUfo* CWeaponElectroCone::_saucer() const
{
    return mpOwner ? static_cast<CGameOidUfo*>(mpOwner->GetAs(&CGameOidUfo::s_ClassInfo)) : nullptr;
}

Qorv::Vector3 CWeaponElectroCone::_saucerPos() const
{
    Qorv::Vector3 pos(0.0f, 0.0f, 0.0f);
    if (mpOwner)
        mpOwner->GetProvidedPos(pos);
    return pos;
}

float CWeaponElectroCone::_heightAboveGround() const
{
    const CGameOidUfo* saucer = _saucer();
    return saucer ? saucer->GetHeightAboveGround() : 0.0f;
}

unsigned int CWeaponElectroCone::_level(EUpgradeSet set) const
{
    return CInventoryManager::Instance()->GetUpgradeLevel(kUpgradeable, set);
}

// ---- the cone ----

Qorv::Vector3 CWeaponElectroCone::GetGroundPoint() const
{
    const Qorv::Vector3 s = _saucerPos();
    // Water above the ground takes its place: a saucer at 50 with 30 below it has ground at 20,
    // but water at 24 makes the point 24 and the altitude 26.
    float ground = s.y - _heightAboveGround();
    if (const CWaterHeightManager* water = CWaterHeightManager::Instance())
        ground = std::fmax(ground, water->GetWaterHeight(s.x, s.z));
    return Qorv::Vector3(s.x, ground, s.z);
}

float CWeaponElectroCone::GetAltitude() const
{
    return _saucerPos().y - GetGroundPoint().y;
}

float CWeaponElectroCone::GetConeRadius() const
{
    return mpTuning ? mpTuning->GetConeRadius(GetAltitude()) : 0.0f;
}

float CWeaponElectroCone::GetRimRadius() const
{
    const CGameOidUfo* saucer = _saucer();
    const CParamBlockUfo* block = saucer ? saucer->GetParams() : nullptr;
    const CPhysicsParams* body = block ? block->GetPhysicsParams() : nullptr;
    return (body ? body->mDimensions.x : 0.0f) - kRimInset;
}

bool CWeaponElectroCone::GetApex(Qorv::Vector3& out) const
{
    // The cone's side runs from the rim circle to the ground circle, and the apex is where the
    // sides meet when extended. By similar triangles, a rim radius of 2, a ground radius of 10 and
    // an altitude of 20 put it 2 * 20 / 8 = 5 above the rim. If the ground circle is the smaller
    // one, the quotient is negative and the apex lies below the rim.
    const float r0 = GetRimRadius();
    const float span = GetConeRadius() - r0;
    // Nearly equal radii make the sides parallel, with no apex to find. Written as a negated
    // comparison, the test also refuses NaN.
    if (!(std::fabs(span) >= kMinDivisor))
        return false;
    const Qorv::Vector3 s = _saucerPos();
    out = Qorv::Vector3(s.x, s.y - kRimDrop + r0 * GetAltitude() / span, s.z);
    return true;
}

bool CWeaponElectroCone::GetZapStartPos(Qorv::Vector3& start, const Qorv::Vector3& end) const
{
    Qorv::Vector3 apex;
    if (!GetApex(apex))
        return false;
    const float rise = end.y - apex.y;
    // A target level with the apex gives a line that never crosses the rim's height, and the
    // division below would blow up.
    if (!(std::fabs(rise) >= kMinDivisor))
        return false;
    const Qorv::Vector3 s = _saucerPos();
    Qorv::Vector3 rim;
    rim.y = s.y - kRimDrop;
    // The fraction of the way from apex to target at which the line passes the rim's height. With
    // the apex at 25, the rim at 20 and the target at 0 it is 0.2, so a target 10 to the side
    // leaves the rim 2 to the side.
    const float t = (rim.y - apex.y) / rise;
    rim.x = apex.x + t * (end.x - apex.x);
    rim.z = apex.z + t * (end.z - apex.z);
    // The strike leaves from the rim as the hull is tilted.
    Qorv::Quat tilt;
    const CGameOidUfo* saucer = _saucer();
    if (const CAnimObject* hull = saucer ? saucer->GetAnimOb() : nullptr)
        hull->GetProvidedRot(tilt);
    const Qorv::Vector3 up(0.0f, 1.0f, 0.0f);
    Qorv::Vector3 u;
    Qorv::QuatRotateVector(u, tilt, up);
    // Builds the shortest rotation from straight up to the hull's up axis, so the hull's lean
    // counts but its yaw does not. For a lean of 90 degrees the axis has length 1 and w is 1 + 0;
    // normalising makes both about 0.707, which is a 90 degree turn.
    const Qorv::Vector3 axis = Qorv::Cross(up, u);
    Qorv::Quat arc(axis.x, axis.y, axis.z, std::sqrt(Qorv::Dot(u, u)) + Qorv::Dot(up, u));
    const float length = std::sqrt(arc.x * arc.x + arc.y * arc.y + arc.z * arc.z + arc.w * arc.w);
    // The length is zero only when the hull's up axis points straight down, or has no length; the
    // division is then skipped.
    if (length != 0.0f)
        arc = Qorv::Quat(arc.x / length, arc.y / length, arc.z / length, arc.w / length);
    Qorv::Vector3 turned;
    // Turned about the saucer's position, so the offset is rotated first and the position added
    // afterwards.
    Qorv::QuatRotateVector(turned, arc, rim - s);
    start = s + turned;
    return true;
}

int CWeaponElectroCone::FindTargetsInRange(CGameOid** out, int capacity)
{
    Qorv::Vector3 apex;
    CTriggerZone* zone = GetZone();
    // Returns 0 without tuning, a live zone or an apex. Otherwise it fills at most capacity
    // entries, and out is untouched beyond the returned count.
    if (!mpTuning || !zone || !GetApex(apex))
        return 0;
    Qorv::Vector3 c;
    zone->GetProvidedPos(c);
    const float radius = GetConeRadius();
    const Qorv::Vector3 down(0.0f, -1.0f, 0.0f);
    // A point on the edge of the ground circle gives the cosine of the cone's half angle. With a
    // radius of 10 and the apex 25 above the ground it is about 0.928.
    const Qorv::Vector3 rim = GetGroundPoint() + Qorv::Vector3(radius, 0.0f, 0.0f);
    const float cosine = Qorv::Dot(down, coneNormalised(rim - apex));
    int count = 0;
    for (int i = 0; i < miCandidates && count < capacity; ++i)
    {
        CGameOid* candidate = coneObjectFromHandle(mauCandidates[i]);
        if (!candidate)
            continue;
        Qorv::Vector3 at;
        candidate->GetProvidedPos(at);
        const Qorv::Vector3 d = c - at;
        // The distance is measured in three dimensions from the zone's centre to the object's
        // position, and compared as squares to spare a root. The angle test below uses the target
        // point instead.
        if (Qorv::Dot(d, d) > radius * radius)
            continue;
        Qorv::Vector3 point;
        candidate->GetTargetPoint(point, GetTargetPointType());
        // A zap could not leave the rim for a point at the apex's height.
        if (!(std::fabs(point.y - apex.y) >= kMinDivisor))
            continue;
        // A larger cosine means a smaller angle from straight down. With the limit at 0.928, a
        // ground point 12 off the axis and 25 below the apex gives about 0.902 and is refused; one
        // straight below gives 1.
        if (Qorv::Dot(down, coneNormalised(point - apex)) >= cosine)
            out[count++] = candidate;
    }
    return count;
}

// ---- candidates ----

CTriggerZone* CWeaponElectroCone::GetZone() const
{
    // The level may destroy the zone on its own. The handle is looked up first and the stored
    // pointer only compared, so a stale one is never followed.
    return mpZone && CGameObject::FromHandle(muZoneHandle) == mpZone ? mpZone : nullptr;
}

void CWeaponElectroCone::_createZone()
{
    _destroyZone();
    const auto keyframed = static_cast<ETriggerZoneMotionType>(1);
    // The sphere has the fixed maximum search radius, while the cone's radius changes with
    // altitude. The zone therefore only gathers candidates, and FindTargetsInRange decides which
    // of them can be struck.
    mpZone = new CTriggerZone(GetGroundPoint(), Qorv::Quat(), Qorv::Vector3(mpTuning->mfMaxSearchRadius, 1.0f, 1.0f),
                              kTriggerZoneSphere, kZoneLayer, keyframed);
    if (!mpZone)
        return;
    // The event ids are copied so that the callbacks can be unregistered after the zone itself is
    // gone.
    muZoneHandle = mpZone->GetHandle();
    muEnterEventId = mpZone->GetEnterEventID();
    muLeaveEventId = mpZone->GetLeaveEventID();
    if (!Qorv::RegisterForEvent(muEnterEventId, EnterZoneCallback, this) ||
        !Qorv::RegisterForEvent(muLeaveEventId, LeaveZoneCallback, this))
        Qorv::Log::Warning("Weapons", "electro cone: no memory to hear its zap zone");
    // Enabled only after the callbacks are registered, so that no event raised by switching it on
    // goes unheard.
    mpZone->Enable();
}

// A zone the level already destroyed keeps no registration of ours either.
void CWeaponElectroCone::_destroyZone()
{
    if (mpZone)
    {
        Qorv::UnregisterForEvent(muEnterEventId, EnterZoneCallback, this);
        Qorv::UnregisterForEvent(muLeaveEventId, LeaveZoneCallback, this);
    }
    if (CTriggerZone* zone = GetZone())
        CGameObject::DestroyObject(zone);
    mpZone = nullptr;
    muZoneHandle = 0;
    // Without the zone no leave events will come, so the list is emptied with it.
    miCandidates = 0;
}

void CWeaponElectroCone::EnterZoneCallback(Qorv::Event& event, void* weapon)
{
    if (weapon)
        static_cast<CWeaponElectroCone*>(weapon)->_enter(static_cast<CTriggerEvent&>(event).mpBodyOwner);
}

void CWeaponElectroCone::LeaveZoneCallback(Qorv::Event& event, void* weapon)
{
    if (weapon)
        static_cast<CWeaponElectroCone*>(weapon)->_leave(static_cast<CTriggerEvent&>(event).mpBodyOwner);
}

void CWeaponElectroCone::_enter(CRigidBodyOwner* owner)
{
    CGameOid* object = coneTargetOf(owner);
    // When the list is full the object is ignored, and it can only be added by a later enter
    // event.
    if (object && miCandidates < kMaxCandidates)
        mauCandidates[miCandidates++] = object->GetHandle();
}

void CWeaponElectroCone::_leave(CRigidBodyOwner* owner)
{
    CGameOid* object = coneTargetOf(owner);
    if (!object)
        return;
    const uint32_t handle = object->GetHandle();
    for (int i = 0; i < miCandidates; ++i)
        if (mauCandidates[i] == handle)
        {
            _removeAt(i);
            return;
        }
}

void CWeaponElectroCone::_removeAt(int index)
{
    // The last entry fills the gap, so removal costs the same at any position but does not keep
    // the order. The index must be below miCandidates.
    mauCandidates[index] = mauCandidates[miCandidates - 1];
    --miCandidates;
}

// Destroyed ones too: a destroyed object reports no leave the list could rely on.
// A prop's death is its own dead state, not the object's: its husk stays in
// the zone and would otherwise draw strikes away from the living.
void CWeaponElectroCone::_forgetDead()
{
    // The index advances only past an entry that stays, because a removal moves an unchecked one
    // into the same slot.
    for (int i = 0; i < miCandidates;)
    {
        CGameObject* object = CGameObject::FromHandle(mauCandidates[i]);
        const auto* prop = object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
        if (object && !object->IsDead() && !(prop && prop->IsDead()))
            ++i;
        else
            _removeAt(i);
    }
}

int CWeaponElectroCone::GetCandidateCount()
{
    // Drops only handles that no longer resolve. Dead objects that still exist are counted here
    // until _forgetDead removes them.
    for (int i = 0; i < miCandidates;)
    {
        if (CGameObject::FromHandle(mauCandidates[i]))
            ++i;
        else
            _removeAt(i);
    }
    return miCandidates;
}

CGameOid* CWeaponElectroCone::GetCandidate(int index)
{
    // An index holds only until the next removal, which may move another object into its place. An
    // index out of range or an object already gone gives null.
    return index >= 0 && index < miCandidates ? coneObjectFromHandle(mauCandidates[index]) : nullptr;
}

// ---- set-up ----

bool CWeaponElectroCone::_setWeaponParams(const CParamBlockWeapon* params)
{
    // Cleared first, so that after a failure the update methods return early instead of working
    // with the previous tuning.
    mpTuning = nullptr;
    if (!CWeapon::_setWeaponParams(params))
        return false;
    mpTuning = _tuningAs<CParamBlockWeaponElectroCone>(params);
    if (!mpTuning)
        return false;
    // Comes after mpTuning is set, because the zone takes its radius from it.
    _createZone();
    CInventoryManager* inventory = CInventoryManager::Instance();
    inventory->RegisterUpgradeCallback(kUpgradeable, &CWeaponElectroCone::HandleUpgradeCallback, this);
    muZapDuration = SecondsToMs(mpTuning->mfZapTime);
    // A negative interval is 0, not a wrapped unsigned one.
    muStrikeInterval = SecondsToMs(mpTuning->GetZapInterval(_level(kSetStrike)));
    _initEffectZap();
    _createPresentation();
    // The old effects are destroyed before the pointers are replaced, so parameters can be set
    // more than once.
    CVisual::DestroyObject(mpZapBeginEffect);
    CVisual::DestroyObject(mpZapEndEffect);
    mpZapEndEffect = CBeamVisuals::MakeEffect(mpTuning->GetZapEndEffect());
    mpZapBeginEffect = CBeamVisuals::MakeEffect(mpTuning->GetZapBeginEffect());
    _showZapEnds(false);
    inventory->RegisterUpgradeCallback(kUpgradeable, &CWeaponElectroCone::HandleUpgradeCallback, this);
    // Setting the parameters leaves the weapon fully charged for the current energy level.
    mfEnergy = mpTuning->GetEnergy(_level(kSetEnergy));
    return true;
}

void CWeaponElectroCone::_registerZap(bool on)
{
    // Without a render world the flag stays as it is, so it records only registrations that were
    // really made or undone.
    if (on == mbZapRegistered || !CRenderWorld::spCurrent)
        return;
    if (on)
        CRenderWorld::spCurrent->RegisterObject(&mZap);
    else
        CRenderWorld::spCurrent->UnRegisterObject(&mZap);
    mbZapRegistered = on;
}

// A look below two segments or without strands builds nothing: strikes still damage, undrawn.
void CWeaponElectroCone::_initEffectZap()
{
    mZap.Shutdown();
    mZap.Init(&mpTuning->GetZapParams(_level(kSetStrike)));
    _registerZap(true);
}

void CWeaponElectroCone::HandleUpgradeCallback(CInventoryManager::EUpgradeable, unsigned short set, void* weapon)
{
    auto* cone = static_cast<CWeaponElectroCone*>(weapon);
    if (!cone)
        return;
    // Only the zap's look and the recharge sound are built for a level and need rebuilding.
    // Damage, capacity and recharge rate are read at the current level whenever they are used.
    if (cone->mpTuning && set == kSetStrike)
    {
        // Unregistered before the zap is shut down and rebuilt; _initEffectZap registers it again.
        cone->_registerZap(false);
        cone->_initEffectZap();
    }
    else if (cone->mpTuning && set == kSetRecharge)
    {
        cone->_createRechargeSound();
    }
    if (CGameOidUfo* saucer = cone->_saucer())
        saucer->DoUpgradeNotification();
}

// ---- trigger and switching ----

void CWeaponElectroCone::_triggerPress()
{
    // Only marks the weapon as firing; the strike itself comes from the next update that passes
    // _strikeCheck.
    muFlags |= kFlagFiring;
}

// The zap stays drawn, where it was, until its time is up.
void CWeaponElectroCone::_triggerRelease()
{
    CWeaponUfo::_triggerRelease();
    muFlags &= ~kFlagFiring;
    // Frees the weapon for a new target on the next press, though the strike interval still has to
    // run out.
    _clearTarget();
}

void CWeaponElectroCone::_switchTo()
{
    CWeapon::_switchTo();
    _startPresentation();
    _showZapEnds(false);
}

void CWeaponElectroCone::_switchFrom()
{
    CWeaponUfo::_switchFrom();
    // Unlike a release, switching away hides the zap at once.
    mZap.Disable();
    _stopPresentation();
    _showZapEnds(false);
}

float CWeaponElectroCone::GetChargePercentage()
{
    const float capacity = mpTuning ? mpTuning->GetEnergy(_level(kSetEnergy)) : 0.0f;
    // A capacity of zero reads as fully charged, which avoids a division by zero. An energy of 30
    // out of 120 gives 0.25.
    return capacity == 0.0f ? 1.0f : mfEnergy / capacity;
}

// ---- target ----

void CWeaponElectroCone::_setTarget(CGameOid* target)
{
    // Setting the same target again must not drop and re-add the listener.
    if (target == mpTarget)
        return;
    if (mpTarget)
        mpTarget->RemoveListener(this);
    mpTarget = target;
    if (mpTarget && !mpTarget->AddListener(this))
        mpTarget = nullptr; // untracked, it could not be struck safely
}

void CWeaponElectroCone::_clearTarget()
{
    _setTarget(nullptr);
}

void CWeaponElectroCone::OnGameObjectDestroyed(CGameObject* object)
{
    // The pointer is just forgotten; _setTarget would call RemoveListener on an object that is
    // being destroyed.
    if (object && object == static_cast<CGameObject*>(mpTarget))
        mpTarget = nullptr;
}

void CWeaponElectroCone::_showZapEnds(bool on)
{
    for (CEffect* effect : {mpZapBeginEffect, mpZapEndEffect})
    {
        if (!effect)
            continue;
        if (on)
            effect->Enable();
        else
            effect->Disable();
    }
}

// ---- the tick ----

void CWeaponElectroCone::_update(float dt)
{
    CWeaponUfo::_update(dt);
    if (!mpTuning)
        return;
    _updatePresentation(dt, _heightAboveGround());
    if (CTriggerZone* zone = GetZone())
        zone->SetControlPos(GetGroundPoint());
    // Unsigned subtraction stays right when the timer wraps: from 0xFFFFFF00 to 0x00000100 is 512
    // ms. This runs before _strikeCheck, which needs the target cleared, so a new strike can
    // follow in the same tick.
    if (CGameTimer::suGameTimerLowerOrderMilliseconds - muZapStart >= muZapDuration)
    {
        mZap.Disable();
        _clearTarget();
        _showZapEnds(false);
    }
    _strikeCheck();
    _placeZap(dt);
    _forgetDead();
}

void CWeaponElectroCone::_strikeCheck()
{
    const uint32_t now = CGameTimer::suGameTimerLowerOrderMilliseconds;
    // A strike needs the interval over, the trigger active, no current target and at least one
    // candidate. At exactly the maximum firing altitude it is already refused.
    if (now - muLastStrike < muStrikeInterval || !(muFlags & kFlagFiring) || mpTarget || miCandidates == 0 ||
        !(_heightAboveGround() < mpTuning->mfMaxFiringAltitude))
        return;
    CGameOid* found[kMaxCandidates];
    const int count = FindTargetsInRange(found, kMaxCandidates);
    if (count == 0)
        return; // the interval is not restarted: the next tick searches again
    _setTarget(found[gLclRandom.urand(static_cast<uint32_t>(count))]);
    // The target could not be tracked, so nothing is struck and the interval is not restarted.
    if (!mpTarget)
        return;
    mZap.Enable();
    _showZapEnds(true);
    Qorv::Vector3 at;
    mpTarget->GetProvidedPos(at);
    if (CSoundArchetype* sound = mpTuning->GetZapSound())
        SoundManager::PlayFireAndForget(sound, at, 1.0f);
    _playVibration(mpTuning->mpZapVibration);
    // The damage may destroy the target and so clear mpTarget through the listener. Everything
    // that needs the target here comes before this call, and _placeZap tests it again.
    _doZapDamage();
    const unsigned int level = _level(kSetStrike);
    const float offset = mpTuning->GetMaxIntervalOffset(level);
    // The spread lies on both sides of the base interval. With a base of 1 s and an offset of
    // 0.25, a draw of 0 gives 750 ms and a draw of 0.5 gives 1250 ms.
    muStrikeInterval = SecondsToMs(mpTuning->GetZapInterval(level) + gLclRandom.frand(2.0f * offset) - offset);
    muLastStrike = now;
    muZapStart = now;
}

void CWeaponElectroCone::_doZapDamage()
{
    // The target must not be null. It is damaged as a car, as an AI human or, failing both, as a
    // prop, each at the current strike level.
    CGameOid* target = mpTarget;
    const unsigned int level = _level(kSetStrike);
    float amount = mpTuning->GetPropDamage(level);
    if (target->IsKind(CGameOid::kKindCar))
        amount = mpTuning->GetCarDamage(level);
    else if (target->GetAs(&CGameOidAIHuman::s_ClassInfo))
        amount = mpTuning->GetHumanDamage(level);
    // Taken before the damage, which may destroy the target.
    Qorv::Vector3 point;
    target->GetTargetPoint(point, GetTargetPointType());
    const auto inflictor = static_cast<EInflictorType>(GetOwnerPlayerId());
    target->TakeDamage(amount, mpTuning->meDamageAction, kDamageUfoElectroCone, GetPos(), inflictor);
    // The stun zone uses the point saved above, so it is placed even if the target is gone. A
    // level without stun data adds none.
    if (const CParamBlockStunAndDamage* stun = mpTuning->GetStunAndDamage(level))
        StunZoneManager::AddStunZone(point, point, kConeStunZoneFlags, nullptr, true, stun, inflictor, nullptr);
}

void CWeaponElectroCone::_placeZap(float dt)
{
    if (!mpTarget)
        return;
    Qorv::Vector3 end;
    // Both ends are worked out anew each tick, so the zap follows a moving target and a moving
    // saucer.
    mpTarget->GetTargetPoint(end, GetTargetPointType());
    Qorv::Vector3 start;
    // A target that reached the apex's height keeps the zap where it was.
    if (!GetZapStartPos(start, end))
        return;
    mZap.UpdatePosition(start, end);
    mZap.Update(dt);
    if (mpZapBeginEffect)
        mpZapBeginEffect->SetControlPos(start);
    if (mpZapEndEffect)
        mpZapEndEffect->SetControlPos(end);
}

// ---- energy ----

void CWeaponElectroCone::PersistantUpdate(float dt)
{
    if (!mpTuning)
        return;
    if (muFlags & kFlagFiring)
    {
        // With unlimited ammo, firing costs nothing, but energy does not recharge either until the
        // trigger is released.
        if (!_isUnlimitedAmmoSelected())
        {
            // The cost is for the time the weapon is firing, whether or not anything is struck: at
            // 10 per second, a step of 0.1 s costs 1.
            mfEnergy -= mpTuning->mfDischargePerSecond * dt;
            // The trigger stays held: strikes resume only after a release and a new press.
            if (mfEnergy <= 0.0f)
            {
                mfEnergy = 0.0f;
                muFlags &= ~kFlagFiring;
            }
        }
        if (mpRechargeSound)
            mpRechargeSound->Stop();
        return;
    }
    const float capacity = mpTuning->GetEnergy(_level(kSetEnergy));
    // The rate and the capacity are read on every call, so an upgrade counts from the next one.
    // The sum is capped: 99.5 plus 1 with a capacity of 100 ends at 100.
    mfEnergy += dt * mpTuning->GetRechargeRate(_level(kSetRecharge));
    if (mfEnergy > capacity)
        mfEnergy = capacity;
    _updateRechargeSound();
}
