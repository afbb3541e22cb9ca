/*
 * Lets people out of an AI car by spawning one prop per open seat beside it. DropOff holds the
 * shared sequence and asks two virtual methods for what differs: which archetype a seat has, and
 * whether its people walk away from the car. The derived blocks answer from level data that their
 * _onLink has first put in order, so a seat with unusable data counts as empty when the drop-off
 * runs. The base block has no archetypes and lets nobody out.
 */
#include "game/bosses/CParamBlockAICarDropoff.h"

#include <cstddef>

#include "engine/core/math/VectorMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CPropArchetype.h"
#include "game/bosses/CGameOidAICar.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAICarDropoff, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAICarDropoff)
QORV_REGISTER_PLACEABLE(CParamBloAICarDropoffImmediate, CParamBlockAICarDropoff)
QORV_REGISTER_PROPERTY_LIST(CParamBloAICarDropoffImmediate)
QORV_REGISTER_PLACEABLE(CParamBloAICarDropoffInterval, CParamBlockAICarDropoff)
QORV_REGISTER_PROPERTY_LIST(CParamBloAICarDropoffInterval)

CParamBlockAICarDropoff::~CParamBlockAICarDropoff() = default;
CParamBloAICarDropoffImmediate::~CParamBloAICarDropoffImmediate() = default;
CParamBloAICarDropoffInterval::~CParamBloAICarDropoffInterval() = default;

// Handles all four seats in one call and returns true on every path, so a caller waiting for the
// drop-off to finish is released even when nobody got out.
bool CParamBlockAICarDropoff::DropOff(CGameOidAICar* car, int player)
{
    CHeatManager* heat = CHeatManager::Instance();
    if (!car || !heat)
    {
        Qorv::Log::Debug("AI", "drop-off \"%s\": no car or no heat manager; nobody gets out", GetName());
        return true;
    }
    // Read once, so everyone from this drop-off has damage immunity counted from the same moment.
    const uint32_t now = CGameTimer::GetMilliseconds();
    for (int seat = 0; seat < kSeats; ++seat)
    {
        CBasePropArchetype* archetype = GetSeatArchetype(seat);
        if (!archetype)
            continue;
        Qorv::Vector3 offset;
        // Seat offsets are given relative to the car's heading. Turning them by its yaw keeps each
        // person at the same side of the car whichever way it faces; the spawn then also takes the
        // car's yaw.
        Qorv::VectorRotateY(offset, maSeatOffsets[seat], car->GetYaw());
        CGameOidProp* prop = heat->SpawnProp(archetype, car->GetPosition() + offset, car->GetYaw(), muTextureCursor,
                                             nullptr, mbNoDespawnUntilDeath, false, false, -1);
        // Sent for any prop that was spawned, before the check for a human, so the car also hears
        // of props that are not people.
        if (prop)
            car->SendDropoffEvent(prop);
        // The archetype may make something other than an AI human. Such a prop stays where it was
        // spawned, and the steps below are skipped.
        auto* human = prop ? static_cast<CGameOidAIHuman*>(prop->GetAs(&CGameOidAIHuman::s_ClassInfo)) : nullptr;
        if (!human)
            continue;
        human->StartDamageImmunity(now);
        // A player index of -1 means nobody to turn on, so the people are not forced hostile.
        if (player >= 0)
            human->ForceAlertHostile(player);
        // Away from the car's centre, not from the seat offset. The interval kind asks for this;
        // the immediate kind keeps the base's answer and its people are given no such move.
        if (SendsAway())
            human->MoveAwayFrom(car->GetPosition());
    }
    return true;
}

// Fills seats from the driver up with the same archetype: a number of 2 opens seats 0 and 1, and
// the other two give null.
CBasePropArchetype* CParamBloAICarDropoffImmediate::GetSeatArchetype(int seat) const
{
    return seat < miNumberToDropoff ? ObjectReferenceAs<CBasePropArchetype>(mpDropoffArchetype) : nullptr;
}

// Brings the number into 0..4 once at link time, so GetSeatArchetype needs only one comparison.
// The base's link runs first, and its error stops this one.
uint32_t CParamBloAICarDropoffImmediate::_onLink()
{
    const uint32_t result = CParamBlockAICarDropoff::_onLink();
    if (result != 0)
        return result;
    // A number of 7 becomes 4, one for each seat offset.
    if (miNumberToDropoff > kSeats)
        miNumberToDropoff = kSeats;
    // A negative number or a reference that is no prop archetype closes all seats.
    if (miNumberToDropoff < 0 || !ObjectReferenceAs<CBasePropArchetype>(mpDropoffArchetype))
        miNumberToDropoff = 0;
    return 0;
}

