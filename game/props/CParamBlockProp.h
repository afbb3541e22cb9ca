#pragma once
// The tuning record of a kind of prop, placed in level data and named by the
// prop archetypes. Its BOOL properties, the carry level and the brain-battle
// values are read into class-wide scratch values, not into the block: a block
// whose list lacks one takes what the block read before it left there (nine
// of them start out true). Post-processing packs them into three flag words.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "game/props/SPropShieldParams.h"

class CCollisionMaterial;
class CCollisionMaterialParams;
class CParamBlockStunAndDamage;
class CPhysicsParams;

class CParamBlockProp : public CNamedObject
{
public:
    // Flag word A.
    enum : uint32_t
    {
        kTargetableBySaucer = 0x1,
        kPKTargetableByZeth = 0x2,
        kCarryableBySaucer = 0x4,
        kCarryClass1 = 0x8,
        kCarryClass2 = 0x10,
        kCarryClass3 = 0x20,
        kCarryableByBigGorbo = 0x40,
        kPushableByBigGorbo = 0x80,
        kBigGorboClubObject = 0x100,
        kKillObjectOnAbduction = 0x200,
        kAIInvulnerable = 0x400,
        kAIInvulnerableToShrink = 0x800,
        kInvulnerableToShrinkDamage = 0x1000,
        kExplodesOnDeath = 0x2000,
        kFlyUpwardsOnExplode = 0x4000,
        kForceUVAnimNonLooping = 0x8000,
        kDieInWater = 0x10000,
        kDisableDynamics = 0x20000,
        kDisableDynamicsUntilDead = 0x40000,
        kStopAmbientSoundOnMove = 0x80000,
        kNotThrownByExplosion = 0x100000,
        kInvalidZapperInitialTarget = 0x200000,
        kInvalidZapperChainTarget = 0x400000,
        kInvalidElectroConeTarget = 0x800000,
        kInvalidBallLightningTarget = 0x1000000,
        kInvalidTransmogTarget = 0x2000000,
        kCrushableByBigGorbo = 0x4000000,
        kReorientOnSaucerCarry = 0x8000000,
        kCollideWithCamera = 0x10000000,
        kImportantGQCarryTarget = 0x20000000,
        kImportantGQThrowTarget = 0x40000000,
        kDisableUVAnimations = 0x80000000,
        kConstructedFlagsA = 0x20D,
    };
    // Flag byte B.
    enum : uint8_t
    {
        kImmuneToSpew = 0x01,
        kImmuneToNPCDamage = 0x02,
        kWaterPowered = 0x04,
        kInteractable = 0x08,
        kShadowOnForAirborneOnly = 0x10,
        kShadowOffAlways = 0x20,
        kDisableISectSphere = 0x40,
        kStartingOnly = 0x80,
    };
    // Flag byte C.
    enum : uint8_t
    {
        kWarnIfTooHeavy = 0x80,
    };
    // The brain battle fights at most this many of a victim's particles.
    static constexpr int32_t kMaxBrainBattleParticles = 15;

    // The values read into class-wide scratch (one per property, shared by every block).
    struct SScratch
    {
        bool mabBool[38];
        int32_t miCarryLevel;
        int32_t miNumBrainBattleParticles;
        float mafBrainBattleRegenRate[3];
    };

    CParamBlockProp();
    QORV_PLACEABLE_CLASS(CParamBlockProp)
    QORV_CLASS_PROPERTY_LIST(CParamBlockProp)
    ~CParamBlockProp() override;

    void SetDefaults();

    // The scratch values as they are before any block is read (level data and tests start from here).
    static void ResetScratch();
    static SScratch sScratch;

    // The one default stun block of the throws whose own is unset; made on first link.
    static const CParamBlockStunAndDamage* GetDefaultStunAndDamage();

    bool HasFlagA(uint32_t flag) const { return (muFlagsA & flag) != 0; }
    bool HasFlagB(uint8_t flag) const { return (muFlagsB & flag) != 0; }
    bool HasFlagC(uint8_t flag) const { return (muFlagsC & flag) != 0; }
    // 1, 2 or 3; 0 when the prop is not carried by psychokinesis.
    int GetCarryClass() const;

