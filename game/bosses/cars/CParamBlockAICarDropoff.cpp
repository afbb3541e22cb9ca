/*
 * Puts people out of an AI car at offsets beside it, each seat handled on its own. DropOff takes a
 * car and a player index; the two kinds of block choose which seats are due and pass each to the
 * shared _spawnSeat, which checks cap, room and ground in that order before it spawns. Its result
 * steers the loop: a full cap ends the call with false, while a skipped seat leaves the next one
 * its turn. The immediate kind keeps no progress between calls; the interval kind keeps its timers
 * in the block and reads the remaining counts from the car. _onLink and _onInit prepare the counts
 * and timers that DropOff and the seat queries read.
 */
#include "game/bosses/cars/CParamBlockAICarDropoff.h"

#include <cstddef>

#include "engine/collision/ISect.h"
#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CSpacialManager.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/heat/CSpawner.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CPropArchetype.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAICarDropoff, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAICarDropoff)
QORV_REGISTER_PLACEABLE(CParamBloAICarDropoffImmediate, CParamBlockAICarDropoff)
QORV_REGISTER_PROPERTY_LIST(CParamBloAICarDropoffImmediate)
QORV_REGISTER_PLACEABLE(CParamBloAICarDropoffInterval, CParamBlockAICarDropoff)
QORV_REGISTER_PROPERTY_LIST(CParamBloAICarDropoffInterval)

// Blocks read at once would otherwise dress everyone alike at first.
CParamBlockAICarDropoff::CParamBlockAICarDropoff() : muTextureCursor(static_cast<uint8_t>(Qorv::urand(3)))
{}
CParamBlockAICarDropoff::~CParamBlockAICarDropoff() = default;
CParamBloAICarDropoffImmediate::~CParamBloAICarDropoffImmediate() = default;
CParamBloAICarDropoffInterval::~CParamBloAICarDropoffInterval() = default;

namespace {

constexpr float kSeatProbeUp = 1.0f;
constexpr float kSeatProbeDown = 10.0f;
// The spatial query's room: more found than this counts as crowded all the same.
constexpr int kAreaQueryCapacity = 256;

} // namespace

bool CParamBlockAICarDropoff::DropOff(CGameOidAICar*, int)
{
    return true; // a block of neither kind lets nobody out
}

// Asks the spatial manager for props within the archetype's extents and accepts either an empty
// result or the car alone. The car has to be excused because the seats lie close beside it and its
// own bounds may reach the point.
bool CParamBlockAICarDropoff::_isAreaClearForSpawn(const Qorv::Vector3& point, CBasePropArchetype* archetype,
                                                   const CGameOidAICar* car) const
{
    CSpacialManager* grid = CSpacialManager::Instance();
    // Without a spatial manager there is nothing to test against, so the point counts as clear.
    if (!grid)
        return true;
    // The extents come from the param block of the archetype that GetNextArchetype returns, not
    // from the one passed in. A null archetype, or one without a block, falls back to extents of 1
    // on each axis.
    const CPropArchetype* concrete = archetype ? archetype->GetNextArchetype() : nullptr;
    const Qorv::Vector3 extents = concrete && concrete->mpParamBlock ? concrete->mpParamBlock->mCollisionExtents
                                                                     : Qorv::Vector3(1.0f, 1.0f, 1.0f);
    Qorv::FixedArray<void*, kAreaQueryCapacity> found;
    grid->FindObjects(found, CSpacialManager::kProp, point, extents, nullptr, nullptr);
    if (found.GetCount() == 0)
        return true;
    // The query yields untyped pointers, so the car is cast to its CGameOidProp base before it
    // becomes void*. With several bases that address can differ from the car's own, and the
    // comparison would then miss.
    return found.GetCount() == 1 && found[0] == static_cast<const void*>(static_cast<const CGameOidProp*>(car));
}

// Changes only the point's height, and only on a hit; on a miss the point stays as it was.
bool CParamBlockAICarDropoff::_setGroundHeightAt(Qorv::Vector3& point) const
{
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    // The probe starts kSeatProbeUp above the point, so its length has to include that rise to
    // reach kSeatProbeDown below. For a point at height 5 it starts at 6 and runs 11 down to -5.
    if (!ISect::DoGroundISect(point, hit, normal, nullptr, kSeatProbeUp, kSeatProbeUp + kSeatProbeDown, 0,
                              nullptr))
        return false;
    point.y = hit.y;
    return true;
}

