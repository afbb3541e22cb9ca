// The boss mech's close attacks: the stomp, the kick, the zones under its feet
// and hands, and the ram (wind-up, charge, stop and smash) with its two boxes.
#include "game/bosses/CGameOidAIMech.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/CCameraShake.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CCollisionWorld.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/bosses/CParamBlockAIMech.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/world/CBuilding.h"

namespace {

// What the zones strike (DamageZone bits): footsteps spare buildings.
constexpr int kFootstepZoneKinds = 14;
// 30 is 14 with the bit of value 16 added, so the blows strike all that footsteps do and one kind
// more.
constexpr int kBlowZoneKinds = 30;
// Added to the height of the foot bone, so that the kick's zone sits a little above the foot
// itself.
constexpr float kKickRaise = 0.15f;
constexpr uint32_t kRamZoneLayer = 20;
constexpr auto kRamZoneMotion = static_cast<ETriggerZoneMotionType>(1); // moved by UpdatePosRot
constexpr float kStompSuccessWindow = 1.0f;

// The event registry hands back a bare pointer, which must be the same mech given at registration.
// The pair of this function and that pointer is also what _destroyRamZones passes to unregister,
// so the two calls have to match.
void ramEnterThunk(Qorv::Event& event, void* mech)
{
    CGameOidAIMech::RamEnterCallback(event, static_cast<CGameOidAIMech*>(mech));
}

// Plays nothing when the reference yields no sound archetype, so callers need only check that the
// parameter block itself exists.
void playAt(void* reference, const Qorv::Vector3& at)
{
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(reference))
        SoundManager::PlayFireAndForget(sound, at, 1.0f);
}

} // namespace

// ---- the zones struck at the animations' events ----

Qorv::Vector3 CGameOidAIMech::_meleeBonePosition(int slot) const
{
    // Without a figure there is no skeleton to ask, and the mech's own position stands in for the
    // bone. Elements 12 to 14 of the matrix hold the translation, which is all that is returned.
    const CAnimObject* figure = GetAnimOb();
    if (!figure)
        return mPosition;
    // A figure without a drawn model leaves the matrix as it was: the mech's own place.
    Qorv::Matrix4 bone{};
    bone.m[12] = mPosition.x;
    bone.m[13] = mPosition.y;
    bone.m[14] = mPosition.z;
    figure->GetBoneMatrix(maiBones[slot], bone);
    return Qorv::Vector3(bone.m[12], bone.m[13], bone.m[14]);
}

// A missing block means no zone at all. The mech passes itself along with the zone, and the caller
// chooses through kinds what can be struck.
void CGameOidAIMech::_meleeStrike(const Qorv::Vector3& centre, int kinds, const CParamBlockStunAndDamage* block)
{
    if (block)
        StunZoneManager::AddStunZone(centre, centre, kinds, this, true, block, kInflictorNone, nullptr);
}

// Ids are compared as pointers, not as text: an equal string at another address matches nothing
// here. A recognised event returns true even when there is no parameter block and so nothing was
// struck; false tells the caller that the event is not one of these.
bool CGameOidAIMech::_onMeleeAnimEvent(char* eventId)
{
    if (!eventId)
        return false;
    const CParamBlockAIMech* p = mpMechParams;
    if (eventId == smaeId_RIGHT_FOOTSTEP || eventId == smaeId_LEFT_FOOTSTEP)
    {
        // The right foot maps to kBoneFootA and the left to kBoneFootB. The stomp and the kick
        // below both use kBoneFootB, so they strike at the same bone as a left footstep.
        if (p)
            _meleeStrike(_meleeBonePosition(eventId == smaeId_RIGHT_FOOTSTEP ? kBoneFootA : kBoneFootB), kFootstepZoneKinds,
                    ObjectReferenceAs<CParamBlockStunAndDamage>(p->mpFootstepStunAndDamage));
        return true;
    }
    if (eventId == smaeId_MELEE)
    {
        // The mech's swing strikes between its hands, not ahead of it as the boss's does.
        if (p)
        {
            const Qorv::Vector3 a = _meleeBonePosition(kBoneHandA);
            const Qorv::Vector3 b = _meleeBonePosition(kBoneHandB);
            // Half the sum is the midpoint: hands at x 2 and x 4 put the centre at x 3, and
            // likewise for y and z.
            _meleeStrike((a + b) * 0.5f, kBlowZoneKinds, p->GetMeleeStunAndDamage());
        }
        return true;
    }
    if (eventId == smaeId_STOMP)
    {
        if (p)
            _meleeStrike(_meleeBonePosition(kBoneFootB), kBlowZoneKinds,
                    ObjectReferenceAs<CParamBlockStunAndDamage>(p->mpStompStunAndDamage));
        return true;
    }
    if (eventId == smaeId_KICK)
    {
        if (p)
        {
            Qorv::Vector3 at = _meleeBonePosition(kBoneFootB);
            at.y += kKickRaise;
            _meleeStrike(at, kBlowZoneKinds, ObjectReferenceAs<CParamBlockStunAndDamage>(p->mpKickStunAndDamage));
        }
        return true;
    }
    return false;
}

