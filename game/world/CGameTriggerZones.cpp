/*
 * Implements trigger zones that react to chosen kinds of actor, to a player being seen, to players
 * out of bounds and to the saucer's special abduction. Bodies come in through BodyEnter and
 * BodyLeave, and are passed on to the base class, to the shared saucer avatar or to a per-player
 * manager. The out-of-bounds zones share one COutOfBoundsManager per player, which holds the
 * counts and, while active, warns and then kills from its own update. The seen zones combine their
 * occupants with events from the heat manager.
 */
#include "game/world/CGameTriggerZones.h"

#include <cstddef>
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/Event.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/update/CUpdateManager.h"
#include "game/actors/CGameOid.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/state/QexScriptContext.h"

QORV_REGISTER_PLACEABLE_FACTORY(CQexTriggerZone)
QORV_REGISTER_PROPERTY_LIST(CQexTriggerZone)
QORV_REGISTER_PLACEABLE(CTriggerZoneNPCDetect, CTriggerZone)
EventDefinition CTriggerZoneNPCDetect::sPlayerSeenEvent("PlayerSeen", CTriggerZoneNPCDetect::s_ClassInfo);
EventDefinition CTriggerZoneNPCDetect::sPlayerNotSeenEvent("PlayerNotSeen", CTriggerZoneNPCDetect::s_ClassInfo);
QORV_REGISTER_PLACEABLE(CTriggerZoneOutOfBounds, CTriggerZone)
QORV_REGISTER_PLACEABLE(CTriggerZoneSpecialAbduction, CTriggerZone)
QORV_REGISTER_PROPERTY_LIST(CTriggerZoneSpecialAbduction)

COutOfBoundsManager COutOfBoundsManager::saInstance[2];

