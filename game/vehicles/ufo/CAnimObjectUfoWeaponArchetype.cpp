/*
 * Reads three animation assets from a record into consecutive slots of one array, then registers
 * the filled slots under fixed state names. The property labels, the state names and the array
 * share the index order of EWeaponAnim, so a change to one must be made to all three.
 */
#include "game/vehicles/ufo/CAnimObjectUfoWeaponArchetype.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CAnimObjectUfoWeaponArchetype, CAnimObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CAnimObjectUfoWeaponArchetype)

namespace {

constexpr int kUfoWeaponStateAnim = -1;

const char* const kUfoWeaponAnimLabels[CAnimObjectUfoWeaponArchetype::kAnimCount] = {
    "Weapon In Anim", "Weapon Out Anim", "Weapon Idle Anim"};
const char* const kWeaponArchetypeAnimNames[CAnimObjectUfoWeaponArchetype::kAnimCount] = {"ufo_weap_in", "ufo_weap_out",
                                                                                    "ufo_weap_idle"};

} // namespace

CAnimObjectUfoWeaponArchetype::~CAnimObjectUfoWeaponArchetype() = default;

void CAnimObjectUfoWeaponArchetype::InitPropertyList()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The class has virtual functions, so it is not standard layout and GCC would warn about this
    // offsetof. Slot i lies i pointer sizes further on: with 8-byte pointers the idle slot is 16
    // bytes in.
    const size_t anims = offsetof(CAnimObjectUfoWeaponArchetype, mapWeaponAnims);
#pragma GCC diagnostic pop
    for (unsigned int i = 0; i < kAnimCount; ++i)
        sPropertyList.AddNewAssetProperty(kUfoWeaponAnimLabels[i],
                                          static_cast<unsigned int>(anims + i * sizeof(Qorv::Animation*)), "ANIM");
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CAnimObjectUfoWeaponArchetype", "a property type is not registered or a name repeats; "
                                                            "not all properties are read");
}

uint32_t CAnimObjectUfoWeaponArchetype::_onPostStuff()
{
    CAnimObjectArchetype::_onPostStuff();
    // A null slot is skipped, so at most kAnimCount animations are added, the count the
    // constructor hands to the base class.
    for (unsigned int i = 0; i < kAnimCount; ++i)
        if (mapWeaponAnims[i])
            AddReferenceAnim(kWeaponArchetypeAnimNames[i], mapWeaponAnims[i], kUfoWeaponStateAnim);
    return 0;
}
