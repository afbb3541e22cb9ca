/*
 * Runs capture points for two players. Enter and leave events of a beacon's trigger zone feed a
 * short queue of the players inside, and the player at its head owns the beacon; a change of owner
 * swaps the visual and is announced to the referee, a script callback, effects, sound and
 * controllers. The archetype holds the shared settings and must be resolved at link, before
 * initialisation builds visuals and zone from it. Initialised beacons also sit in one global list,
 * which the minimap hook walks to colour their blips.
 */
#include "game/missions/mp/CMPBeacon.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/core/system/CallTrace.h"
#include "framework/effect/CEffect.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "game/missions/mp/MPReferee.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CMPBeaconArchetype, CObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CMPBeaconArchetype)
QORV_REGISTER_PLACEABLE(CMPBeacon, CPlacedLocatable)
QORV_REGISTER_PROPERTY_LIST(CMPBeacon)

CMPBeacon* CMPBeacon::smpMasterBeaconList = nullptr;

namespace {

// Each enabled beacon shows in its owner's colour, neutral while nobody holds it.
void beaconBlipsByOwner(CQEXHud& hud)
{
    for (CMPBeacon* beacon = CMPBeacon::GetFirst(); beacon; beacon = beacon->GetNext())
    {
        // A disabled beacon is passed over entirely: its blip is neither added nor removed here.
        if (!beacon->IsEnabled())
            continue;
        // The two colours that do not apply are removed before the right one is added, so a beacon
        // that changed hands is not marked twice. For owner 1, the P1 and neutral blips go and the
        // P2 blip is added.
        CMapBlip::EBlipType drop[2];
        CMapBlip::EBlipType shown;
        switch (beacon->GetOwner())
        {
            case 0:
                drop[0] = CMapBlip::NEUTRAL_BEACON;
                drop[1] = CMapBlip::P2_BEACON;
                shown = CMapBlip::P1_BEACON;
                break;
            case 1:
                drop[0] = CMapBlip::P1_BEACON;
                drop[1] = CMapBlip::NEUTRAL_BEACON;
                shown = CMapBlip::P2_BEACON;
                break;
            default:
                drop[0] = CMapBlip::P1_BEACON;
                drop[1] = CMapBlip::P2_BEACON;
                shown = CMapBlip::NEUTRAL_BEACON;
                break;
        }
        hud.RemoveBlip(drop[0], beacon);
        hud.RemoveBlip(drop[1], beacon);
        hud.AddBlip(shown, beacon, false);
    }
}
// The alien sets up its minimap from a room below the beacons.
[[maybe_unused]] const bool sbBeaconBlipHook = (CGameOidZeth::SetBeaconBlipHook(&beaconBlipsByOwner), true);

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Registers the archetype's fields by name and offset. The \"#1\" entries point one pointer past
// the start of their array, so those arrays must keep plain pointers as elements, with player 0
// first.
void CMPBeaconArchetype::InitPropertyList()
{
    using T = CMPBeaconArchetype;
    using Field = Qorv::PropertyList::SField;
    Qorv::PropertyList& l = sPropertyList;
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Visual Archetype - Neutral", offsetof(T, mpNeutralVisual)},
        {Qorv::kPropertyTypeInstance, "Visual Archetype - Owned #0", offsetof(T, mapOwnedVisual)},
        {Qorv::kPropertyTypeInstance, "Visual Archetype - Owned #1", offsetof(T, mapOwnedVisual) + sizeof(void*)},
        {Qorv::kPropertyTypeInstance, "Sound Archetype - Owned #0", offsetof(T, mapOwnedSound),
         CSoundArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Sound Archetype - Owned #1", offsetof(T, mapOwnedSound) + sizeof(void*),
         CSoundArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Effect Arch - Owned #0", offsetof(T, mapOwnedEffect),
         CVisualArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Effect Arch - Owned #1", offsetof(T, mapOwnedEffect) + sizeof(void*),
         CVisualArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Vib. Owner Change", offsetof(T, mpOwnerChangeVibration),
         CVibration::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeFloat, "Trigger zone width", offsetof(T, mfZoneWidth)},
        {Qorv::kPropertyTypeFloat, "Trigger zone height", offsetof(T, mfZoneHeight)},
        {Qorv::kPropertyTypeFloat, "Ownership points", offsetof(T, mfOwnershipPoints)},
        {Qorv::kPropertyTypeFloat, "Points per second", offsetof(T, mfPointsPerSecond)},
        {Qorv::kPropertyTypeBool, "Stealable", offsetof(T, mbStealable)},
    };
    l.AddNewProperties(fields);
    // The string is read into a fixed buffer inside the archetype, so the property has to be told
    // its size.
    if (Qorv::Property* callback =
            l.AddNewProperty(Qorv::kPropertyTypeString, "Owner Change Callback", offsetof(T, macOwnerChangeCallback)))
        static_cast<Qorv::StringProperty*>(callback)->SetCapacity(kCallbackSize);
    if (!l.AllAdded())
        Qorv::Log::Error("CMPBeaconArchetype", "not every property could be registered");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Visual Archetype - Neutral", "CVisualArchetype"},
        {"Visual Archetype - Owned #0", "CVisualArchetype"},
        {"Visual Archetype - Owned #1", "CVisualArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CMPBeaconArchetype", takes);
}

