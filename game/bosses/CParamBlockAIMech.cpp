/*
 * Binds the boss mech's tuning values to named properties and turns what was read into the form
 * used afterwards. InitPropertyList ties each label to the byte offset of a member, including
 * members inside the nested shield, projectile, voice and sphere records. Once values are in
 * place, _onPostStuff runs the base step, then _checkAndConvert, then derives the counts, flash
 * colours and health per stone. _onLink reports those derived numbers, so it depends on
 * _onPostStuff having succeeded. Conversions overwrite the members they read, so the post-load
 * step must run just once for each set of loaded values.
 */
#include "game/bosses/CParamBlockAIMech.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAIMech, CParamBlockHumanoidBoss)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAIMech)

namespace {

// Pi divided by 180, so 90 degrees becomes about 1.5708 radians.
constexpr float kMechDegToRad = 0.01745329f;
// Ends a tag list early. Since -1 is the terminator it can't serve as a tag, while 0 is counted
// like any other value.
constexpr int32_t kMechListEnd = -1;

// The tags before the first -1, at most capacity.
uint32_t mechCountTags(const int32_t* tags, unsigned int capacity)
{
    // The index doubles as the result: {12, 7, -1, 9} with capacity 4 stops at index 2 and returns
    // 2, so the 9 after the terminator is ignored.
    uint32_t count = 0;
    // The bound has to be tested before the element is read. A completely filled list has no -1 in
    // it, and the loop would otherwise read past the array.
    while (count < capacity && tags[count] != kMechListEnd)
        ++count;
    // Ranges from 0, when the first entry is -1, up to capacity, when no entry is.
    return count;
}

// Scales each channel from 0..255 to 0..1, so 255 gives 1.0 and 51 gives 0.2. Only mFlashColor is
// written; the attack, sustain and release times in the same record come from their own property
// rows and must be left alone.
void mechFlashColour(SDamageColorParams& params, const Qorv::Color& colour)
{
    params.mFlashColor = Qorv::FloatColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
}

// Entry i names maiStoneTags[i] in InitPropertyList. The array is sized by kMaxStones, so raising
// that constant without adding labels here leaves null names at the end, while lowering it stops
// the build with too many initialisers.
const char* const kMechStoneLabels[SShieldParams::kMaxStones] = {
    "Stone 1 tag",  "Stone 2 tag",  "Stone 3 tag",  "Stone 4 tag",  "Stone 5 tag",  "Stone 6 tag",  "Stone 7 tag",
    "Stone 8 tag",  "Stone 9 tag",  "Stone 10 tag", "Stone 11 tag", "Stone 12 tag", "Stone 13 tag", "Stone 14 tag",
    "Stone 15 tag", "Stone 16 tag", "Stone 17 tag", "Stone 18 tag", "Stone 19 tag", "Stone 20 tag",
};
// Paired by index with maiStreakTags and sized by kMaxStreaks, so a change to that constant needs
// a matching change here.
const char* const kMechStreakLabels[SShieldParams::kMaxStreaks] = {
    "Stone 1 Streak tag", "Stone 2 Streak tag", "Stone 3 Streak tag",
    "Stone 4 Streak tag", "Stone 5 Streak tag", "Stone 6 Streak tag",
};
// Radius and offset labels are separate arrays walked by the same index, so entry i in both must
// describe the same element of maSpheres.
const char* const kMechSphereRadiusLabels[CParamBlockAIMech::kMaxSpheres] = {
    "Isect Sphere Radius - 1", "Isect Sphere Radius - 2", "Isect Sphere Radius - 3",
    "Isect Sphere Radius - 4", "Isect Sphere Radius - 5",
};
// Must keep the same order and length as the radius labels above.
const char* const kMechSphereOffsetLabels[CParamBlockAIMech::kMaxSpheres] = {
    "Isect Sphere Offset - 1", "Isect Sphere Offset - 2", "Isect Sphere Offset - 3",
    "Isect Sphere Offset - 4", "Isect Sphere Offset - 5",
};

} // namespace

