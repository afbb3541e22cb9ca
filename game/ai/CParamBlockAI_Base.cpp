#include "game/ai/CParamBlockAI_Base.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAI_Base, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAI_Base)

bool CParamBlockAI_Base::sbStagedCountAsEnemy = false;

CParamBlockAI_Base::CParamBlockAI_Base()
{
    SetDefaults();
}

CParamBlockAI_Base::~CParamBlockAI_Base() = default;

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
    for (int row = 0; row < 3; ++row)
    {
        mafAimInaccuracyHorizontal[row] = 0.0f;
        mafAimInaccuracyVertical[row] = 0.0f;
        mafLeadFactor[row] = 1.0f;
    }
    mfPostZapStunDuration = 2.0f;
    mfFearFleeThreshold = 0.0f;
    mfMaxFear = 0.0f;
    mbImmuneToZombieHealthDamage = true;
    mbImmuneToProbeHealthDamage = true;
}

uint32_t CParamBlockAI_Base::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    if (miMinConsecutiveShots == 0)
        miMinConsecutiveShots = 1;
    if (miMaxConsecutiveShots < miMinConsecutiveShots)
        miMaxConsecutiveShots = miMinConsecutiveShots;
    mfShotDodgeAngle = std::cos(mfShotDodgeAngle * Qorv::kRadiansPerDegree);
    mfVisibilityAngle = std::cos(mfVisibilityAngle * Qorv::kRadiansPerDegree);
    for (int row = 0; row < 3; ++row)
    {
        mafAimInaccuracyHorizontal[row] *= Qorv::kPi / 180.0f;
        mafAimInaccuracyVertical[row] *= Qorv::kPi / 180.0f;
    }
    muCountAsEnemy = sbStagedCountAsEnemy ? 1u : 0u;
    if (mfPeripheralRange <= 0.0f)
        mfPeripheralRange = 0.001f; // the scan's box and cone need a range
    mfAwarenessRangeSquared = mfAwarenessRange * mfAwarenessRange;
    mfPeripheralRangeSquared = mfPeripheralRange * mfPeripheralRange;
    mfIdentifyRange *= mfIdentifyRange;
    return 0;
}

