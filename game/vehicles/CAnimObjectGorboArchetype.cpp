/*
 * Turns the animations that level data assigns to the mech into named reference animations. One
 * role table drives both halves: InitPropertyList exposes a slot per role under its editor label,
 * and once the properties are loaded _onPostStuff registers the filled slots under their reference
 * names. Adding or moving a role therefore means changing the table, with its slot kept below
 * kAnimCount.
 */
#include "game/vehicles/CAnimObjectGorboArchetype.h"

#include <cstddef>
#include <cstring>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CAnimObjectGorboArchetype, CAnimObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CAnimObjectGorboArchetype)

namespace {

constexpr int kGorboArchState = -1;
// The upper-body overlays: blended over whatever the legs play.
constexpr int kGorboArchPartial = 1;

// One role: its editor label, its slot and the name the mech's code asks for.
struct SGorboArchRole
{
    // The label is the key under which level data finds the property, so changing its text
    // disconnects existing data.
    const char* mpLabel;
    unsigned int muSlot;
    const char* mpRefName;
};

// In list order, which is slot order; slot 9 has no role.
const SGorboArchRole kGorboArchRoles[] = {
    {"Initial Idle Anim", 0, "initial_idle"},
    {"Idle Anim", 1, "idle"},
    {"Deactivated Idle Anim", 2, "deactivated_idle"},
    {"Ambient Idle 1 Anim", 3, "idleambient1"},
    {"Ambient Idle 2 Anim", 4, "idleambient2"},
    {"Run Anim", 5, "run"},
    {"Walk Anim", 6, "walk"},
    {"Jump Anim", 7, "jump"},
    {"Death Anim", 8, "death"},
    {"Spew Anim", 10, "belch"},
    {"Upgraded Spew Anim", 11, "belch_upgraded"},
    {"Windbreaker Anim", 12, "windbreaker"},
    {"Head Butt Ready Anim", 13, "headbuttready"},
    {"Head Butt Charge Anim", 14, "headbuttcharge"},
    {"Head Butt Knockback Anim", 15, "headbuttknockback"},
    {"Head Butt Success Anim", 16, "headbuttsuccess"},
    {"Heat Beam Pose Loop", 17, "heatbeamposeloop"},
    {"Grab Partial Anim", 18, "grab_partial"},
    {"Missed Grab Partial Anim", 19, "missedgrab_partial"},
    {"Carry Partial Anim", 20, "carryloop_partial"},
    {"Throw Partial Anim", 21, "grabthrow_partial"},
    {"Club Partial Anim", 22, "grabclub_partial"},
    {"Eat Partial Anim", 23, "eat_partial"},
    {"Hit Reaction Partial Anim", 24, "hitreaction_partial"},
    {"Hit Reaction w Carry Partial Anim", 25, "hitreactioncarry_partial"},
    {"Extend Hatch Partial Anim", 26, "extendhatch_partial"},
    {"Retract Hatch Partial Anim", 27, "retracthatch_partial"},
    {"Summoned- Falling", 28, "summon_falling"},
    {"Summoned- Land", 29, "summon_land"},
    {"EMP Hit Reaction", 30, "emp_hit_reaction"},
    {"KnockDown- Front", 31, "knockdown_front"},
    {"KnockDown- Front Loop", 32, "knockdown_front_loop"},
    {"KnockDown- Front Getup", 33, "knockdown_front_getup"},
    {"KnockDown- Rear", 34, "knockdown_rear"},
    {"KnockDown- Rear Loop", 35, "knockdown_rear_loop"},
    {"KnockDown- Rear Getup", 36, "knockdown_rear_getup"},
};

} // namespace

// The base is given the slot count, 37, which is one more than the number of roles because slot 9
// is unused.
CAnimObjectGorboArchetype::CAnimObjectGorboArchetype() : CAnimObjectArchetype(kAnimCount)
{}

CAnimObjectGorboArchetype::~CAnimObjectGorboArchetype() = default;

void CAnimObjectGorboArchetype::InitPropertyList()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // This is an offset within the object, not an address, so each archetype loads into its own
    // array. The class is not standard layout, which is why the compiler warning is silenced
    // around this line.
    const size_t anims = offsetof(CAnimObjectGorboArchetype, mapAnims);
#pragma GCC diagnostic pop
    // Slot 10 lands ten pointers past the start of the array, whatever its position in the table;
    // the gap at slot 9 shifts nothing.
    for (const SGorboArchRole& role : kGorboArchRoles)
        sPropertyList.AddNewAssetProperty(
            role.mpLabel, static_cast<unsigned int>(anims + role.muSlot * sizeof(Qorv::Animation*)), "ANIM");
    // A failed registration is only logged, and the properties that were added remain usable.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CAnimObjectGorboArchetype", "a property type is not registered or a name repeats; not "
                                                        "all properties are read");
}

uint32_t CAnimObjectGorboArchetype::_onPostStuff()
{
    // The base goes first, and its non-zero result is passed on before any animation is
    // registered.
    const uint32_t result = CAnimObjectArchetype::_onPostStuff();
    if (result != 0)
        return result;
    // The reference name itself picks the layer: "carryloop_partial" contains "_partial" and gets
    // 1, while "run" gets -1. Renaming a role can thus change how it blends. Empty slots are
    // skipped, so their names are never registered.
    for (const SGorboArchRole& role : kGorboArchRoles)
        if (mapAnims[role.muSlot])
            AddReferenceAnim(role.mpRefName, mapAnims[role.muSlot],
                             std::strstr(role.mpRefName, "_partial") ? kGorboArchPartial : kGorboArchState);
    return 0;
}
