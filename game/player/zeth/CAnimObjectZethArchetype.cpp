/*
 * Lets level data give the alien its animations by label and then registers them under the names
 * its code asks for. One table drives both steps: InitPropertyList uses each role's label and slot
 * to say where the loaded animation goes in mapAnims, and _onPostStuff later reads the same slots
 * and adds the filled ones as reference animations. Extra roles, whose names come from the data as
 * well, use the slots after the named ones. A role's label, slot and reference name must therefore
 * be changed together with care.
 */
#include "game/player/zeth/CAnimObjectZethArchetype.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CAnimObjectZethArchetype, CAnimObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CAnimObjectZethArchetype)

namespace {

// The two kinds a role can have, passed as the last argument of AddReferenceAnim. In the table
// below, slots 0 to 29 are states and slots 30 to 46 are partials.
constexpr int kZethArchState = -1;
constexpr int kZethArchPartial = 1;

// One named role: its editor label, its slot and how the alien's code asks for it.
struct SZethArchRole
{
    // Must match the label in the level data exactly, blanks and capitals included, and must
    // outlive the property list, as a string literal does.
    const char* mpLabel;
    // Index into mapAnims. Each slot from 0 to 46 appears once in the table; if two roles shared
    // one, both labels would fill the same pointer and it would be registered under both names.
    unsigned int muSlot;
    const char* mpRefName;
    int miKind;
};

// In list order; the slots follow the order the alien's code was written in, not the list.
const SZethArchRole kZethArchRoles[CAnimObjectZethArchetype::kRoleCount] = {
    {"Idle Anim", 0, "idle", kZethArchState},
    {"Idle Ambient 1 Anim", 1, "idle_ambient1", kZethArchState},
    {"Idle Ambient 2 Anim", 2, "idle_ambient2", kZethArchState},
    {"Idle Long Delay Anim", 3, "idle_long_delay", kZethArchState},
    {"Run Anim", 4, "run", kZethArchState},
    {"Run back Anim", 5, "run_back", kZethArchState},
    {"Walk Anim", 6, "walk", kZethArchState},
    {"Walk back Anim", 7, "walk_back", kZethArchState},
    {"Side run Left Partial Anim", 34, "siderun_left_partial", kZethArchPartial},
    {"Side run Right Partial Anim", 35, "siderun_right_partial", kZethArchPartial},
    {"Side walk Left Partial Anim", 36, "sidewalk_left_partial", kZethArchPartial},
    {"Side walk Right Partial Anim", 37, "sidewalk_right_partial", kZethArchPartial},
    {"Run Lean Fwd Partial", 38, "run_lean_fwd_partial", kZethArchPartial},
    {"Run Lean Left Partial", 39, "run_lean_left_partial", kZethArchPartial},
    {"Run Lean Right Partial", 40, "run_lean_right_partial", kZethArchPartial},
    {"Fly Anim", 10, "fly", kZethArchState},
    {"Fly Horizontal Anim", 11, "fly_horizontal", kZethArchState},
    {"Jump Anim", 12, "jump", kZethArchState},
    {"Land Anim", 13, "land", kZethArchState},
    {"Twirl Anim", 14, "twirl", kZethArchState},
    {"GetUp Anim", 8, "getup", kZethArchState},
    {"GetUp Fwd Anim", 9, "getupforward", kZethArchState},
    {"Death Anim ", 15, "death", kZethArchState}, // the label's trailing blank is part of it
    {"Death Fall Start", 16, "death_fall_start", kZethArchState},
    {"Death Fall Cycle", 17, "death_fall_cycle", kZethArchState},
    {"Death Fall Land", 18, "death_fall_land", kZethArchState},
    {"Death Water", 19, "death_water", kZethArchState},
    {"KnockDown Bwd Anim", 20, "knockdown", kZethArchState},
    {"KnockDown Fwd Anim", 21, "knockdownforward", kZethArchState},
    {"Bodysnatch Transition Anim", 23, "bodysnatch_trans", kZethArchState},
    {"PK Target Partial Anim", 30, "pk_target_partial", kZethArchPartial},
    {"PK Carry Partial Anim", 31, "pk_carry_partial", kZethArchPartial},
    {"Fire Weap Partial Anim", 32, "fireweapon_partial", kZethArchPartial},
    {"PK Push Partial Anim", 33, "pk_push_partial", kZethArchPartial},
    {"Fire Weapon", 22, "fireweapon", kZethArchState},
    {"Weapon Up Partial Anim", 41, "weaponup_partial", kZethArchPartial},
    {"Weapon Down Partial Anim", 42, "weapondown_partial", kZethArchPartial},
    {"Aim Up Partial Anim", 43, "aimup_partial", kZethArchPartial},
    {"Aim Down Partial Anim", 44, "aimdown_partial", kZethArchPartial},
    {"Aim Left Partial Anim", 45, "aimleft_partial", kZethArchPartial},
    {"Aim Right Partial Anim", 46, "aimright_partial", kZethArchPartial},
    {"Turn Left Start", 24, "turn_left_start", kZethArchState},
    {"Turn Left Cycle", 25, "turn_left_cycle", kZethArchState},
    {"Turn Left End", 26, "turn_left_end", kZethArchState},
    {"Turn Right Start", 27, "turn_right_start", kZethArchState},
    {"Turn Right Cycle", 28, "turn_right_cycle", kZethArchState},
    {"Turn Right End", 29, "turn_right_end", kZethArchState},
};

// The list keeps label pointers, so the extra roles' labels are spelled out.
const char* const kZethArchAuxLabels[CAnimObjectZethArchetype::kAuxCount][2] = {
    {"Aux Anim Name 0", "Aux Anim 0"},   {"Aux Anim Name 1", "Aux Anim 1"},   {"Aux Anim Name 2", "Aux Anim 2"},
    {"Aux Anim Name 3", "Aux Anim 3"},   {"Aux Anim Name 4", "Aux Anim 4"},   {"Aux Anim Name 5", "Aux Anim 5"},
    {"Aux Anim Name 6", "Aux Anim 6"},   {"Aux Anim Name 7", "Aux Anim 7"},   {"Aux Anim Name 8", "Aux Anim 8"},
    {"Aux Anim Name 9", "Aux Anim 9"},   {"Aux Anim Name 10", "Aux Anim 10"}, {"Aux Anim Name 11", "Aux Anim 11"},
    {"Aux Anim Name 12", "Aux Anim 12"}, {"Aux Anim Name 13", "Aux Anim 13"}, {"Aux Anim Name 14", "Aux Anim 14"},
    {"Aux Anim Name 15", "Aux Anim 15"}, {"Aux Anim Name 16", "Aux Anim 16"}, {"Aux Anim Name 17", "Aux Anim 17"},
    {"Aux Anim Name 18", "Aux Anim 18"}, {"Aux Anim Name 19", "Aux Anim 19"},
};

} // namespace

