/*
 * Exposes the class's tuning values to level data as named float properties. InitPropertyList adds
 * two single values by hand, then walks a label table and an offset table together to add five
 * values for each level. The column index is the one link between a label and its array, so both
 * tables have to list the columns in the same order.
 */
#include "game/player/zeth/CWiiBrainBattleParamsPerHud.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CWiiBrainBattleParamsPerHud, CNamedObject)
QORV_SHARED_DEFINITION(CWiiBrainBattleParamsPerHud)
QORV_REGISTER_PROPERTY_LIST(CWiiBrainBattleParamsPerHud)

CWiiBrainBattleParamsPerHud::~CWiiBrainBattleParamsPerHud() = default;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CWiiBrainBattleParamsPerHud::InitPropertyList()
{
    using Self = CWiiBrainBattleParamsPerHud;
    // The labels must outlive the list: it keeps the pointers.
    static const char* const kLabels[kNumLevels][5] = {
        {"Speed Clip Lv0", "Accel Normalizer Lv0", "Velocity Mod Lv0", "Cluster Radius Lv0", "Switch Interval Lv0"},
        {"Speed Clip Lv1", "Accel Normalizer Lv1", "Velocity Mod Lv1", "Cluster Radius Lv1", "Switch Interval Lv1"},
        {"Speed Clip Lv2", "Accel Normalizer Lv2", "Velocity Mod Lv2", "Cluster Radius Lv2", "Switch Interval Lv2"},
    };
    // Ordered like the columns of kLabels, not like the class, which declares mafVelocityMod
    // first. Swapping two entries here would load one setting's numbers into another's array with
    // no warning.
    static constexpr size_t kArrays[5] = {offsetof(Self, mafSpeedClip), offsetof(Self, mafAccelNormalizer),
                                          offsetof(Self, mafVelocityMod), offsetof(Self, mafClusterRadius),
                                          offsetof(Self, mafSwitchInterval)};
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Cam-To-Targ Plane Dist %", offsetof(Self, mfCamToTargPlaneDist));
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Plane Min Dist", offsetof(Self, mfPlaneMinDist));
    // Level 2 of mafClusterRadius lies 8 bytes into its array and pairs with "Cluster Radius Lv2".
    // Raising kNumLevels without a new row in kLabels would pass null labels.
    for (unsigned int level = 0; level < kNumLevels; ++level)
        for (unsigned int field = 0; field < 5; ++field)
            l.AddNewProperty(Qorv::kPropertyTypeFloat, kLabels[level][field],
                             static_cast<unsigned int>(kArrays[field] + sizeof(float) * level));
    if (!l.AllAdded())
        Qorv::Log::Warning("CWiiBrainBattleParamsPerHud", "a property type is not registered or a name repeats; not "
                                                          "all properties are read");
}
#pragma GCC diagnostic pop
