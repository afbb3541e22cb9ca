/*
 * Turns one prop record from level data into values the game can use directly. InitPropertyList
 * binds most labels to fields inside the block, but binds the BOOLs, the carry level and the
 * brain-battle values to sScratch, which all blocks share. _onPostStuff packs that scratch into
 * the block's flag words and converts units in place; _onLink then checks references, fills in
 * unset stun blocks and derives the collision extents and material. The order matters: a block's
 * scratch has to be packed before another block is read over it, and _onLink tests flags that
 * _onPostStuff has set.
 */
#include "game/props/CParamBlockProp.h"

#include <cmath>
#include <cstddef>

#include "engine/collision/CollisionMaterialManager.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/SharedDefinition.h"
#include "framework/physics/CCollisionMaterialParams.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockProp, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockProp)
QORV_REGISTER_PROPERTY_LIST(CParamBlockProp)

namespace {

// Selects the member a BOOL is packed into: kWordA is the 32-bit muFlagsA, while kWordB and kWordC
// are the single bytes muFlagsB and muFlagsC.
enum EWord
{
    kWordA,
    kWordB,
    kWordC,
};

// One row per BOOL property. A row's index is also its index in sScratch.mabBool, so
// InitialScratch, InitPropertyList and _onPostStuff agree only while they all walk the table by
// that same index.
struct SBoolProperty
{
    const char* mpLabel;
    EWord meWord;
    // A mask, not a bit number, and meaningful only together with meWord: 0x80 is
    // kPushableByBigGorbo in word A, kStartingOnly in B and kWarnIfTooHeavy in C.
    uint32_t muBit;
    // What the scratch holds until a block that is read supplies this property.
    bool mbInitial;
};

// The BOOL properties in list order, with the flag each one packs into.
constexpr SBoolProperty kBools[] = {
    {"Collide With Camera", kWordA, CParamBlockProp::kCollideWithCamera, false},
    {"Targetable by Saucer", kWordA, CParamBlockProp::kTargetableBySaucer, true},
    {"PK Targetable by Zeth", kWordA, CParamBlockProp::kPKTargetableByZeth, true},
    {"Carryable by Saucer", kWordA, CParamBlockProp::kCarryableBySaucer, true},
    {"Carryable by BigGorbo", kWordA, CParamBlockProp::kCarryableByBigGorbo, false},
    {"Pushable by BigGorbo", kWordA, CParamBlockProp::kPushableByBigGorbo, true},
    {"Crushable by BigGorbo", kWordA, CParamBlockProp::kCrushableByBigGorbo, true},
    {"BigGorbo Club Object", kWordA, CParamBlockProp::kBigGorboClubObject, false},
    {"Force UV Anim to be Non-Looping", kWordA, CParamBlockProp::kForceUVAnimNonLooping, false},
    {"Stop Ambient Sound on Move", kWordA, CParamBlockProp::kStopAmbientSoundOnMove, true},
    {"Not Thrown by Explosion", kWordA, CParamBlockProp::kNotThrownByExplosion, false},
    {"Reorient on Saucer Carry", kWordA, CParamBlockProp::kReorientOnSaucerCarry, false},
    {"Important GQ Carry Target", kWordA, CParamBlockProp::kImportantGQCarryTarget, false},
    {"Important GQ Throw Target", kWordA, CParamBlockProp::kImportantGQThrowTarget, false},
    {"AI is invulnerable to Shirnk", kWordA, CParamBlockProp::kAIInvulnerableToShrink, false},
    {"invulnerable to Shrink Damage", kWordA, CParamBlockProp::kInvulnerableToShrinkDamage, true},
    {"Invalid Zapper Initial Target", kWordA, CParamBlockProp::kInvalidZapperInitialTarget, false},
    {"Invalid Zapper Chain Target", kWordA, CParamBlockProp::kInvalidZapperChainTarget, false},
    {"Invalid ElectroCone Target", kWordA, CParamBlockProp::kInvalidElectroConeTarget, false},
    {"Invalid Ball Lightning Target", kWordA, CParamBlockProp::kInvalidBallLightningTarget, false},
    {"Invalid Transmog Target", kWordA, CParamBlockProp::kInvalidTransmogTarget, false},
    {"Immune to NPC Damage", kWordB, CParamBlockProp::kImmuneToNPCDamage, false},
    {"Immune to Spew", kWordB, CParamBlockProp::kImmuneToSpew, false},
    {"AI is invulnerable", kWordA, CParamBlockProp::kAIInvulnerable, false},
    {"Kill object on abduction", kWordA, CParamBlockProp::kKillObjectOnAbduction, true},
    {"Die in water", kWordA, CParamBlockProp::kDieInWater, true},
    {"Disable Dynamics", kWordA, CParamBlockProp::kDisableDynamics, false},
    {"Disable Dynamics Until Dead", kWordA, CParamBlockProp::kDisableDynamicsUntilDead, false},
    {"Warn If Too Heavy", kWordC, CParamBlockProp::kWarnIfTooHeavy, false},
    {"Explodes on Death", kWordA, CParamBlockProp::kExplodesOnDeath, false},
    {"Fly Upwards On Explode", kWordA, CParamBlockProp::kFlyUpwardsOnExplode, false},
    {"Shadow- Off Always", kWordB, CParamBlockProp::kShadowOffAlways, false},
    {"Shadow- On For Airborne Only", kWordB, CParamBlockProp::kShadowOnForAirborneOnly, false},
    {"Disable UV Animations", kWordA, CParamBlockProp::kDisableUVAnimations, false},
    {"Water Powered", kWordB, CParamBlockProp::kWaterPowered, false},
    {"Interactable", kWordB, CParamBlockProp::kInteractable, false},
    {"Starting Only", kWordB, CParamBlockProp::kStartingOnly, false},
    {"Disable ISect Sphere", kWordB, CParamBlockProp::kDisableISectSphere, false},
};
constexpr int kBoolCount = static_cast<int>(sizeof(kBools) / sizeof(kBools[0]));
// Compares a row count with a size in bytes, which works because a bool takes one byte here.
// Adding a row without growing mabBool, or the reverse, stops the build instead of letting the
// loops run past the array.
static_assert(kBoolCount == sizeof(CParamBlockProp::SScratch::mabBool), "one scratch value per BOOL property");
// All bits set, the unsigned form of -1. The steps in this class test results against zero, so
// what matters is that it is nonzero.
constexpr uint32_t kLinkFailed = 0xFFFFFFFFu;

// Null until a link first needs the fallback; GetDefaultStunAndDamage creates it.
CParamBlockStunAndDamage* spDefaultStunAndDamage = nullptr;

// Builds the starting scratch from the table, so that a new BOOL gets its initial value from its
// row alone.
CParamBlockProp::SScratch InitialScratch()
{
    // The empty braces zero the whole struct first. The carry level therefore starts at 0, which
    // gives no carry class, and the particle count and regen rates start at 0 too.
    CParamBlockProp::SScratch scratch{};
    for (int i = 0; i < kBoolCount; ++i)
        scratch.mabBool[i] = kBools[i].mbInitial;
    return scratch;
}

} // namespace