void CMPBeacon::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, "MP Beacon Archetype", offsetof(CMPBeacon, mpArchetype));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "MP Beacon Archetype",
                                                 CMPBeaconArchetype::s_ClassInfo.GetName());
    if (!sPropertyList.AllAdded())
        Qorv::Log::Error("CMPBeacon", "not every property could be registered");
}
#pragma GCC diagnostic pop

// ---- Archetype ----

uint32_t CMPBeaconArchetype::_onLink()
{
    const uint32_t result = CObjectArchetype::_onLink();
    if (result != 0)
        return result;
    // Resolved in place: each field holds the loaded reference before this step and a typed object
    // after it, so the beacons may use them only once the archetype is linked.
    mpNeutralVisual = ObjectReferenceAs<CVisualArchetype>(mpNeutralVisual);
    for (int i = 0; i < CMPBeacon::kMaxPlayers; ++i)
    {
        mapOwnedVisual[i] = ObjectReferenceAs<CVisualArchetype>(mapOwnedVisual[i]);
        mapOwnedSound[i] = ObjectReferenceAs<CSoundArchetype>(mapOwnedSound[i]);
        mapOwnedEffect[i] = ObjectReferenceAs<CVisualArchetype>(mapOwnedEffect[i]);
    }
    mpOwnerChangeVibration = ObjectReferenceAs<CVibration>(mpOwnerChangeVibration);
    return 0;
}

// ---- Beacon ----

CMPBeacon::~CMPBeacon()
{
    // Walking the links and not the beacons makes the head no special case: to take B out of A, B,
    // C, link ends up at A's mpNextBeacon, which is set to C. A beacon already unlisted by
    // OnLevelFlush skips the search.
    if (mbListed)
        for (CMPBeacon** link = &smpMasterBeaconList; *link; link = &(*link)->mpNextBeacon)
            if (*link == this)
            {
                *link = mpNextBeacon;
                break;
            }
    if (mpTriggerZone)
    {
        // Both registrations carry this beacon as a raw pointer and their event IDs come from the
        // zone, so they must be undone while both still exist.
        Qorv::UnregisterForEvent(mpTriggerZone->GetEnterEventID(), EnterZoneCallback, this);
        Qorv::UnregisterForEvent(mpTriggerZone->GetLeaveEventID(), LeaveZoneCallback, this);
        CGameObject::DestroyObject(mpTriggerZone);
        mpTriggerZone = nullptr;
    }
    CVisual::DestroyObject(mpNeutralVisual);
    mpNeutralVisual = nullptr;
    for (CVisual*& visual : mapOwnedVisual)
    {
        CVisual::DestroyObject(visual);
        visual = nullptr;
    }
}