CBasePropArchetype* CParamBloAICarDropoffInterval::GetSeatArchetype(int seat) const
{
    // The range test protects the seat array. A count of 0 closes the seat, and that is also how
    // _onLink marks a seat it has rejected.
    if (seat < 0 || seat >= kSeats || maSeats[seat].miCount <= 0)
        return nullptr;
    return ObjectReferenceAs<CBasePropArchetype>(maSeats[seat].mpArchetype);
}

// Seats are judged one by one, so a bad one does not close the others. A count of 1 may have an
// interval of 0, since there is nobody to wait for; a count of 3 with an interval of 0 is set to
// 0.
uint32_t CParamBloAICarDropoffInterval::_onLink()
{
    const uint32_t result = CParamBlockAICarDropoff::_onLink();
    if (result != 0)
        return result;
    for (SSeat& seat : maSeats)
        if (!ObjectReferenceAs<CBasePropArchetype>(seat.mpArchetype) || (seat.miCount > 1 && seat.mfInterval == 0.0f))
            seat.miCount = 0;
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Seat 0 is the driver and seats 1 to 3 are the passengers. The interval block's seats use the
// same order, so an archetype and its offset meet at one index.
void CParamBlockAICarDropoff::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockAICarDropoff;
    const Field fields[] = {
        {Qorv::kPropertyTypeBool, "No Despawn Until Death", offsetof(P, mbNoDespawnUntilDeath)},
        {Qorv::kPropertyTypeVector, "Driver Offset", offsetof(P, maSeatOffsets[0])},
        {Qorv::kPropertyTypeVector, "Passenger 1", offsetof(P, maSeatOffsets[1])},
        {Qorv::kPropertyTypeVector, "Passenger 2", offsetof(P, maSeatOffsets[2])},
        {Qorv::kPropertyTypeVector, "Passenger 3", offsetof(P, maSeatOffsets[3])},
    };
    sPropertyList.AddNewProperties(fields);
}

// The strings are the names the level data uses, so changing one here cuts the field off from
// existing data.
void CParamBloAICarDropoffImmediate::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBloAICarDropoffImmediate;
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Dropoff Archetype", offsetof(P, mpDropoffArchetype)},
        {Qorv::kPropertyTypeInt, "Number To Dropoff", offsetof(P, miNumberToDropoff)},
        {Qorv::kPropertyTypeBool, "Chance to Spawn Passengers", offsetof(P, mbChanceToSpawnPassengers)},
    };
    sPropertyList.AddNewProperties(fields);
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Dropoff Archetype", "CBasePropArchetype"},
    };
    // Matches by property name: the names in this list must stay equal to those of the instance
    // properties added above.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBloAICarDropoffImmediate", takes);
}

// Each seat has three properties of its own, bound straight into its SSeat entry. A new seat would
// need its rows here, a reference class below and an offset in the base block.
void CParamBloAICarDropoffInterval::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBloAICarDropoffInterval;
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Driver Archetype", offsetof(P, maSeats[0].mpArchetype)},
        {Qorv::kPropertyTypeInt, "Number To Dropoff Driver", offsetof(P, maSeats[0].miCount)},
        {Qorv::kPropertyTypeFloat, "Driver Drop off Interval", offsetof(P, maSeats[0].mfInterval)},
        {Qorv::kPropertyTypeInstance, "Passenger 1 Archetype", offsetof(P, maSeats[1].mpArchetype)},
        {Qorv::kPropertyTypeInt, "Number To Dropoff Pass 1", offsetof(P, maSeats[1].miCount)},
        {Qorv::kPropertyTypeFloat, "Pass 1 Drop off Interval", offsetof(P, maSeats[1].mfInterval)},
        {Qorv::kPropertyTypeInstance, "Passenger 2 Archetype", offsetof(P, maSeats[2].mpArchetype)},
        {Qorv::kPropertyTypeInt, "Number To Dropoff Pass 2", offsetof(P, maSeats[2].miCount)},
        {Qorv::kPropertyTypeFloat, "Pass 2 Drop off Interval", offsetof(P, maSeats[2].mfInterval)},
        {Qorv::kPropertyTypeInstance, "Passenger 3 Archetype", offsetof(P, maSeats[3].mpArchetype)},
        {Qorv::kPropertyTypeInt, "Number To Dropoff Pass 3", offsetof(P, maSeats[3].miCount)},
        {Qorv::kPropertyTypeFloat, "Pass 3 Drop off Interval", offsetof(P, maSeats[3].mfInterval)},
    };
    sPropertyList.AddNewProperties(fields);
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Driver Archetype", "CBasePropArchetype"},
        {"Passenger 1 Archetype", "CBasePropArchetype"},
        {"Passenger 2 Archetype", "CBasePropArchetype"},
        {"Passenger 3 Archetype", "CBasePropArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBloAICarDropoffInterval", takes);
}
#pragma GCC diagnostic pop