// Sets up the voice record before any property is read. Only its sound archetype and chance have
// rows in the property list, so loading this class's rows leaves the random stream and both delays
// as set here.
CParamBlockAIMech::CParamBlockAIMech()
{
    mRamPrepareVoice.mpSoundArch = nullptr;
    mRamPrepareVoice.mpRandomStream = nullptr;
    // A percentage, in line with the 0 to 100 range set on its property; a block that gives no
    // chance keeps 50.
    mRamPrepareVoice.mfChance = 50.0f;
    mRamPrepareVoice.mfMinDelay = 0.0f;
    mRamPrepareVoice.mfMaxDelay = 10.0f;
}

// The object pointers declared by this class are raw void pointers, and nothing here deletes what
// they point to.
CParamBlockAIMech::~CParamBlockAIMech() = default;

// Returns 0 on success and non-zero on failure. The order matters: base class first, then
// validation and unit conversion, then the derived values, which are not touched if an earlier
// stage fails.
uint32_t CParamBlockAIMech::_onPostStuff()
{
    const uint32_t result = CParamBlockHumanoidBoss::_onPostStuff();
    // The base's code is passed up unchanged, and none of this class's values have been converted
    // at that point.
    if (result != 0)
        return result;
    if (!_checkAndConvert())
    {
        // _checkAndConvert returns just a bool, so all six tested values are printed to let the
        // reader see which one failed. None of the six is altered by the conversion, so they
        // appear exactly as read. The casts spell out the double that %g expects.
        Qorv::Log::Error("CParamBlockAIMech",
                         "%s: an anim scale, heal time, EMP charge time, eye-beam fire time or jump speed is 0 or "
                         "less (prestomp %g, stomp %g, heal %g, EMP %g, eye beam %g, jump %g); block discarded",
                         GetName(), static_cast<double>(mfPrestompAnimScale), static_cast<double>(mfStompAnimScale),
                         static_cast<double>(mfHealingTotalTime), static_cast<double>(mfEMPSlamChargeTime),
                         static_cast<double>(mfEyeBeamFireTime), static_cast<double>(mfJumpSpeed));
        // Becomes 0xFFFFFFFF as an unsigned value, which is non-zero and therefore counts as a
        // failure under the same test applied to the base's result.
        return static_cast<uint32_t>(-1);
    }
    SShieldParams& shield = mShieldParams;
    // Has to come before the health per stone is worked out below, which divides by this count.
    shield.muStoneCount = mechCountTags(shield.maiStoneTags, SShieldParams::kMaxStones);
    shield.muStreakCount = mechCountTags(shield.maiStreakTags, SShieldParams::kMaxStreaks);
    // The colours are read into plain Color members because the flash records hold float colours;
    // this copies them across after loading. Changing either Color member later has no effect on
    // its record.
    mechFlashColour(mMechDamageColorParams, mMechDamageColor);
    mechFlashColour(shield.mDamageColor, mShieldDamageColor);
    // The extra 1 keeps the divisor above zero when no stones are listed, in which case the whole
    // maximum is one share. With a maximum of 600 and 5 stones, each share is 600 / 6 = 100, so
    // the stones together account for 500 of the 600.
    shield.mfHealthPerStone = shield.mfMaxHealth / static_cast<float>(shield.muStoneCount + 1);
    // Spheres are used as a leading run: the count stops at the first radius that is not above 0.
    // Radii of 2, 1.5, 0, 3, 0 give a count of 2, and the fourth sphere is ignored despite its
    // radius. Testing the index first keeps five filled spheres from reading past the array.
    muSphereCount = 0;
    while (muSphereCount < kMaxSpheres && maSpheres[muSphereCount].mfRadius > 0.0f)
        ++muSphereCount;
    return 0;
}