// Empties the list without destroying any beacon. Clearing mbListed tells a later destructor that
// there is nothing to unlink, and the next pointer is read before it is wiped.
void CMPBeacon::OnLevelFlush()
{
    Qorv::CallTrace::Record("CMPBeacon::OnLevelFlush");
    for (CMPBeacon* beacon = smpMasterBeaconList; beacon;)
    {
        CMPBeacon* next = beacon->mpNextBeacon;
        beacon->mbListed = false;
        beacon->mpNextBeacon = nullptr;
        beacon = next;
    }
    smpMasterBeaconList = nullptr;
}

void CMPBeacon::SetArchetype(CObjectArchetype& archetype)
{
    // If the cast gives null, _onInit refuses the beacon.
    mpArchetype = static_cast<CMPBeaconArchetype*>(archetype.GetAs(&CMPBeaconArchetype::s_ClassInfo));
}

float CMPBeacon::GetOwnershipPoints() const
{
    return mpArchetype ? mpArchetype->mfOwnershipPoints : 0.0f;
}

float CMPBeacon::GetPointsPerSecond() const
{
    return mpArchetype ? mpArchetype->mfPointsPerSecond : 0.0f;
}

// A negative owner selects the neutral visual, 0 and 1 the owned ones, and anything higher gives
// null.
CVisual* CMPBeacon::GetVisual(int owner) const
{
    if (owner < 0)
        return mpNeutralVisual;
    return owner < kMaxPlayers ? mapOwnedVisual[owner] : nullptr;
}

uint32_t CMPBeacon::_onLink()
{
    const uint32_t result = CPlacedLocatable::_onLink();
    if (result != 0)
        return result;
    mpArchetype = ObjectReferenceAs<CMPBeaconArchetype>(mpArchetype);
    return 0;
}

// Builds the visuals and the zone, resets ownership and joins the list. The archetype test comes
// first, so a beacon that fails there has made nothing and is not listed.
uint32_t CMPBeacon::_onInit()
{
    const uint32_t result = CPlacedLocatable::_onInit();
    if (result != 0)
        return result;
    if (!mpArchetype)
    {
        Qorv::Log::Warning("CMPBeacon", "\"%s\": \"MP Beacon Archetype\" names no beacon archetype", GetName());
        return static_cast<uint32_t>(-1);
    }
    // Has to run before the visuals and the zone are made, since both are placed from these
    // values.
    if (sbInitObjectsFromStream)
        StuffedMatrixBreakdown(mPosition, mScale, mRotation);

    // One visual per state, placed and hidden; enabling shows the owner's.
    CVisualArchetype* const visuals[] = {mpArchetype->mpNeutralVisual, mpArchetype->mapOwnedVisual[0],
                                         mpArchetype->mapOwnedVisual[1]};
    // Runs parallel to the array above, index by index. A slot that is already filled is skipped,
    // so running this again does not replace and lose a visual.
    CVisual** const made[] = {&mpNeutralVisual, &mapOwnedVisual[0], &mapOwnedVisual[1]};
    for (int i = 0; i < 3; ++i)
    {
        if (!visuals[i] || *made[i])
            continue;
        if (CVisual* visual = visuals[i]->MakeVisual())
        {
            visual->SetControlPosRot(mPosition, mRotation);
            visual->SetVisualScale(mScale);
            visual->Disable();
            *made[i] = visual;
        }
    }

    const float width = mpArchetype->mfZoneWidth;
    const float height = mpArchetype->mfZoneHeight;
    // The width serves for both horizontal sides: width 4 and height 2 give a box of 4, 2, 4. A
    // zone that already exists is kept.
    if (!mpTriggerZone && width > 0.0f && height > 0.0f)
    {
        mpTriggerZone = new CTriggerZone(mPosition, mRotation, Qorv::Vector3(width, height, width), kTriggerZoneBox,
                                         kZoneCollisionLayer, kTriggerZoneFixed);
        if (mpTriggerZone)
        {
            // Stays off until _onEnable, so that no entry arrives before the beacon is enabled.
            mpTriggerZone->Disable();
            Qorv::RegisterForEvent(mpTriggerZone->GetEnterEventID(), EnterZoneCallback, this);
            Qorv::RegisterForEvent(mpTriggerZone->GetLeaveEventID(), LeaveZoneCallback, this);
        }
    }
    else if (!mpTriggerZone)
        Qorv::Log::Warning("CMPBeacon", "\"%s\": its trigger zone is %g x %g; nobody can capture it", GetName(),
                           static_cast<double>(width), static_cast<double>(height));

    // -1 stands for nobody, both as owner and as an empty queue slot; muPlayersInside has one bit
    // per player.
    miOwner = -1;
    miShownOwner = -1;
    muPlayersInside = 0;
    maiEntryQueue[0] = maiEntryQueue[1] = -1;
    // Adding a listed beacon again could close the list into a loop, hence the flag. New beacons
    // go in front, so GetFirst gives the latest one.
    if (!mbListed)
    {
        mpNextBeacon = smpMasterBeaconList;
        smpMasterBeaconList = this;
        mbListed = true;
    }
    return 0;
}