// InitialScratch reads only constexpr data, so this value does not depend on the order in which
// statics of other source files are initialised.
CParamBlockProp::SScratch CParamBlockProp::sScratch = InitialScratch();

// Assigns over the existing object, because the property list holds the addresses of its members.
// A call between a block's read and its _onPostStuff would throw away the values just read for
// that block.
void CParamBlockProp::ResetScratch()
{
    sScratch = InitialScratch();
}

// The member initialisers in the header run first, mostly with zero or null, and SetDefaults then
// overwrites those with a tuned default.
CParamBlockProp::CParamBlockProp()
{
    SetDefaults();
}

// Deletes none of the objects the block points at: the raw pointers are references, not ownership.
// The default stun block in particular may be in use by many props.
CParamBlockProp::~CParamBlockProp() = default;

// Sets only the fields named here. The idle ambient delay and variance, ammo ejection type, shadow
// values, splash references, collision material, shield and flag bytes B and C keep what they
// hold, so calling this on a loaded block does not bring it back to its constructed state.
void CParamBlockProp::SetDefaults()
{
    mfTurnRate = 4.39823f;
    mfGravity = 9.8f;
    mfTorsoHeight = 1.5f;
    mfCollideRadius = 1.0f;
    mfIdleAmbientBlendTime = 0.2f;
    mfMaxHealth = 100.0f;
    mfHealthRegenRate = 0.0f;
    mfHealthRegenDelay = 0.0f;
    mfMaxTransmogrifyHealth = 100.0f;
    // The loop variable is a reference to the pointer, so the array elements themselves are
    // cleared; a plain copy would leave them as they were.
    for (void*& params : mapTransmogrifyParams)
        params = nullptr;
    mpPKCarryEffectArchetype = nullptr;
    mPKCarryEffectOffset = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mPKTargetReticuleOffset = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mfPKCarryDamageGiven = 50.0f;
    mfPKCarryDamageTaken = 50.0f;
    // Null stands for unset until _onLink puts the shared default block here; the slam block below
    // is treated the same way.
    mpPKTossStunAndDamage = nullptr;
    mfTossDamageGiven = 50.0f;
    mfTossDamageTaken = 50.0f;
    mpSlamStunAndDamage = nullptr;
    mfSlamDamageGiven = 50.0f;
    mfSlamDamageTaken = 50.0f;
    mfSlamUpwardTime = 0.4f;
    mfSlamUpwardSpeed = 4.2f;
    mfSlamDownwardTime = 36.0f;
    mCarryOffset = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mCarryRotation = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mfGQThrowDamageGiven = 50.0f;
    mfGQThrowDamageTaken = 50.0f;
    miMaximumGQClubUses = 3;
    mfUFOCarryDamageGiven = 50.0f;
    mfUFOCarryDamageTaken = 50.0f;
    mfUFODropDamageGiven = 10.0f;
    mfUFODropDamageTaken = 5.0f;
    mfDeathTimeUntilFade = 5.0f;
    mfDeathFadeDuration = 3.0f;
    mfExplosionForce = 5.0f;
    mpExplosionEffect = nullptr;
    mpExplosionSound = nullptr;
    mpExplosionDamageZone = nullptr;
    mfPushDamageGiven = 50.0f;
    mfPushDamageTaken = 50.0f;
    for (void*& sound : mapPKSounds)
        sound = nullptr;
    mpPhysicsParams = nullptr;
    mfBuoyancyCenter = -1.0f;
    mfBuoyancy = 5.0f;
    mfWaterDrag = 1.6f;
    miPKWeight = 5;
    // 0x20D is 0x200 + 0x8 + 0x4 + 0x1: killed on abduction, carry class 1, carryable by saucer
    // and targetable by saucer. It describes a block that has only been constructed, since
    // _onPostStuff rebuilds the word from zero.
    muFlagsA = kConstructedFlagsA;
}

