#pragma once
// The tags every hit carries: what delivered it, how, and which player (if any)
// caused it. The type names are part of the script interface.
#include <cstdint>

enum EDamageType : int32_t
{
    kDamageStandard = 0,
    kDamageZapper = 1,
    kDamageDisintegrator = 2,
    kDamageMindBullets = 3,
    kDamageBodySnatchExit = 4,
    kDamageProbe = 5,
    kDamageMelee = 6,
    kDamageThrownObject = 7,
    kDamageSmallArms = 8,
    kDamageSmallArmsEnergy = 9,
    kDamageHeavyWeapons = 10,
    kDamageZombieExplosion = 11,
    kDamageShrinkRay = 12,
    kDamageZombieGun = 13,
    kDamageZombieMelee = 14,
    kDamageHealthDecrease = 15,
    kDamageIonDet = 16,
    kDamageBallLightning = 17,
    kDamageBallLightningZap = 18,
    kDamagePKSlam = 19,
    kDamageGorboBelch = 20,
    kDamageGorboBigButt = 21,
    kDamageGorboClub = 22,
    kDamageGorboClubbed = 23,
    kDamageGorboEat = 24,
    kDamageGorboHeatBeamEyes = 25,
    kDamageGorboHop = 26,
    kDamageGorboThrow = 27,
    kDamageGorboWindbreaker = 28,
    kDamageUfoAbductionDrain = 29,
    kDamageUfoAbductionBashing = 30,
    kDamageUfoBeam = 31,
    kDamageUfoElectroCone = 32,
    kDamageUfoPhaseSplitter = 33,
    kDamageUfoSonicBoom = 34,
    kDamageTriggerZone = 35,
    kDamageWater = 36,
    kDamageTypeCount = 37,
};

// How a hit was delivered; senders may pass values beyond those named here.
enum EDamageAction : int32_t
{
    kDamageActionPlain = 0,
    kDamageActionZap = 1,
    kDamageActionBeam = 2,
    kDamageActionTransmogrify = 3, // goes to a prop's transmogrify health
    kDamageActionMelee = 5,
    kDamageActionCollision = 6,
    kDamageActionShrink = 11,
    kDamageActionZombieMelee = 13,
};

// The id of the player who caused a hit (0 first, 1 second); any negative value is nobody.
enum EInflictorType : int32_t
{
    kInflictorNone = -1,
    kInflictorPlayer1 = 0,
    kInflictorPlayer2 = 1,
};

inline bool IsPlayerInflictor(EInflictorType inflictor)
{
    return static_cast<int32_t>(inflictor) >= 0;
}

extern const char* const aszDeathTypeStr[kDamageTypeCount];

// The script name of a damage type (static text). A value outside the table
// answers "STANDARD": a name scripts know rather than a read past the table.
const char* GetDamageTypeString(EDamageType type);
