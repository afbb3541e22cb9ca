/*
 * Supplies the default values of a drone tuning block and the table of named properties through
 * which its fields can be set from data. The constructor runs SetDefaults, so a new block holds
 * usable numbers before any property is written into it. InitPropertyList fills the class's shared
 * property list, tying each name to a value type and to a member's byte offset. A field therefore
 * has to agree in three places: its declaration, its default and its table entry.
 */
#include "game/world/CParamBlockAirDrone.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAirDrone, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockAirDrone)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAirDrone)

void CParamBlockAirDrone::SetDefaults()
{
    // The members have no initializers in the class, so this method must assign every one; a field
    // added without a line here would start with an indeterminate value.
    miInitialFlags = 0;
    mfCollideRadius = 1.0f;
    mfRespawnDelay = 5.0f;
    mfDyingTime = 2.0f;
    mfHeightOffset = 4.0f;
    mfLagDistance = 2.0f;
    mfHeightSway = 0.7f;
    mfHeightSwayTime = 4.0f;
    mfRollSway = 0.26f;
    mfRollSwayTime = 3.0f;
    mfHealthRegenDelay = 0.5f;
    mfHealthRegenRate = 4.0f;
    mfChooseSwayPointTime = 2.0f;
    mfCatchUpTime = 2.5f;
    mfIdleSwayInterval = 3.0f;
    mfIdleSwayOffset = 3.0f;
    mfIdleSwayRadius = 1.5f;
    mfFollowSwayInterval = 2.0f;
    mfFollowSwayOffset = 1.0f;
    mfSweepRadius = 15.0f;
    mfSweepTargetingDelay = 1.5f;
    mfAbductoBeamDuration = 2.0f;
    mfSweepWaitTime = 2.0f;
    mfTravelSpeed = 15.0f;
    miAbducteeLimit = 1;
    mfGuardRadius = 15.0f;
    mfGuardTargetingDelay = 1.0f;
    mfDestroyDamage = 50.0f;
    mfDeathRayRadius = 5.0f;
    mfDeathRayFireLength = 0.5f;
    mfDeathRayDamage = 100.0f;
    mfDeathRayFireDelay = 10.0f;
    // One terminator makes the array an empty C string; the remaining 31 bytes are not written, so
    // they mean nothing to a reader. A name can have at most 31 characters plus its terminator.
    macEventScriptFunction[0] = '\0';
}

// The base class's result is passed on unchanged, and the debug line is logged only when that
// result is 0.
uint32_t CParamBlockAirDrone::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result == 0)
        Qorv::Log::Debug("Props", "%s linked", GetName());
    return result;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAirDrone::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    // Only an offset reaches this helper, so the compiler cannot check the member's type. Passing
    // an int32_t member would go unnoticed: 1.0f stored in its bytes reads back as 1065353216.
    auto floatAt = [](const char* name, unsigned int offset) {
        sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, name, offset);
    };
    l.AddNewProperty(Qorv::IntProperty::kTypeId, "Initial Flags", offsetof(CParamBlockAirDrone, miInitialFlags));
    floatAt("Collide Radius", offsetof(CParamBlockAirDrone, mfCollideRadius));
    floatAt("Respawn Delay", offsetof(CParamBlockAirDrone, mfRespawnDelay));
    floatAt("Dying Time", offsetof(CParamBlockAirDrone, mfDyingTime));
    floatAt("Height Offset", offsetof(CParamBlockAirDrone, mfHeightOffset));
    floatAt("Lag Distance", offsetof(CParamBlockAirDrone, mfLagDistance));
    floatAt("Height Sway", offsetof(CParamBlockAirDrone, mfHeightSway));
    floatAt("Height Sway Time", offsetof(CParamBlockAirDrone, mfHeightSwayTime));
    floatAt("Roll Sway", offsetof(CParamBlockAirDrone, mfRollSway));
    floatAt("Roll Sway Time", offsetof(CParamBlockAirDrone, mfRollSwayTime));
    floatAt("Health Regen Delay", offsetof(CParamBlockAirDrone, mfHealthRegenDelay));
    floatAt("Health Regen Rate", offsetof(CParamBlockAirDrone, mfHealthRegenRate));
    floatAt("Choose Sway Point Time", offsetof(CParamBlockAirDrone, mfChooseSwayPointTime));
    // The name is spelled with a hyphen, unlike the member; names are plain strings that nothing
    // here checks against the members.
    floatAt("Catch-up Time", offsetof(CParamBlockAirDrone, mfCatchUpTime));
    floatAt("Idle Sway Interval", offsetof(CParamBlockAirDrone, mfIdleSwayInterval));
    floatAt("Idle Sway Offset", offsetof(CParamBlockAirDrone, mfIdleSwayOffset));
    floatAt("Idle Sway Radius", offsetof(CParamBlockAirDrone, mfIdleSwayRadius));
    floatAt("Follow Sway Interval", offsetof(CParamBlockAirDrone, mfFollowSwayInterval));
    floatAt("Follow Sway Offset", offsetof(CParamBlockAirDrone, mfFollowSwayOffset));
    floatAt("Sweep Radius", offsetof(CParamBlockAirDrone, mfSweepRadius));
    floatAt("Sweep Targeting Delay", offsetof(CParamBlockAirDrone, mfSweepTargetingDelay));
    floatAt("Abducto Beam Duration", offsetof(CParamBlockAirDrone, mfAbductoBeamDuration));
    floatAt("Sweep Wait Time", offsetof(CParamBlockAirDrone, mfSweepWaitTime));
    floatAt("Travel Speed", offsetof(CParamBlockAirDrone, mfTravelSpeed));
    // An integer among floats, so it is added directly with the integer type rather than through
    // floatAt.
    l.AddNewProperty(Qorv::IntProperty::kTypeId, "Abductee Limit", offsetof(CParamBlockAirDrone, miAbducteeLimit));
    floatAt("Guard Radius", offsetof(CParamBlockAirDrone, mfGuardRadius));
    floatAt("Guard Targeting Delay", offsetof(CParamBlockAirDrone, mfGuardTargetingDelay));
    floatAt("Destroy Damage", offsetof(CParamBlockAirDrone, mfDestroyDamage));
    floatAt("Death Ray Radius", offsetof(CParamBlockAirDrone, mfDeathRayRadius));
    floatAt("Death Ray Fire Length", offsetof(CParamBlockAirDrone, mfDeathRayFireLength));
    floatAt("Death Ray Damage", offsetof(CParamBlockAirDrone, mfDeathRayDamage));
    floatAt("Death Ray Fire Delay", offsetof(CParamBlockAirDrone, mfDeathRayFireDelay));
    l.AddNewProperty(Qorv::StringProperty::kTypeId, "Event Script Function",
                     offsetof(CParamBlockAirDrone, macEventScriptFunction));
    // Checked once after the last addition, so one warning covers the whole table without telling
    // which entry failed, and execution carries on.
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockAirDrone", "a property type is not registered or a name repeats; not all "
                                                  "properties are read");
}
#pragma GCC diagnostic pop
