// The mech's four trigger zones (step, club, belch and stomp): made with the
// mech, moved with it every tick, and the props each holds, forgotten when
// they leave or die.
#include "game/vehicles/CGameOidGorbo.h"

#include <cmath>

#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObject.h"
#include "framework/event/EventRegistry.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"

namespace {

// The four zones are all created on this one layer.
constexpr uint32_t kGorboZoneLayer = CGameOidGorbo::kZoneLayer;
constexpr float kGorboBelchHeight = 2.0f;
constexpr float kGorboQuarterTurn = 1.5707964f;

using GorboZoneCallback = void (*)(Qorv::Event&, void*);

// The prop behind a trigger event, when it takes part in the mech's zones.
CGameOidProp* GorboZoneProp(const Qorv::Event& event)
{
    // The type is compared before the downcast because static_cast checks nothing itself: another
    // event kind read as a CTriggerEvent would give a garbage owner pointer.
    if (event.muType != CTriggerEvent::TriggerEventType())
        return nullptr;
    CRigidBodyOwner* owner = static_cast<const CTriggerEvent&>(event).mpBodyOwner;
    auto* prop = owner ? static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    // The && binds tighter than the ?:, so the cast and the status bit are tested together and a
    // failure of either yields null.
    return prop && (prop->GetStatusB() & CGameOidProp::kStatusBHitByMechZones) ? prop : nullptr;
}

// Shared body of the eight callbacks. Events without a qualifying prop, or without a mech pointer,
// are dropped before either list is touched.
void GorboZoneEvent(Qorv::Event& event, void* mech, CGameOidGorbo::EZone zone, bool enter)
{
    CGameOidProp* prop = GorboZoneProp(event);
    if (!prop || !mech)
        return;
    if (enter)
        static_cast<CGameOidGorbo*>(mech)->ZonePropEnter(zone, prop);
    else
        static_cast<CGameOidGorbo*>(mech)->ZonePropLeave(zone, prop);
}

// Indexed by EZone, so the order here must match the enum. _initZones pairs mapZones[zone] with
// entry [zone]; a swapped pair would file props under the wrong zone without any error.
const GorboZoneCallback kGorboEnterCallbacks[CGameOidGorbo::kZoneCount] = {
    CGameOidGorbo::StepZoneEnterCallback, CGameOidGorbo::ClubZoneEnterCallback, CGameOidGorbo::BelchZoneEnterCallback,
    CGameOidGorbo::StompZoneEnterCallback};
// Same order as the enter table. _destroyZones unregisters with these same entries and the same
// user pointer that _initZones registered.
const GorboZoneCallback kGorboLeaveCallbacks[CGameOidGorbo::kZoneCount] = {
    CGameOidGorbo::StepZoneLeaveCallback, CGameOidGorbo::ClubZoneLeaveCallback, CGameOidGorbo::BelchZoneLeaveCallback,
    CGameOidGorbo::StompZoneLeaveCallback};

} // namespace

// ---- zone membership ----

void CGameOidGorbo::StepZoneEnterCallback(Qorv::Event& event, void* mech)
{
    // The registered function gets just the event and the mech, not which zone fired, so each zone
    // and direction has its own small callback that supplies both.
    GorboZoneEvent(event, mech, kZoneStep, true);
}

void CGameOidGorbo::StepZoneLeaveCallback(Qorv::Event& event, void* mech)
{
    GorboZoneEvent(event, mech, kZoneStep, false);
}

void CGameOidGorbo::ClubZoneEnterCallback(Qorv::Event& event, void* mech)
{
    GorboZoneEvent(event, mech, kZoneClub, true);
}

void CGameOidGorbo::ClubZoneLeaveCallback(Qorv::Event& event, void* mech)
{
    GorboZoneEvent(event, mech, kZoneClub, false);
}

void CGameOidGorbo::BelchZoneEnterCallback(Qorv::Event& event, void* mech)
{
    GorboZoneEvent(event, mech, kZoneBelch, true);
}

void CGameOidGorbo::BelchZoneLeaveCallback(Qorv::Event& event, void* mech)
{
    GorboZoneEvent(event, mech, kZoneBelch, false);
}