uint32_t CParamBlockAI_Base::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // Six decimals without trailing zeros: 225, 0.000001.
    char squared[48];
    std::snprintf(squared, sizeof(squared), "%.6f", static_cast<double>(mfPeripheralRangeSquared));
    if (std::strchr(squared, '.'))
    {
        char* end = squared + std::strlen(squared) - 1;
        while (*end == '0')
            *end-- = '\0';
        if (*end == '.')
            *end = '\0';
    }
    Qorv::Log::Info("AI", "%s linked, cone cosine %f, peripheral squared %s", GetName(),
                    static_cast<double>(mfVisibilityAngle), squared);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAI_Base::InitPropertyList()
{
    using P = CParamBlockAI_Base;
    Qorv::PropertyList& l = sPropertyList;
    auto f = [](const char* name, size_t offset) {
        l.AddNewProperty(Qorv::FloatProperty::kTypeId, name, static_cast<unsigned int>(offset));
    };
    auto i = [](const char* name, size_t offset) {
        l.AddNewProperty(Qorv::IntProperty::kTypeId, name, static_cast<unsigned int>(offset));
    };
    auto b = [](const char* name, size_t offset) {
        l.AddNewProperty(Qorv::BoolProperty::kTypeId, name, static_cast<unsigned int>(offset));
    };
    constexpr size_t kRow = sizeof(float);
    l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Count as Enemy", &sbStagedCountAsEnemy);
    f("Weapon Fire Aggro Radius", offsetof(P, mfWeaponFireAggroRadius));
    f("Lose Interest Time", offsetof(P, mfLoseInterestTime));
    f("Shot Dodge Angle (degrees)", offsetof(P, mfShotDodgeAngle));
    f("Surprise Time", offsetof(P, mfSurpriseTime));
    f("Deep Probe Reaction Time", offsetof(P, mfDeepProbeReactionTime));
    f("Stun Recover Time", offsetof(P, mfStunRecoverTime));
    f("Thrown Recover Time", offsetof(P, mfThrownRecoverTime));
    f("Visibility Angle (degrees)", offsetof(P, mfVisibilityAngle));
    f("Awareness Range", offsetof(P, mfAwarenessRange));
    f("Peripheral Range", offsetof(P, mfPeripheralRange));
    f("Identify Range", offsetof(P, mfIdentifyRange));
    f("Vision Height", offsetof(P, mfVisionHeight));
    l.AddNewProperty(Qorv::EnumProperty::kTypeId, "Faction", static_cast<unsigned int>(offsetof(P, miFaction)));
    f("Max Accel", offsetof(P, mfMaxAccel));
    f("Max Decel", offsetof(P, mfMaxDecel));
    f("Max Speed", offsetof(P, mfMaxSpeed));
    f("Max Aiming Delay", offsetof(P, mfMaxAimingDelay));
    f("Min Aiming Delay", offsetof(P, mfMinAimingDelay));
    f("Firing Frame Delay", offsetof(P, mfFiringFrameDelay));
    i("Min Consecutive Shots", offsetof(P, miMinConsecutiveShots));
    i("Max Consecutive Shots", offsetof(P, miMaxConsecutiveShots));
    f("Reload Time", offsetof(P, mfReloadTime));
    f("Aim Inaccuracy Horizontal (degrees)", offsetof(P, mafAimInaccuracyHorizontal));
    f("Aim Inaccuracy Vertical (degrees)", offsetof(P, mafAimInaccuracyVertical));
    f("Lead Factor", offsetof(P, mafLeadFactor));
    f("Gorbo Aim Inaccuracy Horizontal", offsetof(P, mafAimInaccuracyHorizontal) + 2 * kRow);
    f("Gorbo Aim Inaccuracy Vertical", offsetof(P, mafAimInaccuracyVertical) + 2 * kRow);
    f("Gorbo Lead Factor", offsetof(P, mafLeadFactor) + 2 * kRow);
    f("Saucer Aim Inaccuracy Horizontal (degrees)", offsetof(P, mafAimInaccuracyHorizontal) + kRow);
    f("Saucer Aim Inaccuracy Vertical (degrees)", offsetof(P, mafAimInaccuracyVertical) + kRow);
    f("Saucer Lead Factor", offsetof(P, mafLeadFactor) + kRow);
    f("Post Zap Stun Duration", offsetof(P, mfPostZapStunDuration));
    f("Zap Duration For Knockdown", offsetof(P, mfZapDurationForKnockdown));
    f("Run Stride", offsetof(P, mfRunStride));
    f("Walk Stride", offsetof(P, mfWalkStride));
    f("Run Fear Stride", offsetof(P, mfRunFearStride));
    f("Deepprobe Run Stride", offsetof(P, mfDeepprobeRunStride));
    f("Backup Stride", offsetof(P, mfBackupStride));
    f("Investigate Stride", offsetof(P, mfInvestigateStride));
    f("Investigate Stride 2", offsetof(P, mfInvestigateStride2));
    f("Investigate Stride 3", offsetof(P, mfInvestigateStride3));
    f("Swim Stride", offsetof(P, mfSwimStride));
    f("Crawl Stride", offsetof(P, mfCrawlStride));
    f("Fear Rate (how scary am i)", offsetof(P, mfFearRate));
    f("Fear Decay Rate", offsetof(P, mfFearDecayRate));
    f("Fear Investigate Threshold", offsetof(P, mfFearInvestigateThreshold));
    f("Fear Attack Threshold", offsetof(P, mfFearAttackThreshold));
    f("Fear Flee Threshold", offsetof(P, mfFearFleeThreshold));
    f("Max Fear", offsetof(P, mfMaxFear));
    b("Immune to Zombie Health Damage", offsetof(P, mbImmuneToZombieHealthDamage));
    b("Immune to Probe Health Damage", offsetof(P, mbImmuneToProbeHealthDamage));
}
#pragma GCC diagnostic pop