// Tells the callers apart three outcomes: kSeatCapFull makes them stop and answer false,
// kSeatSkipped moves them on to the next seat, and kSeatSpawned lets the interval kind charge the
// seat. The car must not be null; both DropOff overrides check that first.
CParamBlockAICarDropoff::ESeatResult CParamBlockAICarDropoff::_spawnSeat(int seat, CBasePropArchetype* archetype,
                                                                         CGameOidAICar* car, int player)
{
    CHeatManager* heat = CHeatManager::Instance();
    if (!heat || !archetype)
        return kSeatSkipped;
    // The cap is tested before room and ground, so a full cap is reported even for a blocked seat.
    // Tested later, a blocked seat would count as skipped and the immediate kind could call itself
    // finished.
    if (CSpawner::CapFull(CHeatManager::GetHeatTypeFromArchetype(archetype)))
        return kSeatCapFull;
    Qorv::Vector3 offset;
    // Seat offsets are in the car's frame, so they are turned by its yaw before being added to its
    // position; the seats then follow the car as it turns.
    Qorv::VectorRotateY(offset, maSeatOffsets[seat], car->GetYaw());
    Qorv::Vector3 point = car->GetPosition() + offset;
    // Room is tested at the height the offset gives, before the point is moved to the ground.
    if (!_isAreaClearForSpawn(point, archetype, car))
    {
        Qorv::Log::Debug("AICar", "%s: no room for seat %d", car->GetName(), seat);
        return kSeatSkipped;
    }
    if (!_setGroundHeightAt(point))
    {
        Qorv::Log::Debug("AICar", "%s: no ground under seat %d", car->GetName(), seat);
        return kSeatSkipped;
    }
    CGameOidProp* prop = heat->SpawnProp(archetype, point, car->GetYaw(), muTextureCursor, nullptr,
                                         mbNoDespawnUntilDeath, false, false, -1);
    if (!prop)
        return kSeatSkipped;
    // The archetype may spawn a prop that is not a human; GetAs then gives null and the human-only
    // steps are passed over, but the car's event is still sent.
    if (auto* human = static_cast<CGameOidAIHuman*>(prop->GetAs(&CGameOidAIHuman::s_ClassInfo)))
    {
        human->StartDamageImmunity(CGameTimer::GetMilliseconds());
        if (SendsAway())
            human->MoveAwayFrom(car->GetPosition());
        // -1 means no player to turn on, so it must not reach ForceAlertHostile as an index.
        if (player != -1)
            human->ForceAlertHostile(player);
    }
    car->SendDropoffEvent(prop);
    return kSeatSpawned;
}

bool CParamBloAICarDropoffImmediate::DropOff(CGameOidAICar* car, int player)
{
    if (!car)
        return true;
    CBasePropArchetype* archetype = ObjectReferenceAs<CBasePropArchetype>(mpDropoffArchetype);
    for (int seat = 0; seat < miNumberToDropoff && seat < kSeats; ++seat)
    {
        // The first seat is exempt from the draw, so the flag can thin out the passengers but
        // never the driver.
        if (mbChanceToSpawnPassengers && seat > 0 && Qorv::urand(2) == 0)
            continue;
        if (_spawnSeat(seat, archetype, car, player) == kSeatCapFull)
            return false;
    }
    return true;
}

bool CParamBloAICarDropoffInterval::IsSeatWaiting(int seat) const
{
    if (seat < 0 || seat >= kSeats)
        return false;
    // Unsigned subtraction keeps the elapsed time right when the clock wraps past zero. With a
    // start of 10000 and an interval of 5000, the seat waits at 12000 (2000 elapsed) and is free
    // at 15000. An interval of 0 never waits.
    return CGameTimer::GetMilliseconds() - maSeats[seat].muTimerStart < maSeats[seat].muTimerMs;
}

bool CParamBloAICarDropoffInterval::DropOff(CGameOidAICar* car, int player)
{
    if (!car)
        return true;
    for (int seat = 0; seat < kSeats; ++seat)
    {
        CBasePropArchetype* archetype = ObjectReferenceAs<CBasePropArchetype>(maSeats[seat].mpArchetype);
        // The timer belongs to the block and the count to the car, so a seat must pass both: one
        // car's drop-off can make another car of the same block wait.
        if (!archetype || IsSeatWaiting(seat) || car->GetRemainingDropoffs(seat) == 0)
            continue;
        const ESeatResult result = _spawnSeat(seat, archetype, car, player);
        if (result == kSeatCapFull)
            return false;
        // A skipped seat keeps its count and its run-out timer, so the next call tries it again
        // without a delay.
        if (result != kSeatSpawned)
            continue;
        // The count is taken and the timer restarted only after a real spawn.
        car->TakeRemainingDropoff(seat);
        maSeats[seat].muTimerStart = CGameTimer::GetMilliseconds();
    }
    // The car is asked again after the spawns, so the call that lets the last person out already
    // answers true.
    for (int seat = 0; seat < kSeats; ++seat)
        if (car->GetRemainingDropoffs(seat) != 0)
            return false;
    return true;
}