void CGameOidGorbo::StompZoneEnterCallback(Qorv::Event& event, void* mech)
{
    GorboZoneEvent(event, mech, kZoneStomp, true);
}

void CGameOidGorbo::StompZoneLeaveCallback(Qorv::Event& event, void* mech)
{
    GorboZoneEvent(event, mech, kZoneStomp, false);
}

// Appends the prop to the zone's list and starts listening to it. With the list full at
// kZoneCapacity the prop is ignored and gets no listener; its later leave event then finds no
// entry and changes nothing.
void CGameOidGorbo::ZonePropEnter(EZone zone, CGameOidProp* prop)
{
    int& count = maiZoneCounts[zone];
    if (!prop || count >= kZoneCapacity)
        return;
    // count refers to the stored member, so the increment is the list's new length: with 2 props
    // held the new one goes to slot 2 and the count becomes 3.
    mapZoneProps[zone][count++] = prop;
    // A prop destroyed inside leaves every list at once (see OnGameObjectDestroyed).
    prop->AddListener(this);
}

void CGameOidGorbo::ZonePropLeave(EZone zone, CGameOidProp* prop)
{
    int& count = maiZoneCounts[zone];
    for (int i = 0; i < count; ++i)
    {
        if (mapZoneProps[zone][i] != prop)
            continue;
        // The last entry fills the gap, which keeps slots 0 to count - 1 dense but not in order of
        // entry. Removing A from [A, B, C] gives [C, B, null] with count 2; removing the last
        // entry copies it onto itself and then clears it.
        mapZoneProps[zone][i] = mapZoneProps[zone][--count];
        mapZoneProps[zone][count] = nullptr;
        prop->RemoveListener(this);
        return;
    }
}

// Searches all four zones, since they overlap around the mech and one prop can be in several.
// Unlike ZonePropLeave it drops the pointers without calling the prop.
void CGameOidGorbo::_forgetZoneProp(CGameOidProp* prop)
{
    for (int zone = 0; zone < kZoneCount; ++zone)
        for (int i = maiZoneCounts[zone] - 1; i >= 0; --i)
            if (mapZoneProps[zone][i] == prop)
            {
                // Walking down means the entry moved into slot i comes from a higher slot that was
                // already checked. For [P, A, P], slot 2 is cleared first, then slot 0 takes A,
                // leaving [A] with count 1.
                const int last = --maiZoneCounts[zone];
                mapZoneProps[zone][i] = mapZoneProps[zone][last];
                mapZoneProps[zone][last] = nullptr;
            }
}

// ---- zones ----

void CGameOidGorbo::_initZones()
{
    // Without a physics world or tuning block no zone is made and the pointers stay as they were;
    // _moveZones and _destroyZones test each one for null.
    if (!PhysicsManager::gpWorld || !mpParams)
        return;
    const CParamBlockGorbo& pb = *mpParams;
    const auto motion = static_cast<ETriggerZoneMotionType>(1);
    const Qorv::Quat identity;
    mapZones[kZoneStomp] = new CTriggerZone(mPosition, identity, Qorv::Vector3(pb.mfBBZoneRadius, 1.0f, 1.0f),
                                            kTriggerZoneSphere, kGorboZoneLayer, motion);
    mapZones[kZoneStep] = new CTriggerZone(mPosition, identity, Qorv::Vector3(pb.mfStepZoneRadius, 1.0f, 1.0f),
                                           kTriggerZoneSphere, kGorboZoneLayer, motion);
    Qorv::Vector3 club;
    _pointInFrame(mfHeadingYaw, pb.mClubHitOffset, club);
    mapZones[kZoneClub] = new CTriggerZone(club, identity, Qorv::Vector3(pb.mfClubPushZoneRadius, 1.0f, 1.0f),
                                           kTriggerZoneSphere, kGorboZoneLayer, motion);
    // The box starts at the mech's own position with no rotation. The first _moveZones call puts
    // it in front of the head, so its starting place is provisional.
    mapZones[kZoneBelch] = new CTriggerZone(mPosition, identity,
                                            Qorv::Vector3(pb.mfBelchZoneWidth, kGorboBelchHeight, pb.mfBelchZoneLength),
                                            kTriggerZoneBox, kGorboZoneLayer, motion);
    for (int zone = 0; zone < kZoneCount; ++zone)
    {
        if (!mapZones[zone])
            continue;
        // The mech is passed as user data and comes back as the callback's void pointer, so these
        // registrations must be removed before the mech goes away.
        Qorv::RegisterForEvent(mapZones[zone]->GetEnterEventID(), kGorboEnterCallbacks[zone], this);
        Qorv::RegisterForEvent(mapZones[zone]->GetLeaveEventID(), kGorboLeaveCallbacks[zone], this);
    }
}