// Tests the bits from the lowest class up, so the lowest one would win if several were set.
// _onPostStuff sets at most one, and a block that was only constructed reports 1.
int CParamBlockProp::GetCarryClass() const
{
    if (muFlagsA & kCarryClass1)
        return 1;
    if (muFlagsA & kCarryClass2)
        return 2;
    if (muFlagsA & kCarryClass3)
        return 3;
    return 0;
}

// Works on the values as they were read and overwrites them in place: the ejection type loses one,
// angles are scaled and shadow sizes halved. It therefore has to run exactly once per read; a
// second run would shift and scale the same fields again.
uint32_t CParamBlockProp::_onPostStuff()
{
    // The base class goes first, and a nonzero result is passed on before anything is changed,
    // leaving flags and units as they were.
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Data value 0 becomes -1 and 4 becomes 3. A block that lacks the property starts from the
    // member's initial 0 and so also ends at -1, which drops nothing.
    miAmmoEjectionType -= 1;

    // The words are rebuilt from nothing. Without this, the carry class 1 bit from
    // kConstructedFlagsA would survive in a block whose carry level is 0.
    muFlagsA = 0;
    muFlagsB = 0;
    muFlagsC = 0;
    // With the initial scratch the nine true rows, all in word A, give 0x4091287. The scratch is
    // not reset afterwards: if one block turns "Interactable" on and the next block lacks it, the
    // next one gets kInteractable too.
    for (int i = 0; i < kBoolCount; ++i)
    {
        if (!sScratch.mabBool[i])
            continue;
        switch (kBools[i].meWord)
        {
            case kWordA:
                muFlagsA |= kBools[i].muBit;
                break;
            case kWordB:
                // The OR is done in 32 bits and cut back to a byte, so a row for word B or C must
                // use a mask of at most 0xFF; a higher bit would vanish without notice.
                muFlagsB = static_cast<uint8_t>(muFlagsB | kBools[i].muBit);
                break;
            case kWordC:
                muFlagsC = static_cast<uint8_t>(muFlagsC | kBools[i].muBit);
                break;
        }
    }
    // Any level other than 1 to 3 sets no carry class.
    static constexpr uint32_t kCarryClassBits[] = {kCarryClass1, kCarryClass2, kCarryClass3};
    // The range test also guards the array index. Level 2 reads entry 1 and sets kCarryClass2
    // (0x10), while 0, 4 or a negative level leaves all three bits clear.
    if (sScratch.miCarryLevel >= 1 && sScratch.miCarryLevel <= 3)
        muFlagsA |= kCarryClassBits[sScratch.miCarryLevel - 1];

    // The count is stored as given, even above the limit; the warning tells the designer, but the
    // value is not clamped here. Code that uses it with an array of kMaxBrainBattleParticles
    // entries has to apply the limit itself.
    miNumBrainBattleParticles = sScratch.miNumBrainBattleParticles;
    if (miNumBrainBattleParticles > kMaxBrainBattleParticles)
        Qorv::Log::Warning("CParamBlockProp",
                           "\"%s\": \"Num Brain Battle Particles\" %d is above %d; the brain battle fights %d",
                           GetName(), miNumBrainBattleParticles, kMaxBrainBattleParticles, kMaxBrainBattleParticles);
    for (int level = 0; level < 3; ++level)
        mafBrainBattleRegenRate[level] = sScratch.mafBrainBattleRegenRate[level];

    // Keeps the variance from exceeding the delay, so that subtracting it cannot give a negative
    // time: a delay of 2 with a variance of 5 ends with a variance of 2.
    if (mfIdleAmbientVariance > mfIdleAmbientDelay)
        mfIdleAmbientVariance = mfIdleAmbientDelay;

    // From here on these angles are radians. The yaw has to be scaled before the wrap below, which
    // compares it with pi.
    mfInteractableLocalYaw *= Qorv::kRadiansPerDegreeShort;
    mfTurnRate *= Qorv::kRadiansPerDegreeShort;
    mCarryRotation.x *= Qorv::kRadiansPerDegreeShort;
    mCarryRotation.y *= Qorv::kRadiansPerDegreeShort;
    mCarryRotation.z *= Qorv::kRadiansPerDegreeShort;
    // Brings the yaw into -pi to pi with a single turn: 270 degrees is about 4.712, which is above
    // pi and becomes about -1.571. One turn is enough for input between -540 and 540 degrees.
    if (mfInteractableLocalYaw > Qorv::kPi)
        mfInteractableLocalYaw -= 2.0f * Qorv::kPi;
    else if (mfInteractableLocalYaw < -Qorv::kPi)
        mfInteractableLocalYaw += 2.0f * Qorv::kPi;

    // Full sizes become half sizes, measured from the centre: a width of 3 is kept as 1.5.
    mfShadowWidth *= 0.5f;
    mfShadowLength *= 0.5f;
    return 0;
}

