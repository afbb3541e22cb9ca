/*
 * Holds the tuning that AI blocks have in common and prepares it for use at run time. SetDefaults
 * and the property list work in the units of the data, degrees and plain distances; _onPostStuff
 * then turns angles into cosines or radians and adds squared ranges. Several of these changes are
 * made in place, so it may run only once for each read, and code that uses a field has to know
 * which form it is in. _onLink comes afterwards and only logs the prepared values.
 */
#include "game/ai/CParamBlockAI_Base.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/BoolProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAI_Base, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockAI_Base)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAI_Base)

bool CParamBlockAI_Base::sbStagedCountAsEnemy = false;

// In a derived block this runs before the derived constructor's body, so that class can override
// any value set here.
CParamBlockAI_Base::CParamBlockAI_Base()
{
    SetDefaults();
}

CParamBlockAI_Base::~CParamBlockAI_Base() = default;

// Values are in the units of the data, so the two angles are degrees here and become cosines
// later. Fields such as the strides, the identify range and the fear rates are not touched and
// keep what they hold.
void CParamBlockAI_Base::SetDefaults()
{
    mfLoseInterestTime = 25.0f;
    mfShotDodgeAngle = 15.0f;
    mfSurpriseTime = 1.0f;
    mfDeepProbeReactionTime = 0.0f;
    mfStunRecoverTime = 0.0f;
    mfThrownRecoverTime = 0.0f;
    mfVisibilityAngle = 30.0f;
    mfAwarenessRange = 5.0f;
    mfPeripheralRange = 15.0f;
    miFaction = 0;
    mfMaxAccel = 20.0f;
    mfMaxDecel = 20.0f;
    mfMaxSpeed = 10.0f;
    mfMaxAimingDelay = 5.0f;
    mfMinAimingDelay = 1.5f;
    mfFiringFrameDelay = 0.2f;
    miMinConsecutiveShots = 1;
    miMaxConsecutiveShots = 1;
    mfReloadTime = 1.0f;
    // Each array has one element for a target on foot, one for the saucer and one for the mech, in
    // that order.
    for (int row = 0; row < 3; ++row)
    {
        mafAimInaccuracyHorizontal[row] = 0.0f;
        mafAimInaccuracyVertical[row] = 0.0f;
        mafLeadFactor[row] = 1.0f;
    }
    mfPostZapStunDuration = 2.0f;
    mfFearFleeThreshold = 0.0f;
    mfMaxFear = 0.0f;
    // Both start as true, so the data has to switch an immunity off.
    mbImmuneToZombieHealthDamage = true;
    mbImmuneToProbeHealthDamage = true;
}

// A failure of the base returns early and leaves every value in its raw form.
uint32_t CParamBlockAI_Base::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // The minimum is settled first, because the maximum is then raised to it. A pair of 0 and 0
    // ends as 1 and 1, and a minimum of 3 with a maximum of 2 ends as 3 and 3.
    if (miMinConsecutiveShots == 0)
        miMinConsecutiveShots = 1;
    if (miMaxConsecutiveShots < miMinConsecutiveShots)
        miMaxConsecutiveShots = miMinConsecutiveShots;
    // From here on both fields hold a cosine, whatever their names say: 15 degrees becomes about
    // 0.966 and 30 degrees about 0.866. A wider angle has a smaller cosine, so a direction lies
    // inside the cone when its own cosine is at least this value.
    mfShotDodgeAngle = std::cos(mfShotDodgeAngle * Qorv::kRadiansPerDegree);
    mfVisibilityAngle = std::cos(mfVisibilityAngle * Qorv::kRadiansPerDegree);
    for (int row = 0; row < 3; ++row)
    {
        // Degrees become radians in all three rows, also for the mech's, whose property names
        // don't mention degrees. An inaccuracy of 2 becomes about 0.035.
        mafAimInaccuracyHorizontal[row] *= Qorv::kPi / 180.0f;
        mafAimInaccuracyVertical[row] *= Qorv::kPi / 180.0f;
    }
    // The stage is shared by all blocks, so this block takes its own copy before another one is
    // read.
    muCountAsEnemy = sbStagedCountAsEnemy ? 1u : 0u;
    // Has to come before the squaring below, so that the square is 0.000001 and not 0.
    if (mfPeripheralRange <= 0.0f)
        mfPeripheralRange = 0.001f; // the scan's box and cone need a range
    // These two ranges stay as they are and get a square beside them: the defaults of 5 and 15
    // give 25 and 225.
    mfAwarenessRangeSquared = mfAwarenessRange * mfAwarenessRange;
    mfPeripheralRangeSquared = mfPeripheralRange * mfPeripheralRange;
    // Unlike the two above, this range is replaced by its square: 10 becomes 100. Compare it with
    // a squared distance only.
    mfIdentifyRange *= mfIdentifyRange;
    return 0;
}