// Undoes _initZones. A second call does nothing more, because the counts are then 0 and the zone
// pointers null.
void CGameOidGorbo::_destroyZones()
{
    for (int zone = 0; zone < kZoneCount; ++zone)
    {
        // Slots below the count are never null, as removals keep the list dense, so each can be
        // called without a test.
        for (int i = 0; i < maiZoneCounts[zone]; ++i)
            mapZoneProps[zone][i]->RemoveListener(this);
        maiZoneCounts[zone] = 0;
        if (!mapZones[zone])
            continue;
        // Unregistering comes before DestroyObject because the event IDs are read from the zone
        // itself.
        Qorv::UnregisterForEvent(mapZones[zone]->GetEnterEventID(), kGorboEnterCallbacks[zone], this);
        Qorv::UnregisterForEvent(mapZones[zone]->GetLeaveEventID(), kGorboLeaveCallbacks[zone], this);
        CGameObject::DestroyObject(mapZones[zone]);
        mapZones[zone] = nullptr;
    }
}

void CGameOidGorbo::_moveZones()
{
    if (!mpParams)
        return;
    const CParamBlockGorbo& pb = *mpParams;
    if (mapZones[kZoneStomp])
        mapZones[kZoneStomp]->SetControlPos(mPosition + Qorv::Vector3(0.0f, pb.mfBBZoneOffsetY, 0.0f));
    if (mapZones[kZoneStep])
        mapZones[kZoneStep]->SetControlPos(mPosition);
    if (mapZones[kZoneClub])
    {
        Qorv::Vector3 club;
        // Worked out again from the current heading on each call, so the club zone swings round
        // with the mech instead of keeping a fixed world offset.
        _pointInFrame(mfHeadingYaw, pb.mClubHitOffset, club);
        mapZones[kZoneClub]->SetControlPos(club);
    }
    if (mapZones[kZoneBelch])
    {
        // In front of the head, along its yaw; the mech's heading without a head bone.
        Qorv::Vector3 head = mPosition;
        float yaw = mfHeadingYaw;
        // Without an animation object the index is -1, the same as a missing bone, and the mech's
        // position and heading set above stay in use.
        const int bone = mpAnimOb ? mpAnimOb->GetBoneIndex(pb.miBoneIdxHead) : -1;
        if (bone >= 0)
        {
            Qorv::Matrix4 m;
            mpAnimOb->GetBoneMatrix(bone, m);
            Qorv::Vector3 scale;
            Qorv::Quat rot;
            Qorv::MatrixBreakdown(head, scale, rot, m);
            // The head bone's yaw is a quarter turn ahead of the direction wanted here: a bone yaw
            // of 1.5708 gives a zone yaw of 0.
            yaw = Qorv::muGetYawFromQuat(rot) - kGorboQuarterTurn;
        }
        Qorv::Vector3 heading;
        Qorv::muGetHeadingVecFromYaw(heading, yaw);
        Qorv::Quat rot;
        Qorv::muBuildQuatFromYaw(rot, yaw);
        // Takes x and z from the head but the height from the mech, so a nodding or bobbing head
        // doesn't raise or lower the box.
        const Qorv::Vector3 centre(head.x, mPosition.y, head.z);
        // The box is placed by its centre, hence the half length: a length of 10 puts the centre 5
        // ahead of the head.
        mapZones[kZoneBelch]->SetControlPosRot(centre + heading * (0.5f * pb.mfBelchZoneLength), rot);
    }
    if (mpEntryZone)
    {
        Qorv::Vector3 at;
        CalcEnterExitTriggerPosition(at);
        mpEntryZone->SetControlPos(at);
    }
}