void CMPBeacon::_hideVisuals()
{
    CVisual::SetEnabled(mpNeutralVisual, false);
    for (CVisual* visual : mapOwnedVisual)
        CVisual::SetEnabled(visual, false);
}

// Shows the visual for miShownOwner, which survives a disable, so a captured beacon returns in its
// owner's look. The zone is switched on even after a capture that cannot be stolen;
// _acceptsEntries then turns the entries away.
void CMPBeacon::_onEnable()
{
    CPlacedLocatable::_onEnable();
    _hideVisuals();
    CVisual::SetEnabled(GetVisual(miShownOwner), true);
    if (mpTriggerZone)
        mpTriggerZone->Enable();
}

void CMPBeacon::_onDisable()
{
    CPlacedLocatable::_onDisable();
    _hideVisuals();
    if (mpTriggerZone)
        mpTriggerZone->Disable();
}

// ---- Entries ----

int CMPBeacon::_playerOf(CRigidBodyOwner* body) const
{
    // A null body, or one that is not an on-foot alien, ends as -1, which the callers ignore.
    auto* zeth = body ? static_cast<CGameOidZeth*>(body->GetAs(&CGameOidZeth::s_ClassInfo)) : nullptr;
    const int player = zeth ? zeth->GetPlayerId() : -1;
    // An alien that no player controls (or a player beyond the two) has no slot.
    return player >= 0 && player < kMaxPlayers ? player : -1;
}

// Asked for leaving as well as entering. A beacon that is not stealable accepts both only while
// nobody owns it; a stealable one accepts them as long as it is enabled.
bool CMPBeacon::_acceptsEntries() const
{
    if (!IsEnabled() || !mpArchetype)
        return false;
    return mpArchetype->mbStealable || miOwner < 0;
}

// Closes the gap and keeps the order of those left, then fills the rest with -1: removing player 0
// from {0, 1} leaves {1, -1}.
void CMPBeacon::_removeFromQueue(int player)
{
    int kept = 0;
    for (int i = 0; i < kMaxPlayers; ++i)
        if (maiEntryQueue[i] != player)
            maiEntryQueue[kept++] = maiEntryQueue[i];
    for (; kept < kMaxPlayers; ++kept)
        maiEntryQueue[kept] = -1;
}

void CMPBeacon::BodyEnter(CRigidBodyOwner* body)
{
    const int player = _playerOf(body);
    if (player < 0 || !_acceptsEntries())
        return;
    // Removing first keeps a player from standing in the queue twice and frees a slot, as there
    // are as many slots as players. The newcomer goes to the back: with player 0 inside, player 1
    // makes it {0, 1} and player 0 stays owner.
    _removeFromQueue(player);
    for (int& slot : maiEntryQueue)
        if (slot < 0)
        {
            slot = player;
            break;
        }
    // Player 0 sets the value 1, player 1 the value 2; both inside make 3.
    muPlayersInside |= 1u << player;
    _updateOwnedState();
}