// ---- stomp (27) ----

void CGameOidAIMech::OnStompEnter()
{
    // The stomp runs kStompPre, kStompHolding, kStompStomping, with OnStomp making each step. None
    // of these handlers deals damage; that comes from the smaeId_STOMP event in _onMeleeAnimEvent.
    mfTargetSpeed = 0.0f;
    SetAnimation("prestomp", false, kStateBlend);
    if (mpMechParams)
        playAt(mpMechParams->mpStompSound, mPosition);
    miStompPhase = kStompPre;
}

// Called each tick, it moves on at most one phase per call. The first and last phases wait for
// their animation to end, while the middle one loops until the timer runs out.
void CGameOidAIMech::OnStomp(float)
{
    switch (miStompPhase)
    {
        case kStompPre:
            if (!GetAnimIsDone())
                return;
            miStompPhase = kStompHolding;
            SetAnimation("stomploop", false, kStateBlend);
            // The hold time is in seconds and the timer in milliseconds, so 1.5 becomes 1500.
            // Without parameters the length is 0.
            _startActionTimer(mpMechParams ? static_cast<uint32_t>(1000.0f * mpMechParams->mfStompHoldTime) : 0u);
            return;
        case kStompHolding:
            if (!_actionTimerRanOut())
                return;
            miStompPhase = kStompStomping;
            SetAnimation("stomp", false, kStateBlend);
            return;
        case kStompStomping:
            if (!GetAnimIsDone())
                return;
            // Set only once the stomp animation has played out, so a stomp cut off earlier does
            // not get the flag from here.
            _setMechFlag(kMechFlagActionCounts, true);
            ChangeState(kStateIdle);
            // A player knocked down soon after still counts as the stomp's success.
            _setPendingSuccess(kMechActionMeleeStomp, kStompSuccessWindow);
            return;
        default:
            return;
    }
}

// The phase is reset here so that an interrupted stomp leaves nothing behind. Completion is
// reported with false however the stomp ended; a success can only come through the pending window
// opened in OnStomp.
void CGameOidAIMech::OnStompLeave()
{
    miStompPhase = kStompNone;
    _callLuaActionComplete(kMechActionMeleeStomp, false);
}

// ---- kick (28) ----

void CGameOidAIMech::OnKickEnter()
{
    mfTargetSpeed = 0.0f;
    // The animation is scaled by mfKickTime, which sets how long OnKick waits, since that handler
    // watches nothing but the animation's end.
    SetAnimationScaled("kick", mpMechParams ? mpMechParams->mfKickTime : 0.0f, false, kStateBlend);
    if (mpMechParams)
        playAt(mpMechParams->mpKickSound, mPosition);
}

// The kick has a single phase, and its zone is struck by the smaeId_KICK event while the animation
// plays.
void CGameOidAIMech::OnKick(float)
{
    if (!GetAnimIsDone())
        return;
    _setMechFlag(kMechFlagActionCounts, true);
    ChangeState(kStateIdle);
}