CBasePropArchetype* CParamBloAICarDropoffImmediate::GetSeatArchetype(int seat) const
{
    // Seats are used from 0 upwards: with a number of 2, seats 0 and 1 give the archetype and
    // seats 2 and 3 give null.
    return seat < miNumberToDropoff ? ObjectReferenceAs<CBasePropArchetype>(mpDropoffArchetype) : nullptr;
}

int CParamBloAICarDropoffImmediate::GetCapArchetypes(CBasePropArchetype* (&out)[kSeats]) const
{
    out[0] = ObjectReferenceAs<CBasePropArchetype>(mpDropoffArchetype);
    return out[0] ? 1 : 0;
}

uint32_t CParamBloAICarDropoffImmediate::_onLink()
{
    const uint32_t result = CParamBlockAICarDropoff::_onLink();
    if (result != 0)
        return result;
    if (miNumberToDropoff > kSeats)
        miNumberToDropoff = kSeats;
    // The number is cleared when the reference gives no archetype, so GetSeatArchetype and the
    // DropOff loop see no seats in use. An entered 6 becomes 4, and -1 becomes 0.
    if (miNumberToDropoff < 0 || !ObjectReferenceAs<CBasePropArchetype>(mpDropoffArchetype))
        miNumberToDropoff = 0;
    return 0;
}

CBasePropArchetype* CParamBloAICarDropoffInterval::GetSeatArchetype(int seat) const
{
    // _onLink marks an unusable seat by a count of 0, so the count is checked here as well as the
    // reference.
    if (seat < 0 || seat >= kSeats || maSeats[seat].miCount <= 0)
        return nullptr;
    return ObjectReferenceAs<CBasePropArchetype>(maSeats[seat].mpArchetype);
}

int CParamBloAICarDropoffInterval::GetCapArchetypes(CBasePropArchetype* (&out)[kSeats]) const
{
    int count = 0;
    // Results are packed to the front: archetypes on seats 0 and 2 land in out[0] and out[1] and
    // give 2. Entries past the count are not written, and an archetype named by two seats appears
    // twice.
    for (const SSeat& seat : maSeats)
        if (CBasePropArchetype* archetype = ObjectReferenceAs<CBasePropArchetype>(seat.mpArchetype))
            out[count++] = archetype;
    return count;
}

uint32_t CParamBloAICarDropoffInterval::_onLink()
{
    const uint32_t result = CParamBlockAICarDropoff::_onLink();
    if (result != 0)
        return result;
    // With an interval of 0 a seat never waits, so a count of 3 would come out on successive calls
    // with no spacing; such a seat is switched off. A count of 1 needs no spacing and stays.
    for (SSeat& seat : maSeats)
        if (!ObjectReferenceAs<CBasePropArchetype>(seat.mpArchetype) || (seat.miCount > 1 && seat.mfInterval == 0.0f))
            seat.miCount = 0;
    return 0;
}

uint32_t CParamBloAICarDropoffInterval::_onInit()
{
    const uint32_t result = CParamBlockAICarDropoff::_onInit();
    if (result != 0)
        return result;
    // Run out from the start: the first car lets its first person out at once.
    const uint32_t runOut = CGameTimer::GetMilliseconds() + 0x80000000u;
    for (SSeat& seat : maSeats)
    {
        // Seconds become whole milliseconds, 2.5 giving 2500. The test for a positive interval
        // keeps a negative float out of the unsigned conversion, which C++ leaves undefined.
        seat.muTimerMs = seat.mfInterval > 0.0f ? static_cast<uint32_t>(seat.mfInterval * 1000.0f) : 0;
        // A start half the 32-bit range away makes the elapsed time 0x80000000 ms at first, about
        // 24.8 days, which exceeds any shorter interval. A start of 0 would instead hold seats
        // back while the clock itself is still below the interval.
        seat.muTimerStart = runOut;
    }
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAICarDropoff::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockAICarDropoff;
    // Each seat offset is bound by its array index, so this order must match the seat numbers used
    // elsewhere: 0 is the driver, 1 to 3 the passengers.
    const Field fields[] = {
        {Qorv::kPropertyTypeBool, "No Despawn Until Death", offsetof(P, mbNoDespawnUntilDeath)},
        {Qorv::kPropertyTypeVector, "Driver Offset", offsetof(P, maSeatOffsets[0])},
        {Qorv::kPropertyTypeVector, "Passenger 1", offsetof(P, maSeatOffsets[1])},
        {Qorv::kPropertyTypeVector, "Passenger 2", offsetof(P, maSeatOffsets[2])},
        {Qorv::kPropertyTypeVector, "Passenger 3", offsetof(P, maSeatOffsets[3])},
    };
    sPropertyList.AddNewProperties(fields);
}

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
    // The names in this table repeat the property names above and have to be changed together with
    // them.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBloAICarDropoffImmediate", takes);
}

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