void CMPBeacon::BodyLeave(CRigidBodyOwner* body)
{
    const int player = _playerOf(body);
    if (player < 0 || !_acceptsEntries())
        return;
    // If the head leaves, the other player moves up and takes over in the update below: {0, 1}
    // becomes {1, -1} and the owner changes from 0 to 1.
    _removeFromQueue(player);
    muPlayersInside &= ~(1u << player);
    _updateOwnedState();
}

void CMPBeacon::EnterZoneCallback(Qorv::Event& event, void* beacon)
{
    // The pointer is the beacon that _onInit registered. The cast to CTriggerEvent rests on this
    // callback being registered for nothing but the zone's own events.
    static_cast<CMPBeacon*>(beacon)->BodyEnter(static_cast<CTriggerEvent&>(event).mpBodyOwner);
}

void CMPBeacon::LeaveZoneCallback(Qorv::Event& event, void* beacon)
{
    static_cast<CMPBeacon*>(beacon)->BodyLeave(static_cast<CTriggerEvent&>(event).mpBodyOwner);
}

// ---- Ownership ----

void CMPBeacon::_updateOwnedState()
{
    // The head is the player who has been inside longest, so a second arrival does not take the
    // beacon while the first stays.
    const int first = maiEntryQueue[0];
    if (first < 0)
        return; // everybody left: the owner keeps it
    const int oldOwner = miOwner;
    // Set before the announcement, so that the referee and the script find the new owner already
    // in place.
    miOwner = miShownOwner = first;
    _hideVisuals();
    CVisual::SetEnabled(GetVisual(miShownOwner), true);
    // Entries and exits that leave the head unchanged only refresh the visual; without this test
    // each would be reported and played as a capture.
    if (oldOwner != miOwner)
        _announceOwnerChange(oldOwner, miOwner);
}

// Tells everyone of a change. newOwner comes from the head of the queue, so it is 0 or 1 and can
// index the owned arrays directly; oldOwner may be -1 and is only reported.
void CMPBeacon::_announceOwnerChange(int oldOwner, int newOwner)
{
    Qorv::Log::Debug("CMPBeacon", "\"%s\": owner %d -> %d", GetName(), oldOwner, newOwner);
    MPReferee::ReportMPBeaconChangedOwnership(this, oldOwner, newOwner);
    // An empty name means that the archetype wants no script call. On a first capture by player 0
    // the script gets the beacon's name, -1 and 1.
    if (mpArchetype->macOwnerChangeCallback[0])
    {
        // Player numbers count from 1; -1 for nobody.
        const CScriptCallSeam::SArg args[] = {
            CScriptCallSeam::SArg::String(GetName()),
            CScriptCallSeam::SArg::Number(oldOwner >= 0 ? static_cast<float>(oldOwner + 1) : -1.0f),
            CScriptCallSeam::SArg::Number(static_cast<float>(newOwner + 1)),
        };
        CScriptCallSeam::Call(mpArchetype->macOwnerChangeCallback, args, 3);
    }
    if (CVisualArchetype* effectArchetype = mpArchetype->mapOwnedEffect[newOwner])
        if (CVisual* effect = effectArchetype->MakeVisual())
        {
            effect->SetControlPosRot(mPosition, mRotation);
            effect->Enable();
            // No pointer to the effect is kept, so it must end by itself; a CEffect has its own
            // switch for that, other visuals use the general call.
            if (auto* made = static_cast<CEffect*>(effect->GetAs(&CEffect::s_ClassInfo)))
                made->SetFireAndForget(true);
            else
                effect->DoFireAndForget();
        }
    if (CSoundArchetype* sound = mpArchetype->mapOwnedSound[newOwner])
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    // Both controllers vibrate, whoever made the capture.
    if (const CVibration* vibration = mpArchetype->mpOwnerChangeVibration)
        for (int controller = 0; controller < kMaxPlayers; ++controller)
            ProtoControls::PlayVibration(controller, *vibration);
    // The first capture of such a beacon is final until it is initialised again, so its zone has
    // no more work to do.
    if (!mpArchetype->mbStealable && mpTriggerZone)
        mpTriggerZone->Disable();
}