// Runs for a finished kick and an interrupted one alike; kMechFlagActionCounts, set in OnKick, is
// what tells them apart.
void CGameOidAIMech::OnKickLeave()
{
    _callLuaActionComplete(kMechActionMeleeKick, false);
}

// ---- the ram's boxes ----

void CGameOidAIMech::_makeRamZones()
{
    // Old boxes go first, so calling this again neither leaks them nor leaves their events
    // registered. With no parameter block the mech ends up with no boxes, and the other ram
    // methods allow for null pointers.
    _destroyRamZones();
    const CParamBlockAIMech* p = mpMechParams;
    if (!p)
        return;
    Qorv::Quat rotation;
    GetProvidedRot(rotation);
    // Both boxes start at the mech's origin. Their offsets are applied later, by OnRamEnter and
    // OnRam through _ramZoneCentre.
    mpUpperRamZone = new CTriggerZone(mPosition, rotation, p->mUpperZoneSize, kTriggerZoneBox, kRamZoneLayer,
                                      kRamZoneMotion);
    mpLowerRamZone = new CTriggerZone(mPosition, rotation, p->mLowerZoneSize, kTriggerZoneBox, kRamZoneLayer,
                                      kRamZoneMotion);
    for (CTriggerZone* zone : {mpUpperRamZone, mpLowerRamZone})
        Qorv::RegisterForEvent(zone->GetEnterEventID(), &ramEnterThunk, this);
}

void CGameOidAIMech::_destroyRamZones()
{
    // Walks the addresses of the two fields rather than their values, so that the fields
    // themselves can be set to null.
    for (CTriggerZone** zone : {&mpUpperRamZone, &mpLowerRamZone})
    {
        if (!*zone)
            continue;
        // The event id is read from the zone, so this must come before the zone is destroyed.
        // Otherwise the registry would also keep a callback holding this mech's pointer.
        Qorv::UnregisterForEvent((*zone)->GetEnterEventID(), &ramEnterThunk, this);
        CGameObject::DestroyObject(*zone);
        *zone = nullptr;
    }
}

// The offset runs along the movement yaw, not the facing. With the mech at (10, 0, 5), a heading
// of (0, 0, 1), forward 2 and up 1.5, the centre is (10, 1.5, 7). Without parameters it is the
// mech's own position.
void CGameOidAIMech::_ramZoneCentre(bool upper, Qorv::Vector3& centre) const
{
    const CParamBlockAIMech* p = mpMechParams;
    Qorv::Vector3 heading;
    Qorv::muGetHeadingVecFromYaw(heading, mfMovementYaw);
    const float forward = p ? (upper ? p->mfUpperZoneForwardOffset : p->mfLowerZoneForwardOffset) : 0.0f;
    const float up = p ? (upper ? p->mfUpperZoneVertOffset : p->mfLowerZoneVertOffset) : 0.0f;
    centre = mPosition + heading * forward;
    centre.y += up;
}

void CGameOidAIMech::_enableRamZones(bool on)
{
    for (CTriggerZone* zone : {mpUpperRamZone, mpLowerRamZone})
    {
        if (!zone)
            continue;
        if (on)
            zone->Enable();
        else
            zone->Disable();
    }
}

// Static entry point for both boxes. Events of another type, or without a body owner, are dropped.
// A zone that is not the upper box counts as the lower one.
void CGameOidAIMech::RamEnterCallback(Qorv::Event& event, CGameOidAIMech* mech)
{
    if (!mech || event.muType != CTriggerEvent::TriggerEventType())
        return;
    const auto& trigger = static_cast<const CTriggerEvent&>(event);
    if (trigger.mpBodyOwner)
        mech->_onRamEnter(trigger.mpBodyOwner, trigger.mpZone && trigger.mpZone == mech->mpUpperRamZone);
}