CAnimObjectZethArchetype::CAnimObjectZethArchetype() : CAnimObjectArchetype(kAnimCount)
{}

CAnimObjectZethArchetype::~CAnimObjectZethArchetype() = default;

void CAnimObjectZethArchetype::InitPropertyList()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Offsets of the two arrays from the start of the object; each property below adds its
    // element's distance to one of them. The silenced warning is there because offsetof on a class
    // that is not standard layout is only conditionally supported.
    const size_t anims = offsetof(CAnimObjectZethArchetype, mapAnims);
    const size_t names = offsetof(CAnimObjectZethArchetype, maszRefNames);
#pragma GCC diagnostic pop
    // The offset follows the slot, not the place in the table. "Side run Left Partial Anim" is the
    // ninth role but has slot 34, so with 8-byte pointers it is written 34 * 8 = 272 bytes into
    // mapAnims.
    for (const SZethArchRole& role : kZethArchRoles)
        sPropertyList.AddNewAssetProperty(
            role.mpLabel, static_cast<unsigned int>(anims + role.muSlot * sizeof(Qorv::Animation*)), "ANIM");
    // Each extra role takes two properties, a name and an animation, joined only by the index n.
    // "Aux Anim 3" fills mapAnims[kRoleCount + 3] and "Aux Anim Name 3" fills row 3 of
    // maszRefNames.
    for (unsigned int n = 0; n < kAuxCount; ++n)
    {
        Qorv::Property* name = sPropertyList.AddNewProperty(Qorv::kPropertyTypeString, kZethArchAuxLabels[n][0],
                                                            static_cast<unsigned int>(names + n * kAuxNameSize));
        // The result can be null when the property was not added. The cast relies on
        // kPropertyTypeString making a StringProperty; the capacity tells it how much room one row
        // has, as the next name follows directly.
        if (name)
            static_cast<Qorv::StringProperty*>(name)->SetCapacity(kAuxNameSize);
        sPropertyList.AddNewAssetProperty(
            kZethArchAuxLabels[n][1], static_cast<unsigned int>(anims + (kRoleCount + n) * sizeof(Qorv::Animation*)),
            "ANIM");
    }
    // A property that could not be added does not stop the others, so the failure is reported once
    // here.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CAnimObjectZethArchetype", "a property type is not registered or a name repeats; not all "
                                                       "properties are read");
}

// Registers the loaded animations. The table is in list order, so it is searched once for each
// slot to get slot order: "getup" in slot 8 is added before "fly" in slot 10, though the table has
// them the other way round. A slot left empty in the data adds no entry.
uint32_t CAnimObjectZethArchetype::_onPostStuff()
{
    const uint32_t result = CAnimObjectArchetype::_onPostStuff();
    // When the base fails, its result is passed on and no animation is registered.
    if (result != 0)
        return result;
    // In slot order, which numbers the entries: slot 0's "idle" is the one an object starts with.
    for (unsigned int slot = 0; slot < kRoleCount; ++slot)
        if (mapAnims[slot])
            for (const SZethArchRole& role : kZethArchRoles)
                if (role.muSlot == slot)
                    AddReferenceAnim(role.mpRefName, mapAnims[slot], role.miKind);
    // The extra roles come after the named ones, so filling one does not change the order of the
    // named entries.
    for (unsigned int n = 0; n < kAuxCount; ++n)
    {
        // Ends the row by force, so that a name filling it completely is still a valid string and
        // reading it stops before the next row.
        maszRefNames[n][kAuxNameSize - 1] = '\0';
        // Both halves are needed: an animation without a name could not be asked for, and a name
        // without an animation has nothing to register. Extra roles are registered as states, so
        // the data cannot add a partial this way.
        if (mapAnims[kRoleCount + n] && maszRefNames[n][0] != '\0')
            AddReferenceAnim(maszRefNames[n], mapAnims[kRoleCount + n], kZethArchState);
    }
    return 0;
}