// Creates the block on first use and hands the same object to each caller. It is returned as const
// because a change would show in every prop that fell back to it. No post-processing or linking is
// run on it here, so it holds just what its constructor gives.
const CParamBlockStunAndDamage* CParamBlockProp::GetDefaultStunAndDamage()
{
    // One for the whole run, like the class's scratch values.
    if (!spDefaultStunAndDamage)
        spDefaultStunAndDamage = new CParamBlockStunAndDamage();
    return spDefaultStunAndDamage;
}

// Resolves references first, then derives what depends on them: the extents need the checked
// physics params, and the material lookup needs the checked material params. The flags tested
// further down must already have been packed by _onPostStuff.
uint32_t CParamBlockProp::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;

    // Level data may name an object of any class: a reference of another kind counts as unset.
    mpPKTossStunAndDamage =
        ObjectReferenceAs<const CParamBlockStunAndDamage>(const_cast<CParamBlockStunAndDamage*>(mpPKTossStunAndDamage));
    mpSlamStunAndDamage =
        ObjectReferenceAs<const CParamBlockStunAndDamage>(const_cast<CParamBlockStunAndDamage*>(mpSlamStunAndDamage));
    // Comes after the class check, so a reference of the wrong kind gets the default as well as
    // one left unset. Once this has run, neither stun pointer is null and the throw code can read
    // through them.
    if (!mpPKTossStunAndDamage)
        mpPKTossStunAndDamage = GetDefaultStunAndDamage();
    if (!mpSlamStunAndDamage)
        mpSlamStunAndDamage = GetDefaultStunAndDamage();

    // Remembers the pointer from before the check. Without it, a reference dropped for its class
    // could not be told from one never set, and only the dropped one deserves a warning.
    const CPhysicsParams* named = mpPhysicsParams;
    mpPhysicsParams = ObjectReferenceAs<const CPhysicsParams>(const_cast<CPhysicsParams*>(mpPhysicsParams));
    if (named && !mpPhysicsParams)
        Qorv::Log::Warning("CParamBlockProp", "\"%s\": \"Physics Params\" is not a CPhysicsParams; none is used",
                           GetName());
    // Same pattern as for the physics params: no warning when nothing was named.
    const CCollisionMaterialParams* material = mpCollisionMaterialParams;
    mpCollisionMaterialParams = ObjectReferenceAs<const CCollisionMaterialParams>(
        const_cast<CCollisionMaterialParams*>(mpCollisionMaterialParams));
    if (material && !mpCollisionMaterialParams)
        Qorv::Log::Warning("CParamBlockProp",
                           "\"%s\": \"Collision Material\" is not a collision material; none is used", GetName());

    // With no physics params, whether unset or dropped above, the block's own collide radius
    // serves on all three axes; the default of 1.0 gives extents of 1, 1, 1.
    if (!mpPhysicsParams)
    {
        mCollisionExtents = Qorv::Vector3(mfCollideRadius, mfCollideRadius, mfCollideRadius);
    }
    else if (mpPhysicsParams->muShapeKind == CPhysicsParams::kShapeSphere)
    {
        // For a sphere, x of the dimensions is already the radius, so it is not halved as the box
        // sizes below are.
        const float r = mpPhysicsParams->mDimensions.x;
        mCollisionExtents = Qorv::Vector3(r, r, r);
    }
    else
    {
        // Other shapes give full sizes, hence the halving. The horizontal extent is half the
        // diagonal of the base, so the shape stays inside it whatever way it is turned about the
        // vertical axis. Dimensions 6, 4, 8 give halves 3, 2, 4 and extents 5, 2, 5.
        const Qorv::Vector3& d = mpPhysicsParams->mDimensions;
        const float a = 0.5f * d.x;
        const float b = 0.5f * d.y;
        const float c = 0.5f * d.z;
        const float horizontal = std::sqrt(a * a + c * c);
        mCollisionExtents = Qorv::Vector3(horizontal, b, horizontal);
    }

    // The two switches contradict each other, one for good and one until death, so the link fails
    // rather than picking one. The references and extents have been set by then, but
    // mpCollisionMaterial has not.
    if (HasFlagA(kDisableDynamics) && HasFlagA(kDisableDynamicsUntilDead))
    {
        Qorv::Log::Warning("CParamBlockProp", "\"%s\": both \"Disable Dynamics\" and \"Disable Dynamics Until Dead\"",
                           GetName());
        return kLinkFailed;
    }

    // Stays null when no material is named or the named object was of another class, so users of
    // mpCollisionMaterial have to allow for null.
    mpCollisionMaterial =
        mpCollisionMaterialParams ? CollisionMaterialManager::GetMaterialByParams(mpCollisionMaterialParams) : nullptr;
    Qorv::Log::Debug("Props", "%s linked, extents %.2f %.2f %.2f", GetName(), static_cast<double>(mCollisionExtents.x),
                     static_cast<double>(mCollisionExtents.y), static_cast<double>(mCollisionExtents.z));
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Registers the properties in list order. Ordinary ones are given as an offset, which applies to
// whichever block is being read; scratch ones are given as a fixed address, which is why their
// values end up shared. A field that is moved or renamed needs no change beyond its offsetof.
void CParamBlockProp::InitPropertyList()
{
    using Qorv::BoolProperty;
    using Qorv::EnumProperty;
    using Qorv::FloatProperty;
    using Qorv::IntProperty;
    using Qorv::PropertyValues;
    using Qorv::VectorProperty;
    using Qorv::Game::InstanceProperty;
    Qorv::PropertyList& l = sPropertyList;
    // Cursor into kBools, shared by all the b() calls below. Their counts add up to 38, the size
    // of the table; a wrong count would bind too few rows or read past its end.
    int nextBool = 0;
    // These helpers need no capture because sPropertyList is a static member. The type id has to
    // match the field's C++ type: nothing here checks that an offset given to f() really leads to
    // a float.
    auto f = [](const char* name, unsigned int offset) {
        sPropertyList.AddNewProperty(FloatProperty::kTypeId, name, offset);
    };
    auto i = [](const char* name, unsigned int offset) {
        sPropertyList.AddNewProperty(IntProperty::kTypeId, name, offset);
    };
    auto v = [](const char* name, unsigned int offset) {
        sPropertyList.AddNewProperty(VectorProperty::kTypeId, name, offset);
    };
    auto inst = [](const char* name, unsigned int offset) {
        sPropertyList.AddNewProperty(InstanceProperty::kTypeId, name, offset);
    };
    // The next BOOL property of the table, read into its scratch value.
    auto b = [&nextBool](int count) {
        // Takes rows strictly in table order, so a BOOL added to the list needs its row at the
        // matching place in kBools, a higher count in the b() call there and one more element in
        // mabBool.
        for (; count > 0; --count, ++nextBool)
            sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, kBools[nextBool].mpLabel,
                                           &sScratch.mabBool[nextBool]);
    };
    using P = CParamBlockProp;

    f("Turn Rate", offsetof(P, mfTurnRate));
    f("Gravity", offsetof(P, mfGravity));
    f("TorsoHeight", offsetof(P, mfTorsoHeight));
    f("CollideRadius", offsetof(P, mfCollideRadius));
    b(1); // "Collide With Camera"
    f("Idle Ambient Delay", offsetof(P, mfIdleAmbientDelay));
    f("Idle Ambient Variance", offsetof(P, mfIdleAmbientVariance));
    f("Idle Ambient Blend Time", offsetof(P, mfIdleAmbientBlendTime));
    b(3); // targetable by saucer, by PK, carryable by saucer
    // Carry class 1 to 3; 0, like any other value, none.
    l.AddNewEnumPropertyAt("Carryable by Zeth Min Level", &sScratch.miCarryLevel, PropertyValues::Range(0, 3),
                           Qorv::Property::kTakeOthers);
    b(8); // BigGorbo carry .. reorient on saucer carry
    f("Max Health", offsetof(P, mfMaxHealth));
    f("Health Regen Rate", offsetof(P, mfHealthRegenRate));
    f("Health Regen Delay", offsetof(P, mfHealthRegenDelay));
    f("Max Transmogrify Health", offsetof(P, mfMaxTransmogrifyHealth));
    // Stored one below: 0 drops nothing, 1 to 4 the light to the special ejection.
    l.AddNewEnumProperty("Ammo Ejection Type", offsetof(P, miAmmoEjectionType), PropertyValues::Range(0, 4));
    inst("Init Surrounding Effect", offsetof(P, mpInitSurroundingEffect));
    inst("Final Transmog Explosion", offsetof(P, mpFinalTransmogExplosion));
    // Static, so the label pointers stay valid after this function returns, whether or not the
    // list copies the text.
    static const char* const kTransmogrifyLabels[6] = {"Transmogrify Params 1", "Transmogrify Params 2",
                                                       "Transmogrify Params 3", "Transmogrify Params 4",
                                                       "Transmogrify Params 5", "Transmogrify Params 6"};
    // Steps through the array one pointer at a time: with 8-byte pointers, stage 2 lies 16 bytes
    // past the first element and is labelled "Transmogrify Params 3".
    for (unsigned int stage = 0; stage < 6; ++stage)
        inst(kTransmogrifyLabels[stage], offsetof(P, mapTransmogrifyParams) + stage * sizeof(void*));
    inst("PK Carry EffectArchetype", offsetof(P, mpPKCarryEffectArchetype));
    v("PK Carry Effect Offset", offsetof(P, mPKCarryEffectOffset));
    v("PK Target Reticule Offset", offsetof(P, mPKTargetReticuleOffset));
    f("PK Carry Damage Given", offsetof(P, mfPKCarryDamageGiven));
    f("PK Carry Damage Taken", offsetof(P, mfPKCarryDamageTaken));
    inst("PK Toss Stun&Damage Param Block", offsetof(P, mpPKTossStunAndDamage));
    f("Toss Damage Given", offsetof(P, mfTossDamageGiven));
    f("Toss Damage Taken", offsetof(P, mfTossDamageTaken));
    inst("Slam Stun&Damage Param Block", offsetof(P, mpSlamStunAndDamage));
    f("Slam Damage Given (PSP only)", offsetof(P, mfSlamDamageGiven));
    f("Slam Damage Taken (PSP only)", offsetof(P, mfSlamDamageTaken));
    f("Slam upward time", offsetof(P, mfSlamUpwardTime));
    f("Slam upward speed", offsetof(P, mfSlamUpwardSpeed));
    f("Slam downward time", offsetof(P, mfSlamDownwardTime));
    // Bound to scratch like the BOOLs, so these four also carry over from block to block;
    // _onPostStuff copies them into the members of the same names.
    l.AddNewPropertyAt(IntProperty::kTypeId, "Num Brain Battle Particles", &sScratch.miNumBrainBattleParticles);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "B. Battle Part. Regen Rate Lv0", &sScratch.mafBrainBattleRegenRate[0]);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "B. Battle Part. Regen Rate Lv1", &sScratch.mafBrainBattleRegenRate[1]);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "B. Battle Part. Regen Rate Lv2", &sScratch.mafBrainBattleRegenRate[2]);
    v("Carry Offset", offsetof(P, mCarryOffset));
    v("Carry Rotation (deg)", offsetof(P, mCarryRotation));
    b(1); // "Important GQ Carry Target"
    f("GQ Throw Damage Given", offsetof(P, mfGQThrowDamageGiven));
    f("GQ Throw Damage Taken", offsetof(P, mfGQThrowDamageTaken));
    b(1); // "Important GQ Throw Target"
    i("Maximum GQ Club Uses", offsetof(P, miMaximumGQClubUses));
    f("UFO Carry Damage Given", offsetof(P, mfUFOCarryDamageGiven));
    f("UFO Carry Damage Taken", offsetof(P, mfUFOCarryDamageTaken));
    f("UFO Drop Damage Given", offsetof(P, mfUFODropDamageGiven));
    f("UFO Drop Damage Taken", offsetof(P, mfUFODropDamageTaken));
    b(14); // shrink immunities .. disable dynamics until dead
    f("Death Time Until Fade", offsetof(P, mfDeathTimeUntilFade));
    f("Death Fade Duration", offsetof(P, mfDeathFadeDuration));
    b(3); // warn if too heavy, explodes on death, fly upwards on explode
    f("Explosion Force", offsetof(P, mfExplosionForce));
    inst("Explosion Effect", offsetof(P, mpExplosionEffect));
    inst("Explosion Sound Ref", offsetof(P, mpExplosionSound));
    inst("Explosion DamageZone Params", offsetof(P, mpExplosionDamageZone));
    f("Push Damage Given", offsetof(P, mfPushDamageGiven));
    f("Push Damage Taken", offsetof(P, mfPushDamageTaken));
    b(2); // shadow off always, on for airborne only
    f("Shadow- Width (X)", offsetof(P, mfShadowWidth));
    f("Shadow- Length (Y)", offsetof(P, mfShadowLength));
    f("Shadow- Altitude Visible Limit", offsetof(P, mfShadowAltitudeVisibleLimit));
    f("Shadow- Alpha Limit Max", offsetof(P, mfShadowAlphaLimitMax));
    f("Shadow- Alpha Limit Min", offsetof(P, mfShadowAlphaLimitMin));
    inst("Splash Effect Arch", offsetof(P, mpSplashEffect));
    b(1); // "Disable UV Animations"
    static const char* const kPKSoundLabels[4] = {"PK Toss Sound Ref", "PK Slam Sound Ref",
                                                  "PK Toss First Hit Sound Ref", "PK Toss Next Hits Sound Ref"};
    // The label at each index must match the slot order of mapPKSounds, since the offset is
    // computed from the index alone.
    for (unsigned int sound = 0; sound < 4; ++sound)
        inst(kPKSoundLabels[sound], offsetof(P, mapPKSounds) + sound * sizeof(void*));
    inst("Splash Sound Ref", offsetof(P, mpSplashSound));
    inst("Ambient Sound Archetype", offsetof(P, mpAmbientSoundArchetype));
    inst("Physics Params", offsetof(P, mpPhysicsParams));
    inst("Collision Material", offsetof(P, mpCollisionMaterialParams));
    f("Buoyancy Center", offsetof(P, mfBuoyancyCenter));
    f("Buoyancy", offsetof(P, mfBuoyancy));
    f("Water Drag", offsetof(P, mfWaterDrag));
    b(2); // water powered, interactable
    v("Interactable Local Offset", offsetof(P, mInteractableLocalOffset));
    f("Interactable Local Yaw", offsetof(P, mfInteractableLocalYaw));
    i("Interactable Type", offsetof(P, miInteractableType));
    f("Interactable Time", offsetof(P, mfInteractableTime));
    b(2); // starting only, disable isect sphere
    // offsetof reaches through the nested struct, so the shield values are filled directly inside
    // mShield and need no property list of their own.
    inst("Shield Visual", offsetof(P, mShield.mpShieldVisual));
    inst("Shield Visual 2", offsetof(P, mShield.mpShieldVisual2));
    i("Attach Bone Id", offsetof(P, mShield.miAttachBoneId));
    v("Shield Attach Offset", offsetof(P, mShield.mShieldAttachOffset));
    i("PK Weight", offsetof(P, miPKWeight));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Init Surrounding Effect", "CVisualArchetype"},
        {"Final Transmog Explosion", "CParamBlockStunAndDamage"},
        {"Transmogrify Params 5", "CParamBlockTransmog"},
        {"Transmogrify Params 6", "CParamBlockTransmog"},
        {"Explosion Effect", "CEffectArchetype"},
        {"Explosion Sound Ref", "CSoundArchetype"},
        {"Explosion DamageZone Params", "CParamBlockStunAndDamage"},
        {"Splash Effect Arch", "CEffectArchetype"},
        {"PK Toss First Hit Sound Ref", "CSoundArchetype"},
        {"PK Toss Next Hits Sound Ref", "CSoundArchetype"},
        {"Splash Sound Ref", "CSoundArchetype"},
        {"Ambient Sound Archetype", "CObjectArchetype"},
        {"Physics Params", "CPhysicsParams"},
        {"Collision Material", "CCollisionMaterialParams"},
        {"Shield Visual", "CVisualArchetype"},
        {"Shield Visual 2", "CVisualArchetype"},
        {"Transmogrify Params 1", "CParamBlockTransmog"},
        {"Transmogrify Params 2", "CParamBlockTransmog"},
        {"Transmogrify Params 3", "CParamBlockTransmog"},
        {"Transmogrify Params 4", "CParamBlockTransmog"},
        {"PK Carry EffectArchetype", "CVisualArchetype"},
        {"PK Toss Stun&Damage Param Block", "CParamBlockStunAndDamage"},
        {"Slam Stun&Damage Param Block", "CParamBlockStunAndDamage"},
        {"PK Toss Sound Ref", "CSoundArchetype"},
        {"PK Slam Sound Ref", "CSoundArchetype"},
    };
    // Runs after the properties are added and finds them by label, so each label has to match the
    // one above letter for letter. Order does not matter. Most of these fields are plain void
    // pointers that _onLink does not check, which makes this table the place where their class is
    // stated; a new inst() line needs a row here.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockProp", takes);
}
#pragma GCC diagnostic pop