// Sorts what a box touched, in a fixed order: the mech itself and plain zones are ignored, then
// props, Zeth and Gorbo get their own outcome, and whatever is left matters only to the upper box.
void CGameOidAIMech::_onRamEnter(CRigidBodyOwner* owner, bool upper)
{
    if (!owner || owner == static_cast<CRigidBodyOwner*>(this))
        return;
    // Contacts count during the charge and also in the knock-down state that a charge can end in;
    // in other states they are dropped.
    if (miState != kStateRam && miState != kStateKnockDownNoVuln)
        return;
    // Zones the boxes overlap (sound, trigger, listener) have nothing to strike.
    switch (owner->GetRigidBodyOwnerType())
    {
        case kRigidBodyOwnerTriggerZone:
        case kRigidBodyOwnerListener:
        case kRigidBodyOwnerDSPTriggerZone:
            return;
        default:
            break;
    }
    const CParamBlockAIMech* p = mpMechParams;
    if (auto* prop = static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo)))
    {
        // The prop dies either way. Its mass only decides whether the mech is knocked down too:
        // one exactly at the threshold does not stop the charge, and without parameters none does.
        if (p && prop->GetMass() > p->mfRamMassThreshold)
            ChangeState(kStateKnockDownNoVuln);
        prop->Die(kInflictorNone);
        return;
    }
    Qorv::Vector3 heading;
    Qorv::muGetHeadingVecFromYaw(heading, mfMovementYaw);
    if (auto* zeth = static_cast<CGameOidZeth*>(owner->GetAs(&CGameOidZeth::s_ClassInfo)))
    {
        zeth->TakeDamage(p ? p->mfRamZethDamage : 0.0f, kDamageActionMelee, kDamageMelee, mPosition, kInflictorNone);
        // Success is recorded before the state changes, because OnRamLeave reports the success
        // flag to the script and then clears it.
        _sendSuccessfulAction(kMechActionRamAttack);
        _setSuccessfulCurrentAction(true);
        ChangeState(kStateRamStop);
        return;
    }
    // Unlike Zeth, who takes damage and lets the mech slow down through kStateRamStop, Gorbo is
    // knocked over along the charge's heading and the mech goes to kStateRamSmash, which halts it
    // at once.
    if (auto* gorbo = static_cast<CGameOidGorbo*>(owner->GetAs(&CGameOidGorbo::s_ClassInfo)))
    {
        gorbo->KnockDown(heading);
        _sendSuccessfulAction(kMechActionRamAttack);
        _setSuccessfulCurrentAction(true);
        if (auto* shake = p ? ObjectReferenceAs<CCameraShake>(p->mpRamGorboCameraShake) : nullptr)
            shake->Start(1.0f);
        ChangeState(kStateRamSmash);
        return;
    }
    // Anything else stops the charge only at chest height.
    if (upper)
        ChangeState(kStateKnockDownNoVuln);
}

// ---- ram wind-up (29) ----

void CGameOidAIMech::OnRamChargeEnter()
{
    mfTargetSpeed = 0.0f;
    SetAnimation("ramcharge", false, kStateBlend);
    if (mpMechParams)
    {
        playAt(mpMechParams->mpRamStartSound, mPosition);
        _playHumanSound(&mpMechParams->mRamPrepareVoice);
    }
}

// The wind-up has no timer and no target check: the end of the animation alone starts the charge.
void CGameOidAIMech::OnRamCharge(float)
{
    if (GetAnimIsDone())
        ChangeState(kStateRam);
}

// ---- charge (30) ----

void CGameOidAIMech::OnRamEnter()
{
    // The boxes are put in place before they are switched on. Enabled first, they could report
    // bodies at the spot where the last charge left them.
    Qorv::Quat rotation;
    GetProvidedRot(rotation);
    for (bool upper : {true, false})
    {
        CTriggerZone* zone = upper ? mpUpperRamZone : mpLowerRamZone;
        if (!zone)
            continue;
        Qorv::Vector3 centre;
        _ramZoneCentre(upper, centre);
        zone->SetControlPosRot(centre, rotation);
    }
    // A body already inside enters at the next physics step.
    _enableRamZones(true);
    mfTargetSpeed = mpMechParams ? mpMechParams->mfRamSpeed : 0.0f;
    SetAnimation("ram", false, kStateBlend);
    _startActionTimer(mpMechParams ? static_cast<uint32_t>(1000.0f * mpMechParams->mfRamTimeout) : 0u);
    // The charge counts from its first moment, unlike the stomp and the kick, which count only
    // once their animation is done.
    _setMechFlag(kMechFlagActionCounts, true);
    // A success struck after an earlier charge had already ended is not this charge's.
    _setMechFlag(kMechFlagActionSucceeded, false);
}