// Changes nothing itself; it hands a base failure up and otherwise logs the values that
// _onPostStuff derived. Until that has run, the sphere count still holds its initial 0.
uint32_t CParamBlockAIMech::_onLink()
{
    const uint32_t result = CParamBlockHumanoidBoss::_onLink();
    if (result != 0)
        return result;
    Qorv::Log::Debug("Bosses", "%s linked, %u stones, %g per stone, %u spheres", GetName(), mShieldParams.muStoneCount,
                     static_cast<double>(mShieldParams.mfHealthPerStone), muSphereCount);
    return 0;
}

// The squares and radians, then the checks in order: a failure leaves what
// follows it unconverted.
bool CParamBlockAIMech::_checkAndConvert()
{
    // Squared so that they can be compared with squared distances, without a square root. The
    // members are overwritten, so a second pass would turn 3 into 81 instead of 9. Squaring also
    // drops the sign: -3 ends up as 9 too.
    mfMinMinDistToZeth *= mfMinMinDistToZeth;
    mfMinMinDistToGorbo *= mfMinMinDistToGorbo;
    // The player's mech is kept at the distance labelled for the alien, and the alien at the mech's.
    mafMinDistSquared[kMechTargetBigGorbo] = mfMinMinDistToZeth;
    // These are copies, so the squaring above has to come first. The two slots share one bound: a
    // value read as 4 puts 16 in both.
    mafMinDistSquared[kMechTargetZeth] = mfMinMinDistToGorbo;
    mafMinDistSquared[kMechTargetOther] = mfMinMinDistToGorbo;
    // Overwritten with its square as well: a radius of 10 is held as 100 and must be compared with
    // a squared distance.
    mfEMPSlamBlastRadius *= mfEMPSlamBlastRadius;

    // The turn rate and pitch limits are converted in place, before any check can return. Code
    // that reads them after loading gets radians and must not convert again; a pitch of 45 becomes
    // about 0.785.
    mfRamTurnRate *= kMechDegToRad;
    mEyeBeamProjectile.mfMinPitch *= kMechDegToRad;
    mEyeBeamProjectile.mfMaxPitch *= kMechDegToRad;
    mRockProjectile.mfMinPitch *= kMechDegToRad;
    mRockProjectile.mfMaxPitch *= kMechDegToRad;

    // The heal time must be tested before the division below. A failure here leaves mfHealRate at
    // its previous value, 0 on a new block, although the squares and radians above are already
    // done.
    if (mfPrestompAnimScale <= 0.0f || mfStompAnimScale <= 0.0f || mfHealingTotalTime <= 0.0f)
        return false;
    // A gain of 300 over 6 seconds gives 50 per second. The rate is stored even when one of the
    // three remaining checks then fails the block.
    mfHealRate = mfHealingLifeGainTotal / mfHealingTotalTime;
    // A jump's length is divided by its speed, and a boss in its jump takes no damage.
    return mfEMPSlamChargeTime > 0.0f && mfEyeBeamFireTime > 0.0f && mfJumpSpeed > 0.0f;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Builds the property list in three stages: rows for single members, rows generated by loops for
// the tag and sphere arrays, and finally the class each reference accepts. Labels are the keys
// that tie these stages together, so a renamed row must be renamed in every table that mentions
// it. The class has virtual functions and so is not standard-layout, which is why the offsetof
// warning is silenced around this function.
void CParamBlockAIMech::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using M = CParamBlockAIMech;
    using Qorv::kPropertyTypeColor;
    using Qorv::kPropertyTypeFloat;
    using Qorv::kPropertyTypeInstance;
    using Qorv::kPropertyTypeInt;
    using Qorv::kPropertyTypeVector;
    Qorv::PropertyList& l = sPropertyList;
    // A member of a nested record is addressed by the record's offset in the block plus the
    // member's offset in the record. These bases hold the first part for the rows below.
    const size_t mechFlash = offsetof(M, mMechDamageColorParams);
    const size_t shield = offsetof(M, mShieldParams);
    // Two levels deep: the flash record sits inside the shield record, so its base is the sum of
    // both offsets and a row adds a third.
    const size_t shieldFlash = shield + offsetof(SShieldParams, mDamageColor);
    // Rock and eye beam use the same record type, so the base alone decides which of them a row
    // fills. Mixing up the two would still compile.
    const size_t rock = offsetof(M, mRockProjectile);
    const size_t beam = offsetof(M, mEyeBeamProjectile);
    const size_t voice = offsetof(M, mRamPrepareVoice);
    // The type given in a row must match the member behind the offset, because an offset carries
    // no type for the compiler to check. A new member needs a row here before it can be read from
    // data.
    const Field fields[] = {
        {kPropertyTypeFloat, "Sprint Speed", offsetof(M, mfSprintSpeed)},
        {kPropertyTypeFloat, "Sprint Stride", offsetof(M, mfSprintStride)},
        {kPropertyTypeInstance, "Footstep Stun and Damage", offsetof(M, mpFootstepStunAndDamage)},
        {kPropertyTypeInstance, "Kick Stun and Damage", offsetof(M, mpKickStunAndDamage)},
        {kPropertyTypeFloat, "MinMin Dist To Zeth", offsetof(M, mfMinMinDistToZeth)},
        {kPropertyTypeFloat, "MinMin Dist To Gorbo", offsetof(M, mfMinMinDistToGorbo)},
        {kPropertyTypeFloat, "Knockdown Damage Multiplier", offsetof(M, mfKnockdownDamageMultiplier)},
        {kPropertyTypeFloat, "Knockdown Time", offsetof(M, mfKnockdownTime)},
        {kPropertyTypeFloat, "Knockdown Immune Time", offsetof(M, mfKnockdownImmuneTime)},
        {kPropertyTypeFloat, "Health Multiple Callback", offsetof(M, mfHealthMultipleCallback)},
        {kPropertyTypeFloat, "Shield Multiple Callback", offsetof(M, mfShieldMultipleCallback)},
        {kPropertyTypeFloat, "Kick Time", offsetof(M, mfKickTime)},
        {kPropertyTypeColor, "Mech- Damage Color", offsetof(M, mMechDamageColor)},
        {kPropertyTypeFloat, "Mech- Damage Attack Time", mechFlash + offsetof(SDamageColorParams, mfAttackTime)},
        {kPropertyTypeFloat, "Mech- Damage Sustain Time", mechFlash + offsetof(SDamageColorParams, mfSustainTime)},
        {kPropertyTypeFloat, "Mech- Damage Release Time", mechFlash + offsetof(SDamageColorParams, mfReleaseTime)},
        {kPropertyTypeColor, "Shield- Damage Color", offsetof(M, mShieldDamageColor)},
        {kPropertyTypeFloat, "Shield- Damage Attack Time", shieldFlash + offsetof(SDamageColorParams, mfAttackTime)},
        {kPropertyTypeFloat, "Shield- Damage Sustain Time", shieldFlash + offsetof(SDamageColorParams, mfSustainTime)},
        {kPropertyTypeFloat, "Shield- Damage Release Time", shieldFlash + offsetof(SDamageColorParams, mfReleaseTime)},
        {kPropertyTypeInstance, "Stomp Stun and Damage", offsetof(M, mpStompStunAndDamage)},
        {kPropertyTypeFloat, "Prestomp Anim Scale", offsetof(M, mfPrestompAnimScale)},
        {kPropertyTypeFloat, "Stomp Anim Scale", offsetof(M, mfStompAnimScale)},
        {kPropertyTypeFloat, "Stomp Hold Time", offsetof(M, mfStompHoldTime)},
        {kPropertyTypeVector, "Upper Zone Size", offsetof(M, mUpperZoneSize)},
        {kPropertyTypeFloat, "Upper Zone Forward Offset", offsetof(M, mfUpperZoneForwardOffset)},
        {kPropertyTypeFloat, "Upper Zone Vert Offset", offsetof(M, mfUpperZoneVertOffset)},
        {kPropertyTypeVector, "Lower Zone Size", offsetof(M, mLowerZoneSize)},
        {kPropertyTypeFloat, "Lower Zone Forward Offset", offsetof(M, mfLowerZoneForwardOffset)},
        {kPropertyTypeFloat, "Lower Zone Vert Offset", offsetof(M, mfLowerZoneVertOffset)},
        {kPropertyTypeFloat, "Ram Timeout", offsetof(M, mfRamTimeout)},
        {kPropertyTypeFloat, "Ram Speed", offsetof(M, mfRamSpeed)},
        {kPropertyTypeFloat, "Ram Turn Rate", offsetof(M, mfRamTurnRate)},
        {kPropertyTypeFloat, "Ram Mass Threshold", offsetof(M, mfRamMassThreshold)},
        {kPropertyTypeFloat, "Ram Zeth Damage", offsetof(M, mfRamZethDamage)},
        {kPropertyTypeInstance, "Ram Gorbo Camera Shake", offsetof(M, mpRamGorboCameraShake)},
        {kPropertyTypeFloat, "EMP Slam- Charge Time", offsetof(M, mfEMPSlamChargeTime)},
        {kPropertyTypeFloat, "EMP Slam- Blast Radius", offsetof(M, mfEMPSlamBlastRadius)},
        {kPropertyTypeFloat, "EMP Slam- Disable Time Gorbo", offsetof(M, mfEMPSlamDisableTimeGorbo)},
        {kPropertyTypeFloat, "EMP Slam- Disable Time Zeth", offsetof(M, mfEMPSlamDisableTimeZeth)},
        {kPropertyTypeInstance, "Rock Digging Stun and Damage", offsetof(M, mpRockDiggingStunAndDamage)},
        {kPropertyTypeInstance, "Rock Visual AnimObject Archetype", offsetof(M, mpRockVisualArchetype)},
        {kPropertyTypeInstance, "Rock Type1 Projectile", rock + offsetof(SMechProjectileParams, mpProjectile)},
        {kPropertyTypeInstance, "Rock Type1 ProjectileFX", rock + offsetof(SMechProjectileParams, mpProjectileFX)},
        {kPropertyTypeFloat, "Rock Type1 Min Pitch", rock + offsetof(SMechProjectileParams, mfMinPitch)},
        {kPropertyTypeFloat, "Rock Type1 Max Pitch", rock + offsetof(SMechProjectileParams, mfMaxPitch)},
        {kPropertyTypeFloat, "Rock Type1 Min Speed", rock + offsetof(SMechProjectileParams, mfMinSpeed)},
        {kPropertyTypeFloat, "Rock Type1 Max Speed", rock + offsetof(SMechProjectileParams, mfMaxSpeed)},
        {kPropertyTypeInstance, "Eye Beam Projectile", beam + offsetof(SMechProjectileParams, mpProjectile)},
        {kPropertyTypeInstance, "Eye Beam ProjectileFX", beam + offsetof(SMechProjectileParams, mpProjectileFX)},
        {kPropertyTypeInstance, "Eye Beam Charge Effect", offsetof(M, mpEyeBeamChargeEffect)},
        {kPropertyTypeVector, "Eye Beam Effect Offset", offsetof(M, mEyeBeamEffectOffset)},
        {kPropertyTypeFloat, "Eye Beam Charge Time", offsetof(M, mfEyeBeamChargeTime)},
        {kPropertyTypeFloat, "Eye Beam Fire Time", offsetof(M, mfEyeBeamFireTime)},
        {kPropertyTypeFloat, "Eye Beam Cooldown", offsetof(M, mfEyeBeamCooldown)},
        {kPropertyTypeFloat, "Eye Beam Projectile Min Pitch", beam + offsetof(SMechProjectileParams, mfMinPitch)},
        {kPropertyTypeFloat, "Eye Beam Projectile Max Pitch", beam + offsetof(SMechProjectileParams, mfMaxPitch)},
        {kPropertyTypeFloat, "Eye Beam Projectile Min Speed", beam + offsetof(SMechProjectileParams, mfMinSpeed)},
        {kPropertyTypeFloat, "Eye Beam Projectile Max Speed", beam + offsetof(SMechProjectileParams, mfMaxSpeed)},
        {kPropertyTypeFloat, "Eye Beam Projectile Range", offsetof(M, mfEyeBeamProjectileRange)},
        {kPropertyTypeInstance, "Rock Summon Stun and Damage", offsetof(M, mpRockSummonStunAndDamage)},
        {kPropertyTypeInstance, "Rock Summon Rock Prop Archetype", offsetof(M, mpRockSummonRockArchetype)},
        {kPropertyTypeInt, "Rock Summon Num Stomps", offsetof(M, miRockSummonNumStomps)},
        {kPropertyTypeFloat, "Healing- Life Gain Total", offsetof(M, mfHealingLifeGainTotal)},
        {kPropertyTypeFloat, "Healing- Total Time", offsetof(M, mfHealingTotalTime)},
        {kPropertyTypeInstance, "Ram Prepare Sound Arch", voice + offsetof(SVoiceSoundData, mpSoundArch)},
        {kPropertyTypeFloat, "Ram Prepare Voice Chance", voice + offsetof(SVoiceSoundData, mfChance)},
        {kPropertyTypeInstance, "EMP Slam- Charge Sound", offsetof(M, mpEMPSlamChargeSound)},
        {kPropertyTypeInstance, "RockSummon- Initial Loop", offsetof(M, mpRockSummonInitialLoop)},
        {kPropertyTypeInstance, "RockSummon- Final Burst", offsetof(M, mpRockSummonFinalBurst)},
        {kPropertyTypeInstance, "Healing- Loop", offsetof(M, mpHealingLoop)},
        {kPropertyTypeInstance, "Ram Start Sound Arch", offsetof(M, mpRamStartSound)},
        {kPropertyTypeInstance, "Ram Hit Sound Arch", offsetof(M, mpRamHitSound)},
        {kPropertyTypeInstance, "Kick Sound Arch", offsetof(M, mpKickSound)},
        {kPropertyTypeInstance, "Stomp Sound Arch", offsetof(M, mpStompSound)},
        {kPropertyTypeInstance, "Shield Hit Sound Arch", shield + offsetof(SShieldParams, mpHitSound)},
        {kPropertyTypeInstance, "Shield Ambient Sound Arch", shield + offsetof(SShieldParams, mpAmbientSound)},
        {kPropertyTypeInstance, "Landing Pad Destroy Sound Arch", offsetof(M, mpLandingPadDestroySound)},
        {kPropertyTypeInstance, "EyeBeam Charge SoundArch", offsetof(M, mpEyeBeamChargeSound)},
        {kPropertyTypeFloat, "EyeBeam Charge Start Pitch", offsetof(M, mfEyeBeamChargeStartPitch)},
        {kPropertyTypeFloat, "EyeBeam Charge Max Pitch", offsetof(M, mfEyeBeamChargeMaxPitch)},
        {kPropertyTypeInstance, "EyeBeam Fire Sound", offsetof(M, mpEyeBeamFireSound)},
        {kPropertyTypeInstance, "EMP Slam- Particle Charge", offsetof(M, mpEMPSlamParticleCharge)},
        {kPropertyTypeInstance, "EMP Slam- Particle Explode", offsetof(M, mpEMPSlamParticleExplode)},
        {kPropertyTypeInstance, "Rock Throw- Dig Particle", offsetof(M, mpRockThrowDigParticle)},
        {kPropertyTypeInstance, "Rock- Destroyed Premature", offsetof(M, mpRockDestroyedPremature)},
        {kPropertyTypeInstance, "RockSummon- Particle Initial", offsetof(M, mpRockSummonParticleInitial)},
        {kPropertyTypeInstance, "RockSummon- Particle Final", offsetof(M, mpRockSummonParticleFinal)},
        {kPropertyTypeInstance, "Rock Healing- Heal Stream", offsetof(M, mpRockHealingHealStream)},
        {kPropertyTypeInstance, "Shield Rock Spawn Effect", shield + offsetof(SShieldParams, mpRockSpawnEffect)},
        {kPropertyTypeInstance, "Shield Heal Effect", shield + offsetof(SShieldParams, mpHealEffect)},
        {kPropertyTypeInstance, "Shield Hit Effect", shield + offsetof(SShieldParams, mpHitEffect)},
        {kPropertyTypeInstance, "Shield Rock Streak Effect", shield + offsetof(SShieldParams, mpStreakEffect)},
        {kPropertyTypeInstance, "GroundDirt Effect", offsetof(M, mpGroundDirtEffect)},
        {kPropertyTypeFloat, "Max Shield Health", shield + offsetof(SShieldParams, mfMaxHealth)},
        {kPropertyTypeInstance, "Shield Anim Archetype", shield + offsetof(SShieldParams, mpShieldAnimArchetype)},
        {kPropertyTypeInstance, "Cup Of Death Archetype", shield + offsetof(SShieldParams, mpCupArchetype)},
        {kPropertyTypeInt, "Cup Of Death Bone Tag", shield + offsetof(SShieldParams, miCupBoneTag)},
    };
    // Added before the range is set, since SetRange refers to its row by label.
    l.AddNewProperties(fields);
    l.SetRange("Ram Prepare Voice Chance", 0.0, 100.0); // percent
    // Each tag is one int32_t further on: "Stone 3 tag" has i = 2 and lands 8 bytes after the
    // first. The rows write raw tags only; the number in use is worked out after loading.
    for (unsigned int i = 0; i < SShieldParams::kMaxStones; ++i)
        l.AddNewProperty(
            kPropertyTypeInt, kMechStoneLabels[i],
            static_cast<unsigned int>(shield + offsetof(SShieldParams, maiStoneTags) + i * sizeof(int32_t)));
    // Same layout as the stone tags, but with its own array and a smaller limit.
    for (unsigned int i = 0; i < SShieldParams::kMaxStreaks; ++i)
        l.AddNewProperty(
            kPropertyTypeInt, kMechStreakLabels[i],
            static_cast<unsigned int>(shield + offsetof(SShieldParams, maiStreakTags) + i * sizeof(int32_t)));
    // Kept apart from the large table so that these rows follow the shield's tag rows and precede
    // the sphere rows in the list.
    const Field jump[] = {
        {kPropertyTypeFloat, "Jump Height", offsetof(M, mfJumpHeight)},
        {kPropertyTypeFloat, "Jump Speed", offsetof(M, mfJumpSpeed)},
        {kPropertyTypeInstance, "Jumping Land Stun and Damage", offsetof(M, mpJumpingLandStunAndDamage)},
        {kPropertyTypeInt, "Landing Pad Num Stomps", offsetof(M, miLandingPadNumStomps)},
        {kPropertyTypeInstance, "Landing Stomp StunAndDamage", offsetof(M, mpLandingStompStunAndDamage)},
        {kPropertyTypeInstance, "Landing Zone StunAndDamage", offsetof(M, mpLandingZoneStunAndDamage)},
    };
    l.AddNewProperties(jump);
    for (unsigned int i = 0; i < kMaxSpheres; ++i)
    {
        // Steps by the size of the whole record, padding included, so both rows of this pass
        // address the same sphere.
        const size_t sphere = offsetof(M, maSpheres) + i * sizeof(SMechSphereParams);
        // The radius also decides whether the sphere is in use, as the count taken after loading
        // ends at the first one that is 0 or less.
        l.AddNewProperty(kPropertyTypeFloat, kMechSphereRadiusLabels[i],
                         static_cast<unsigned int>(sphere + offsetof(SMechSphereParams, mfRadius)));
        l.AddNewProperty(kPropertyTypeVector, kMechSphereOffsetLabels[i],
                         static_cast<unsigned int>(sphere + offsetof(SMechSphereParams, mOffset)));
    }
    // Asked after the last row has been added, so it covers the tables and the loops alike. A
    // problem is only logged, and setup continues with the rows that were accepted.
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockAIMech", "a property type is not registered or a name repeats; not all "
                                                "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Footstep Stun and Damage", "CParamBlockStunAndDamage"},
        {"Kick Stun and Damage", "CParamBlockStunAndDamage"},
        {"Stomp Stun and Damage", "CParamBlockStunAndDamage"},
        {"Ram Gorbo Camera Shake", "CCameraShake"},
        {"Rock Digging Stun and Damage", "CParamBlockStunAndDamage"},
        {"Rock Visual AnimObject Archetype", "CAnimObjectArchetype"},
        {"Rock Type1 Projectile", "CSimpleProjectileArchetype"},
        {"Rock Type1 ProjectileFX", "CParamBlockSimpleProjectileFX"},
        {"Eye Beam Projectile", "CSimpleProjectileArchetype"},
        {"Eye Beam ProjectileFX", "CParamBlockSimpleProjectileFX"},
        {"Eye Beam Charge Effect", "CEffectArchetype"},
        {"Rock Summon Stun and Damage", "CParamBlockStunAndDamage"},
        {"Rock Summon Rock Prop Archetype", "CPropArchetype"},
        {"Ram Prepare Sound Arch", "CSoundArchetype"},
        {"EMP Slam- Charge Sound", "CSoundArchetype"},
        {"RockSummon- Initial Loop", "CSoundArchetype"},
        {"RockSummon- Final Burst", "CSoundArchetype"},
        {"Healing- Loop", "CSoundArchetype"},
        {"Ram Start Sound Arch", "CSoundArchetype"},
        {"Ram Hit Sound Arch", "CSoundArchetype"},
        {"Kick Sound Arch", "CSoundArchetype"},
        {"Stomp Sound Arch", "CSoundArchetype"},
        {"Shield Hit Sound Arch", "CSoundArchetype"},
        {"Shield Ambient Sound Arch", "CSoundArchetype"},
        {"Landing Pad Destroy Sound Arch", "CSoundArchetype"},
        {"EyeBeam Charge SoundArch", "CSoundArchetype"},
        {"EyeBeam Fire Sound", "CSoundArchetype"},
        {"EMP Slam- Particle Charge", "CEffectArchetype"},
        {"EMP Slam- Particle Explode", "CEffectArchetype"},
        {"Rock Throw- Dig Particle", "CEffectArchetype"},
        {"Rock- Destroyed Premature", "CEffectArchetype"},
        {"RockSummon- Particle Initial", "CEffectArchetype"},
        {"RockSummon- Particle Final", "CEffectArchetype"},
        {"Rock Healing- Heal Stream", "CEffectArchetype"},
        {"Shield Rock Spawn Effect", "CEffectArchetype"},
        {"Shield Heal Effect", "CEffectArchetype"},
        {"Shield Hit Effect", "CEffectArchetype"},
        {"Shield Rock Streak Effect", "CEffectArchetype"},
        {"GroundDirt Effect", "CEffectArchetype"},
        {"Shield Anim Archetype", "CAnimObjectArchetype"},
        {"Cup Of Death Archetype", "CAnimObjectArchetype"},
        {"Jumping Land Stun and Damage", "CParamBlockStunAndDamage"},
        {"Landing Stomp StunAndDamage", "CParamBlockStunAndDamage"},
        {"Landing Zone StunAndDamage", "CParamBlockStunAndDamage"},
    };
    // Each instance row added above has one entry in this table, matched by its exact label. A new
    // reference row should get an entry too, so that its class is checked.
    Qorv::Game::InstanceProperty::SetObjectClasses(l, "CParamBlockAIMech", takes);
}
#pragma GCC diagnostic pop