    // Properties, in list order.
    float mfTurnRate = 0.0f;
    float mfGravity = 0.0f;
    float mfTorsoHeight = 0.0f;
    float mfCollideRadius = 0.0f;
    float mfIdleAmbientDelay = 0.0f;
    float mfIdleAmbientVariance = 0.0f;
    float mfIdleAmbientBlendTime = 0.0f;
    float mfMaxHealth = 0.0f;
    float mfHealthRegenRate = 0.0f;
    float mfHealthRegenDelay = 0.0f;
    float mfMaxTransmogrifyHealth = 0.0f;
    int32_t miAmmoEjectionType = 0; // the stream value less one
    void* mpInitSurroundingEffect = nullptr;
    void* mpFinalTransmogExplosion = nullptr;
    void* mapTransmogrifyParams[6] = {};
    void* mpPKCarryEffectArchetype = nullptr;
    Qorv::Vector3 mPKCarryEffectOffset;
    Qorv::Vector3 mPKTargetReticuleOffset;
    float mfPKCarryDamageGiven = 0.0f;
    float mfPKCarryDamageTaken = 0.0f;
    const CParamBlockStunAndDamage* mpPKTossStunAndDamage = nullptr;
    float mfTossDamageGiven = 0.0f;
    float mfTossDamageTaken = 0.0f;
    const CParamBlockStunAndDamage* mpSlamStunAndDamage = nullptr;
    float mfSlamDamageGiven = 0.0f;
    float mfSlamDamageTaken = 0.0f;
    float mfSlamUpwardTime = 0.0f;
    float mfSlamUpwardSpeed = 0.0f;
    float mfSlamDownwardTime = 0.0f;
    Qorv::Vector3 mCarryOffset;
    Qorv::Vector3 mCarryRotation; // degrees in the stream, radians once loaded
    float mfGQThrowDamageGiven = 0.0f;
    float mfGQThrowDamageTaken = 0.0f;
    int32_t miMaximumGQClubUses = 0;
    float mfUFOCarryDamageGiven = 0.0f;
    float mfUFOCarryDamageTaken = 0.0f;
    float mfUFODropDamageGiven = 0.0f;
    float mfUFODropDamageTaken = 0.0f;
    float mfDeathTimeUntilFade = 0.0f;
    float mfDeathFadeDuration = 0.0f;
    float mfExplosionForce = 0.0f;
    void* mpExplosionEffect = nullptr;
    void* mpExplosionSound = nullptr;
    void* mpExplosionDamageZone = nullptr;
    float mfPushDamageGiven = 0.0f;
    float mfPushDamageTaken = 0.0f;
    float mfShadowWidth = 0.0f;  // halved once loaded
    float mfShadowLength = 0.0f; // halved once loaded
    float mfShadowAltitudeVisibleLimit = 0.0f;
    float mfShadowAlphaLimitMax = 0.0f;
    float mfShadowAlphaLimitMin = 0.0f;
    void* mpSplashEffect = nullptr;
    void* mapPKSounds[4] = {}; // toss, slam, toss first hit, toss next hits
    void* mpSplashSound = nullptr;
    void* mpAmbientSoundArchetype = nullptr;
    const CPhysicsParams* mpPhysicsParams = nullptr;
    const CCollisionMaterialParams* mpCollisionMaterialParams = nullptr;
    float mfBuoyancyCenter = 0.0f;
    float mfBuoyancy = 0.0f;
    float mfWaterDrag = 0.0f;
    Qorv::Vector3 mInteractableLocalOffset;
    float mfInteractableLocalYaw = 0.0f; // degrees in the stream, radians in [-pi, pi] once loaded
    int32_t miInteractableType = 0;
    float mfInteractableTime = 0.0f;
    SPropShieldParams mShield; // "Shield Visual", "Shield Visual 2", "Attach Bone Id", "Shield Attach Offset"
    int32_t miPKWeight = 0;

    // Derived once loaded and linked.
    uint32_t muFlagsA = kConstructedFlagsA;
    uint8_t muFlagsB = 0;
    uint8_t muFlagsC = 0;
    Qorv::Vector3 mCollisionExtents; // horizontal radius, half height, horizontal radius
    int32_t miNumBrainBattleParticles = 0;
    float mafBrainBattleRegenRate[3] = {};
    CCollisionMaterial* mpCollisionMaterial = nullptr;

protected:
    uint32_t _onPostStuff() override;
    // Fails (-1) with both dynamics switches set.
    uint32_t _onLink() override;
};
