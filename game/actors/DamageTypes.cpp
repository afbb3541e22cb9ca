/*
 * Maps damage types to their script names through a table indexed directly by the enum value,
 * behind a range check.
 */
#include "game/actors/DamageTypes.h"

// Position is the only link to EDamageType: entry 20 is GORBO_BELCH because kDamageGorboBelch is
// 20. Inserting a string anywhere but at its type's value shifts each later name.
const char* const aszDeathTypeStr[kDamageTypeCount] = {
    "STANDARD",
    "ZAPPER",
    "DISINTEGRATOR",
    "MINDBULLETS",
    "BODYSNATCHEXIT",
    "PROBE",
    "MELEE",
    "THROWNOBJECT",
    "SMALLARMS",
    "SMALLARMS_ENERGY",
    "HEAVYWEAPONS",
    "ZOMBIE_EXPLOSION",
    "SHRINK_RAY",
    "ZOMBIE_GUN",
    "ZOMBIE_MELEE",
    "HEALTH_DECREASE",
    "ION_DET",
    "BALL_LIGHTNING",
    "BALL_LIGHTNING_ZAP",
    "PK_SLAM",
    "GORBO_BELCH",
    "GORBO_BIG_BUTT",
    "GORBO_CLUB",
    "GORBO_CLUBBED",
    "GORBO_EAT",
    "GORBO_HEAT_BEAM_EYES",
    "GORBO_HOP",
    "GORBO_THROW",
    "GORBO_WINDBREAKER",
    "UFO_ABDUCTION_DRAIN",
    "UFO_ABDUCTION_BASHING",
    "UFO_BEAM",
    "UFO_ELECTRO_CONE",
    "UFO_PHASE_SPLITTER",
    "UFO_SONIC_BOOM",
    "DAMAGE_TRIGGER_ZONE",
    "WATER",
};

const char* GetDamageTypeString(EDamageType type)
{
    const int32_t index = static_cast<int32_t>(type);
    if (index < 0 || index >= kDamageTypeCount)
        return aszDeathTypeStr[kDamageStandard];
    return aszDeathTypeStr[index];
}