namespace {

CGameOid* AsActor(CRigidBodyOwner* body)
{
    return body ? static_cast<CGameOid*>(body->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
}

bool IsOnFootAlien(uint32_t tag)
{
    return tag == CGameOid::kTagZeth || tag == CGameOid::kTagRemoteZeth;
}

bool IsAIHuman(uint32_t tag)
{
    return tag == CGameOid::kTagAIHuman || tag == CGameOid::kTagRemoteAIHuman;
}

// The avatar mode a body's kind stands for: 1 saucer, 2 mech, 0 anything else.
int AvatarModeOf(const CGameOid* oid)
{
    // The result picks the count in COutOfBoundsManager, whose update looks a count up by the
    // player's GetAvatarMode; the two numberings have to agree.
    switch (oid->GetGameOidType())
    {
        case CGameOid::kTagUfo:
            return 1;
        case CGameOid::kTagGorbo:
            return 2;
        default:
            return 0;
    }
}

// The out-of-bounds manager of the player an avatar belongs to; null for
// bodies that are no avatar or have no local player.
COutOfBoundsManager* ManagerOf(CGameOid* oid)
{
    auto* avatar = static_cast<CGameOidAvatar*>(oid->GetAs(&CGameOidAvatar::s_ClassInfo));
    const CLocalPlayer* player = avatar ? avatar->GetLocalPlayer() : nullptr;
    return player ? COutOfBoundsManager::Instance(player->GetLocalPlayerIndex()) : nullptr;
}

} // namespace

// ---- CQexTriggerZone ----

uint32_t CQexTriggerZone::GetDefaultCollisionLayer() const
{
    // The layer is only the coarse choice: on-foot aliens, mechs and saucers share layer 15, and
    // Filter then tells them apart by tag.
    switch (miDetectType)
    {
        case kDetectZeth:
        case kDetectGorbo:
        case kDetectUfo:
        case kDetectAnyActor:
            return 15;
        case kDetectAI:
            return 16;
        case kDetectProp:
            return 18;
        default:
            return 31; // a layer nothing collides with
    }
}

bool CQexTriggerZone::Filter(CRigidBodyOwner* body) const
{
    CGameOid* oid = AsActor(body);
    if (!oid)
        return false;
    const uint32_t tag = oid->GetGameOidType();
    switch (miDetectType)
    {
        case kDetectZeth:
            return IsOnFootAlien(tag);
        case kDetectAI:
            return FilterAI(oid);
        case kDetectGorbo:
            return tag == CGameOid::kTagGorbo;
        case kDetectUfo:
            return tag == CGameOid::kTagUfo;
        case kDetectProp:
            return tag == CGameOid::kTagProp;
        case kDetectAnyActor:
            return true;
        default:
            return false;
    }
}

// Two independent tests must both pass: the designer type, then the AI type. With designer type 5
// set, a zombie of designer type 3 is turned away before its AI type is looked at.
bool CQexTriggerZone::FilterAI(CGameOid* oid) const
{
    const uint32_t tag = oid->GetGameOidType();
    if (tag == CGameOid::kTagProp)
        return false;
    if (miAIDetectType != 0)
    {
        const auto* prop = static_cast<CGameOidProp*>(oid->GetAs(&CGameOidProp::s_ClassInfo));
        if (!prop || prop->GetDesignerType() != miAIDetectType)
            return false;
    }
    // ai may be null here. Such an actor counts as no zombie, no turret and no animal, so a
    // human-tagged one passes the not-zombie and not-animal cases and a tank-tagged one passes as
    // a tank.
    const auto* ai = static_cast<CGameOidAI*>(oid->GetAs(&CGameOidAI::s_ClassInfo));
    const bool zombie = ai && ai->IsZombie();
    switch (miAIType)
    {
        case kAIHumanNotZombie:
            return IsAIHuman(tag) && !zombie;
        case kAIHumanDead:
            return IsAIHuman(tag) && oid->GetHealth() <= 0.0f;
        case kAICar:
            return tag == CGameOid::kTagCar || tag == CGameOid::kTagRemoteCar;
        case kAITank:
            return tag == CGameOid::kTagTank && !(ai && ai->IsTurret());
        case kAITurret:
            return tag == CGameOid::kTagTank && ai && ai->IsTurret();
        case kAIZombie:
            return zombie;
        case kAIHumanNotAnimal:
            return IsAIHuman(tag) && !(ai && ai->IsAnimal());
        default:
            return true;
    }
}

void CQexTriggerZone::BodyEnter(CRigidBodyOwner* other)
{
    _passOn(other, true);
}

void CQexTriggerZone::BodyLeave(CRigidBodyOwner* other)
{
    _passOn(other, false);
}

// Filters both entering and leaving, so the base class only hears of bodies the zone is set for.
// An on-foot alien is made the script library's contextual one just for the base call, and cleared
// afterwards so later scripts do not find a stale pointer.
void CQexTriggerZone::_passOn(CRigidBodyOwner* other, bool entering)
{
    if (!Filter(other))
        return;
    CGameOid* oid = AsActor(other);
    const bool alien = IsOnFootAlien(oid->GetGameOidType());
    if (alien)
        LuaLibQex::SetContextualZeth(oid);
    if (entering)
        CTriggerZone::BodyEnter(other);
    else
        CTriggerZone::BodyLeave(other);
    if (alien)
        LuaLibQex::SetContextualZeth(nullptr);
}

// ---- CTriggerZoneNPCDetect ----

CTriggerZoneNPCDetect::~CTriggerZoneNPCDetect()
{
    // The heat manager may outlive the zone: its receivers must go with it.
    if (muHeatSeenID)
        Qorv::UnregisterForEvent(muHeatSeenID, _onHeatPlayerSeen, this);
    if (muHeatNotSeenID)
        Qorv::UnregisterForEvent(muHeatNotSeenID, _onHeatPlayerNotSeen, this);
    Qorv::UnregisterAllReceiversForEvent(GetPlayerSeenEventID());
    Qorv::UnregisterAllReceiversForEvent(GetPlayerNotSeenEventID());
}

uint32_t CTriggerZoneNPCDetect::_onLink()
{
    const uint32_t result = CTriggerZone::_onLink();
    if (result != 0)
        return result;
    // The level's heat manager exists from loading on; a level without one
    // never sees its players.
    if (CHeatManager* heat = CHeatManager::Instance())
    {
        // The ids are kept because the destructor must unregister with the same id, handler and
        // data; it tests them for zero to skip a zone that never registered.
        muHeatSeenID = heat->GetPlayerSeenEventID();
        muHeatNotSeenID = heat->GetPlayerNotSeenEventID();
        Qorv::RegisterForEvent(muHeatSeenID, _onHeatPlayerSeen, this);
        Qorv::RegisterForEvent(muHeatNotSeenID, _onHeatPlayerNotSeen, this);
    }
    return 0;
}

// Being seen with nobody inside is only remembered; BodyEnter then fires the event for the next
// body to arrive.
void CTriggerZoneNPCDetect::_onHeatPlayerSeen(Qorv::Event&, void* data)
{
    auto* zone = static_cast<CTriggerZoneNPCDetect*>(data);
    zone->mbPlayerSeen = true;
    if (zone->GetOccupantCount() != 0)
        zone->_triggerOn();
}

// Ends the sighting whatever the zone holds; _triggerOff does nothing if no seen event went out.
void CTriggerZoneNPCDetect::_onHeatPlayerNotSeen(Qorv::Event&, void* data)
{
    auto* zone = static_cast<CTriggerZoneNPCDetect*>(data);
    zone->mbPlayerSeen = false;
    zone->_triggerOff();
}

void CTriggerZoneNPCDetect::BodyEnter(CRigidBodyOwner* other)
{
    CTriggerZone::BodyEnter(other);
    if (mbPlayerSeen)
        _triggerOn();
}

// Latches, so PlayerSeen goes out once until the player is lost again: with the player seen, three
// bodies entering in turn send one event. The flag is set before firing, so a script that causes
// another entry does not send it twice.
void CTriggerZoneNPCDetect::_triggerOn()
{
    if (mbTriggered)
        return;
    mbTriggered = true;
    _fire(sPlayerSeenEvent);
}

void CTriggerZoneNPCDetect::_triggerOff()
{
    if (!mbTriggered)
        return;
    mbTriggered = false;
    _fire(sPlayerNotSeenEvent);
}

void CTriggerZoneNPCDetect::_fire(const EventDefinition& definition)
{
    Qorv::Event event;
    SendEventToScript(definition, event);
}

// ---- CTriggerZoneOutOfBounds and its managers ----

// A body that is no actor or belongs to no player is not counted; the zone's
// own events still run for it, alike on entering and leaving.
void CTriggerZoneOutOfBounds::BodyEnter(CRigidBodyOwner* other)
{
    if (CGameOid* oid = AsActor(other))
    {
        // The mode comes from the body itself, not from the player's current mode, so a body
        // leaves the same count it entered even if the player has changed vehicle meanwhile.
        if (COutOfBoundsManager* manager = ManagerOf(oid))
            manager->IncreaseCount(AvatarModeOf(oid));
    }
    CTriggerZone::BodyEnter(other);
}

void CTriggerZoneOutOfBounds::BodyLeave(CRigidBodyOwner* other)
{
    if (CGameOid* oid = AsActor(other))
    {
        if (COutOfBoundsManager* manager = ManagerOf(oid))
            manager->DecreaseCount(AvatarModeOf(oid));
    }
    CTriggerZone::BodyLeave(other);
}

// The player index is the object's place in saInstance, so the second element gets 1; an instance
// made anywhere else would get a meaningless index.
COutOfBoundsManager::COutOfBoundsManager()
    : muWarningTime(CGameTimer::suGameTimerLowerOrderMilliseconds), miPlayer(static_cast<int>(this - saInstance))
{}

COutOfBoundsManager* COutOfBoundsManager::Instance(int player)
{
    return player == 0 || player == 1 ? &saInstance[player] : nullptr;
}

// Zones may overlap, so this counts entries rather than keeping a flag. Entering two zones gives 2
// and only the first activates the update; leaving one gives 1, and it stays active until the last
// is left.
void COutOfBoundsManager::IncreaseCount(int mode)
{
    if (mode < 0 || mode >= kModeCount)
        return;
    ++maiCounts[mode];
    if (_total() == 1 && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void COutOfBoundsManager::DecreaseCount(int mode)
{
    if (mode < 0 || mode >= kModeCount)
        return;
    // A leave without a counted entry, as can happen after Reset with a body still inside, is
    // clamped to 0 and changes nothing else.
    if (--maiCounts[mode] < 0)
    {
        maiCounts[mode] = 0;
        return;
    }
    if (_total() != 0)
        return;
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    mbWarned = false;
}

void COutOfBoundsManager::Reset()
{
    maiCounts[0] = maiCounts[1] = maiCounts[2] = 0;
    mbWarned = false;
    muWarningTime = CGameTimer::suGameTimerLowerOrderMilliseconds;
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

// The managers are static and outlive a level, so counts of bodies that never left must be cleared
// by hand.
void COutOfBoundsManager::FlushLevel()
{
    for (COutOfBoundsManager& manager : saInstance)
        manager.Reset();
}

// Only the count for the player's current mode matters. A player in the saucer while just the
// on-foot body is out of bounds gets no warning, and the grace period starts over.
void COutOfBoundsManager::PreCollideUpdate(float)
{
    const uint32_t now = CGameTimer::suGameTimerLowerOrderMilliseconds;
    CLocalPlayer* player = CPlayerManager::GetLocalPlayer(miPlayer);
    if (!player || GetCount(player->GetAvatarMode()) == 0)
    {
        mbWarned = false;
        muWarningTime = now;
        return;
    }
    if (!mbWarned)
    {
        mbWarned = true;
        CScriptCallSeam::Call("GBL_OnOutOfBounds", nullptr, 0);
        muWarningTime = now;
    }
    // Unsigned subtraction survives the timer wrapping: a warning at 0xFFFFFFFB checked at 5 gives
    // 10 ms elapsed.
    if (now - muWarningTime < muGracePeriod)
        return;
    if (CGameOid* avatar = player->GetLocalAvatar())
    {
        Qorv::Vector3 position;
        avatar->GetProvidedPos(position);
        // Deals the avatar's whole current health as damage. Nothing is reset here, so it repeats
        // on later updates until the current mode's count is 0.
        avatar->TakeDamage(avatar->GetHealth(), kDamageActionPlain, kDamageStandard, position, kInflictorNone);
    }
}

// ---- CTriggerZoneSpecialAbduction ----

uint32_t CTriggerZoneSpecialAbduction::_onLink()
{
    const uint32_t result = CTriggerZone::_onLink();
    if (result != 0)
        return result;
    // The end point is required: if it does not resolve to a locatable, linking fails with a
    // nonzero result.
    mpDrainEndPoint = ObjectReferenceAs<CLocatable>(mpDrainEndPoint);
    return mpDrainEndPoint ? 0 : static_cast<uint32_t>(-1);
}

// The saucer is shared by the players: the one the avatar manager holds.
void CTriggerZoneSpecialAbduction::BodyEnter(CRigidBodyOwner* other)
{
    // The body's tag only shows that a saucer came in; the call goes to the shared avatar, which
    // may be missing. The base class is not called, so its entry handling does not run for this
    // zone.
    const CGameOid* oid = AsActor(other);
    CGameOidLocalAvatar* ufo = CSharedAvatarManager::Instance()->GetUfoAvatar();
    if (oid && ufo && oid->GetGameOidType() == CGameOid::kTagUfo)
        ufo->SpecialAbductionZoneEnter(this);
}

void CTriggerZoneSpecialAbduction::BodyLeave(CRigidBodyOwner* other)
{
    const CGameOid* oid = AsActor(other);
    CGameOidLocalAvatar* ufo = CSharedAvatarManager::Instance()->GetUfoAvatar();
    if (oid && ufo && oid->GetGameOidType() == CGameOid::kTagUfo)
        ufo->SpecialAbductionZoneLeave(this);
}

// The classes have virtual functions but no virtual base: their field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CQexTriggerZone::InitPropertyList()
{
    // Every other value is meant: a detect type the table does not name reacts to nothing on a
    // layer nothing collides with, a designer type no AI has lets no AI in, and an AI type
    // past the table passes every AI.
    sPropertyList.AddNewEnumProperty("Detect Type", offsetof(CQexTriggerZone, miDetectType),
                                     Qorv::PropertyValues::Range(kDetectZeth, kDetectAnyActor),
                                     Qorv::Property::kTakeOthers);
    // A designer type; 0 any.
    sPropertyList.AddNewEnumProperty("AI Detect Type", offsetof(CQexTriggerZone, miAIDetectType),
                                     Qorv::PropertyValues::Count(CInventoryManager::kDesignerTypes),
                                     Qorv::Property::kTakeOthers);
    sPropertyList.AddNewEnumProperty("AI Type 2", offsetof(CQexTriggerZone, miAIType),
                                     Qorv::PropertyValues::Range(kAIAny, kAIHumanNotAnimal),
                                     Qorv::Property::kTakeOthers);
}

void CTriggerZoneSpecialAbduction::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Drain End Point Loc",
                                 offsetof(CTriggerZoneSpecialAbduction, mpDrainEndPoint));
    // Refers to the property by name, so it has to follow the call that adds it and use the same
    // string.
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Drain End Point Loc",
                                                 CLocatable::s_ClassInfo.GetName());
}
#pragma GCC diagnostic pop
