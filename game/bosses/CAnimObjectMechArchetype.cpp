/*
 * Carries the mech's own animations from its property record to the names they are played by. The
 * property rows write into the static spMechAnims, the constructor empties that table beforehand,
 * and the post step registers each filled slot with the name and kind from kMechAnimTable. The
 * slot number ties the tables together, so a new animation needs an entry in both constant tables
 * and a higher kMechAnimSlots. Since the table is shared, one archetype must get through its post
 * step before the next is constructed.
 */
#include "game/bosses/CAnimObjectMechArchetype.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CAnimObjectMechArchetype, CAnimObjectAIArchetype)
QORV_REGISTER_PROPERTY_LIST(CAnimObjectMechArchetype)

Qorv::Animation* CAnimObjectMechArchetype::spMechAnims[CAnimObjectMechArchetype::kMechAnimSlots] = {};

namespace {

// Neither kind may be 0, because GetMechSlotKind returns 0 for a slot out of range.
constexpr int kMechStateAnim = -1;
constexpr int kMechOverlayAnim = 1;

struct SMechAnimSlot
{
    // The property name that the record's row is matched by, so it has to agree with the data and
    // be unique in the list.
    const char* mpLabel;
    // The name the post step registers the animation under; it is independent of the label.
    const char* mpRefName;
    int miKind;
};

// By slot: registration follows slot order.
const SMechAnimSlot kMechAnimTable[CAnimObjectMechArchetype::kMechAnimSlots] = {
    {"Stomp Anim", "stomp", kMechStateAnim},
    {"Pre-Stomp Anim", "prestomp", kMechStateAnim},
    {"Stomp Loop Anim", "stomploop", kMechStateAnim},
    {"Kick Anim", "kick", kMechStateAnim},
    {"Ram Charge Anim", "ramcharge", kMechStateAnim},
    {"Ram Anim", "ram", kMechStateAnim},
    {"Ram Stop Anim", "ramstop", kMechStateAnim},
    {"Ram Smash Anim", "ramsmash", kMechStateAnim},
    {"KnockDown- Front", "knockdown_front", kMechStateAnim},
    {"KnockDown- Front Loop", "knockdown_front_loop", kMechStateAnim},
    {"KnockDown- Front Getup", "knockdown_front_getup", kMechStateAnim},
    {"KnockDown- Rear", "knockdown_rear", kMechStateAnim},
    {"KnockDown- Rear Loop", "knockdown_rear_loop", kMechStateAnim},
    {"KnockDown- Rear Getup", "knockdown_rear_getup", kMechStateAnim},
    {"EMP Slam- Charge", "emp_slam_charge", kMechStateAnim},
    {"EMP Slam- Loop", "emp_slam_loop", kMechStateAnim},
    {"EMP Slam- Slam", "emp_slam", kMechStateAnim},
    {"Rock Throw- Dig", "rock_dig", kMechStateAnim},
    {"Rock Throw- Hold", "rock_hold", kMechOverlayAnim},
    {"Rock Throw- Throw", "rock_throw", kMechStateAnim},
    {"Rock Summoning- Stomp", "rock_summon_stomp", kMechStateAnim},
    {"Rock Healing- Sucking HP", "rock_healing_suck", kMechStateAnim},
    {"Jump Begin", "jump_begin", kMechStateAnim},
    {"Jump Idle", "jump_idle", kMechStateAnim},
    {"Jump End", "jump_end", kMechStateAnim},
    {"Landing Pad Stomp", "landingpad_stomp", kMechStateAnim},
    {"Taunt Idle", "taunt_idle", kMechStateAnim},
    {"Taunt 3", "taunt3", kMechStateAnim},
    {"Eye Beam EnterTurret Anim", "eyebeam_enter_turret", kMechStateAnim},
    {"Eye Beam Turret Anim", "eyebeam_turret", kMechStateAnim},
    {"Eye Beam Shoot Anim", "eyebeam_fire", kMechOverlayAnim},
    {"Sprint Anim", "sprint", kMechStateAnim},
};

// The stream's row order, by slot.
const unsigned int kMechAnimRowOrder[CAnimObjectMechArchetype::kMechAnimSlots] = {
    31, 1,  2,  0,  3,  4,  5,  6,  7,  28, 29, 30, 26, 27, 8,  9,
    10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
};

} // namespace

void CAnimObjectMechArchetype::InitPropertyList()
{
    // Rows are added in stream order, not slot order: the first is slot 31, "Sprint Anim", the
    // second slot 1, "Pre-Stomp Anim", and slot 0, "Stomp Anim", comes fourth. The order table
    // must name each slot exactly once; a repeat would add one label twice and leave another slot
    // without a row. The address given is that of a static cell, so every archetype's record
    // writes to the same place.
    for (unsigned int slot : kMechAnimRowOrder)
        sPropertyList.AddNewAssetPropertyAt(kMechAnimTable[slot].mpLabel, &spMechAnims[slot], "ANIM");
    // Only a warning: the rows that were added stay in use.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CAnimObjectMechArchetype", "a property type is not registered or a name repeats; not "
                                                       "all properties are read");
}

// Made right before its record is read: what the table holds at the post step
// is this archetype's own, never an earlier one's (whose level may be gone).
CAnimObjectMechArchetype::CAnimObjectMechArchetype() : CAnimObjectAIArchetype(kMechAnimSlots)
{
    ClearSharedAnims();
}

CAnimObjectMechArchetype::~CAnimObjectMechArchetype() = default;

void CAnimObjectMechArchetype::ClearSharedAnims()
{
    // The loop variable is a reference to the pointer, so the table itself is changed. The
    // animations are not deleted, only forgotten.
    for (Qorv::Animation*& anim : spMechAnims)
        anim = nullptr;
}

const char* CAnimObjectMechArchetype::GetMechSlotLabel(unsigned int slot)
{
    // The slot is unsigned, so this one comparison also turns away a negative number converted by
    // the caller.
    return slot < kMechAnimSlots ? kMechAnimTable[slot].mpLabel : nullptr;
}

const char* CAnimObjectMechArchetype::GetMechSlotRefName(unsigned int slot)
{
    return slot < kMechAnimSlots ? kMechAnimTable[slot].mpRefName : nullptr;
}

int CAnimObjectMechArchetype::GetMechSlotKind(unsigned int slot)
{
    return slot < kMechAnimSlots ? kMechAnimTable[slot].miKind : 0;
}

uint32_t CAnimObjectMechArchetype::_onPostStuff()
{
    // The base runs first, and if it fails none of the mech's animations are registered.
    const uint32_t result = CAnimObjectAIArchetype::_onPostStuff();
    if (result != 0)
        return result;
    for (unsigned int slot = 0; slot < kMechAnimSlots; ++slot)
    {
        // A slot its record left empty is skipped, so no null animation is registered under its
        // name. Slots are walked from 0 upwards, which puts "stomp" before "prestomp" whatever the
        // row order was.
        if (spMechAnims[slot])
            AddReferenceAnim(kMechAnimTable[slot].mpRefName, spMechAnims[slot], kMechAnimTable[slot].miKind);
    }
    return 0;
}