// Needs the results of _onPostStuff, the cosine and the squared range. Apart from the base's link
// it changes nothing in the block.
uint32_t CParamBlockAI_Base::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // Six decimals without trailing zeros: 225, 0.000001.
    char squared[48];
    // The largest float has 39 digits before the point, and with the point and six decimals that
    // makes 46 characters, so the buffer holds any finite square.
    std::snprintf(squared, sizeof(squared), "%.6f", static_cast<double>(mfPeripheralRangeSquared));
    // Text without a point, such as that of an infinite value, is left as it is.
    if (std::strchr(squared, '.'))
    {
        char* end = squared + std::strlen(squared) - 1;
        // The loop stops at the point at the latest, so zeros of the whole part stay: 100.000000
        // becomes "100." and then "100".
        while (*end == '0')
            *end-- = '\0';
        if (*end == '.')
            *end = '\0';
    }
    Qorv::Log::Debug("AI", "%s linked, cone cosine %f, peripheral squared %s", GetName(),
                     static_cast<double>(mfVisibilityAngle), squared);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Lists the properties that every AI block shares. The strides are among them, though their
// defaults come from the human block.
void CParamBlockAI_Base::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockAI_Base;
    Qorv::PropertyList& l = sPropertyList;
    // The size of one array element in bytes, used to address the saucer's element at one step and
    // the mech's at two.
    constexpr size_t kRow = sizeof(float);
    // Read into the static by address; _onPostStuff turns it into muCountAsEnemy, which has no row
    // of its own.
    l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Count as Enemy", &sbStagedCountAsEnemy);
    // The mech's rows come before the saucer's although the saucer's elements are stored first, so
    // the offset and not the position in the list decides where a value lands.
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Weapon Fire Aggro Radius", offsetof(P, mfWeaponFireAggroRadius)},
        {Qorv::kPropertyTypeFloat, "Lose Interest Time", offsetof(P, mfLoseInterestTime)},
        {Qorv::kPropertyTypeFloat, "Shot Dodge Angle (degrees)", offsetof(P, mfShotDodgeAngle)},
        {Qorv::kPropertyTypeFloat, "Surprise Time", offsetof(P, mfSurpriseTime)},
        {Qorv::kPropertyTypeFloat, "Deep Probe Reaction Time", offsetof(P, mfDeepProbeReactionTime)},
        {Qorv::kPropertyTypeFloat, "Stun Recover Time", offsetof(P, mfStunRecoverTime)},
        {Qorv::kPropertyTypeFloat, "Thrown Recover Time", offsetof(P, mfThrownRecoverTime)},
        {Qorv::kPropertyTypeFloat, "Visibility Angle (degrees)", offsetof(P, mfVisibilityAngle)},
        {Qorv::kPropertyTypeFloat, "Awareness Range", offsetof(P, mfAwarenessRange)},
        {Qorv::kPropertyTypeFloat, "Peripheral Range", offsetof(P, mfPeripheralRange)},
        {Qorv::kPropertyTypeFloat, "Identify Range", offsetof(P, mfIdentifyRange)},
        {Qorv::kPropertyTypeFloat, "Vision Height", offsetof(P, mfVisionHeight)},
        // 0 neutral to all but 3, the alien's; any other two factions are hostile to each
        // other, so every value means something and is taken as read.
        Field::Enum("Faction", offsetof(P, miFaction),
                    Qorv::PropertyValues::Range(std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max())),
        {Qorv::kPropertyTypeFloat, "Max Accel", offsetof(P, mfMaxAccel)},
        {Qorv::kPropertyTypeFloat, "Max Decel", offsetof(P, mfMaxDecel)},
        {Qorv::kPropertyTypeFloat, "Max Speed", offsetof(P, mfMaxSpeed)},
        {Qorv::kPropertyTypeFloat, "Max Aiming Delay", offsetof(P, mfMaxAimingDelay)},
        {Qorv::kPropertyTypeFloat, "Min Aiming Delay", offsetof(P, mfMinAimingDelay)},
        {Qorv::kPropertyTypeFloat, "Firing Frame Delay", offsetof(P, mfFiringFrameDelay)},
        {Qorv::kPropertyTypeInt, "Min Consecutive Shots", offsetof(P, miMinConsecutiveShots)},
        {Qorv::kPropertyTypeInt, "Max Consecutive Shots", offsetof(P, miMaxConsecutiveShots)},
        {Qorv::kPropertyTypeFloat, "Reload Time", offsetof(P, mfReloadTime)},
        {Qorv::kPropertyTypeFloat, "Aim Inaccuracy Horizontal (degrees)", offsetof(P, mafAimInaccuracyHorizontal)},
        {Qorv::kPropertyTypeFloat, "Aim Inaccuracy Vertical (degrees)", offsetof(P, mafAimInaccuracyVertical)},
        {Qorv::kPropertyTypeFloat, "Lead Factor", offsetof(P, mafLeadFactor)},
        {Qorv::kPropertyTypeFloat, "Gorbo Aim Inaccuracy Horizontal",
         offsetof(P, mafAimInaccuracyHorizontal) + 2 * kRow},
        {Qorv::kPropertyTypeFloat, "Gorbo Aim Inaccuracy Vertical", offsetof(P, mafAimInaccuracyVertical) + 2 * kRow},
        {Qorv::kPropertyTypeFloat, "Gorbo Lead Factor", offsetof(P, mafLeadFactor) + 2 * kRow},
        {Qorv::kPropertyTypeFloat, "Saucer Aim Inaccuracy Horizontal (degrees)",
         offsetof(P, mafAimInaccuracyHorizontal) + kRow},
        {Qorv::kPropertyTypeFloat, "Saucer Aim Inaccuracy Vertical (degrees)",
         offsetof(P, mafAimInaccuracyVertical) + kRow},
        {Qorv::kPropertyTypeFloat, "Saucer Lead Factor", offsetof(P, mafLeadFactor) + kRow},
        {Qorv::kPropertyTypeFloat, "Post Zap Stun Duration", offsetof(P, mfPostZapStunDuration)},
        {Qorv::kPropertyTypeFloat, "Zap Duration For Knockdown", offsetof(P, mfZapDurationForKnockdown)},
        {Qorv::kPropertyTypeFloat, "Run Stride", offsetof(P, mfRunStride)},
        {Qorv::kPropertyTypeFloat, "Walk Stride", offsetof(P, mfWalkStride)},
        {Qorv::kPropertyTypeFloat, "Run Fear Stride", offsetof(P, mfRunFearStride)},
        {Qorv::kPropertyTypeFloat, "Deepprobe Run Stride", offsetof(P, mfDeepprobeRunStride)},
        {Qorv::kPropertyTypeFloat, "Backup Stride", offsetof(P, mfBackupStride)},
        {Qorv::kPropertyTypeFloat, "Investigate Stride", offsetof(P, mfInvestigateStride)},
        {Qorv::kPropertyTypeFloat, "Investigate Stride 2", offsetof(P, mfInvestigateStride2)},
        {Qorv::kPropertyTypeFloat, "Investigate Stride 3", offsetof(P, mfInvestigateStride3)},
        {Qorv::kPropertyTypeFloat, "Swim Stride", offsetof(P, mfSwimStride)},
        {Qorv::kPropertyTypeFloat, "Crawl Stride", offsetof(P, mfCrawlStride)},
        {Qorv::kPropertyTypeFloat, "Fear Rate (how scary am i)", offsetof(P, mfFearRate)},
        {Qorv::kPropertyTypeFloat, "Fear Decay Rate", offsetof(P, mfFearDecayRate)},
        {Qorv::kPropertyTypeFloat, "Fear Investigate Threshold", offsetof(P, mfFearInvestigateThreshold)},
        {Qorv::kPropertyTypeFloat, "Fear Attack Threshold", offsetof(P, mfFearAttackThreshold)},
        {Qorv::kPropertyTypeFloat, "Fear Flee Threshold", offsetof(P, mfFearFleeThreshold)},
        {Qorv::kPropertyTypeFloat, "Max Fear", offsetof(P, mfMaxFear)},
        {Qorv::kPropertyTypeBool, "Immune to Zombie Health Damage", offsetof(P, mbImmuneToZombieHealthDamage)},
        {Qorv::kPropertyTypeBool, "Immune to Probe Health Damage", offsetof(P, mbImmuneToProbeHealthDamage)},
    };
    l.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