// Moves the boxes along first, then looks for an end to the charge: the timeout first, then a wall
// or building the mech's own body has run into. Props and players are handled by the boxes in
// _onRamEnter.
void CGameOidAIMech::OnRam(float dt)
{
    Qorv::Quat rotation;
    GetProvidedRot(rotation);
    for (bool upper : {true, false})
    {
        CTriggerZone* zone = upper ? mpUpperRamZone : mpLowerRamZone;
        if (!zone)
            continue;
        Qorv::Vector3 centre;
        _ramZoneCentre(upper, centre);
        zone->UpdatePosRot(centre, rotation, dt);
    }
    if (_actionTimerRanOut())
    {
        ChangeState(kStateRamStop);
        return;
    }
    // The contact owner is looked up only when the status bit says the body hit something this
    // tick.
    if (!(muStatusB & kStatusBISectHit))
        return;
    CRigidBodyOwner* owner =
        GetISectContactBodyOwner(mCollisionHitPoint, mPosition, mfMovementYaw, mfTorsoHeight, 1.0f, 0.0f);
    if (!owner)
        return;
    // A building is destroyed and still knocks the mech down; the static world just knocks it
    // down. Other owners found by this test leave the charge running.
    if (auto* building = static_cast<CBuilding*>(owner->GetAs(&CBuilding::s_ClassInfo)))
    {
        building->Die(kInflictorNone);
        ChangeState(kStateKnockDownNoVuln);
    }
    else if (owner->GetAs(&CCollisionWorld::s_ClassInfo))
    {
        ChangeState(kStateKnockDownNoVuln);
    }
}

// Boxes go off first so that they stop striking outside the charge. The flag has to be read for
// the script call before it is cleared.
void CGameOidAIMech::OnRamLeave()
{
    _enableRamZones(false);
    _callLuaActionComplete(kMechActionRamAttack, (muMechFlags & kMechFlagActionSucceeded) != 0);
    _setMechFlag(kMechFlagActionSucceeded, false);
}

// ---- stopping (31) ----

void CGameOidAIMech::OnRamStopEnter()
{
    // The stop begins at full ram speed, so there is no jump from the charge; OnRamStop then
    // brings the speed down.
    mfTargetSpeed = mpMechParams ? mpMechParams->mfRamSpeed : 0.0f;
    SetAnimation("ramstop", false, kStateBlend);
    _startActionTimer(static_cast<uint32_t>(1000.0f * mfRamStopLength));
}

// Speed falls in a straight line to zero over mfRamStopLength. With a ram speed of 20 and a length
// of 2 seconds, 500 ms gives a remainder of 0.75 and a speed of 15. The clamp keeps a late tick
// from turning the speed negative and driving the mech backwards.
void CGameOidAIMech::OnRamStop(float)
{
    const float elapsed = static_cast<float>(CGameTimer::GetMilliseconds() - muActionTimerStart);
    const float left = 1.0f - 0.001f * elapsed / mfRamStopLength;
    mfTargetSpeed = (mpMechParams ? mpMechParams->mfRamSpeed : 0.0f) * (left > 0.0f ? left : 0.0f);
    if (_actionTimerRanOut())
        ChangeState(kStateIdle);
}

// ---- smash (32) ----

void CGameOidAIMech::OnRamSmashEnter()
{
    // Reached when the charge hits Gorbo. The speed drops to zero at once, with no slowing phase.
    mfTargetSpeed = 0.0f;
    SetAnimation("ramsmash", false, kStateBlend);
    if (mpMechParams)
        playAt(mpMechParams->mpRamHitSound, mPosition);
}

void CGameOidAIMech::OnRamSmash(float)
{
    if (GetAnimIsDone())
        ChangeState(kStateIdle);
}
