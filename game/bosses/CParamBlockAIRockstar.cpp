/*
 * Makes the rock star's tuning block known to the object system and its fields reachable by label.
 * InitPropertyList ties each label to the offset of a field and names the class that each object
 * reference takes. After loading, _onPostStuff lets the parent block finish and then turns the two
 * gaze rates into radians. The getters turn the untyped reference fields into typed pointers on
 * demand, so the rest of the game need not touch the void pointers.
 */
#include "game/bosses/CParamBlockAIRockstar.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAIRockstar, CParamBlockHumanoidBoss)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAIRockstar)

namespace {

// Pi / 180: a rate of 90 degrees per second times this gives about 1.5708 radians per second.
constexpr float kRockstarDegToRad = 0.01745329f;

} // namespace

CParamBlockAIRockstar::~CParamBlockAIRockstar() = default;

// Scales the fields in place, so it must run once per load: a second pass would take 90, already
// turned into 1.5708, down to about 0.0274.
uint32_t CParamBlockAIRockstar::_onPostStuff()
{
    const uint32_t result = CParamBlockHumanoidBoss::_onPostStuff();
    // A nonzero result from the parent ends the step here: its code goes back to the caller
    // unchanged and both rates stay in degrees.
    if (result != 0)
        return result;
    // These are rates, not angles, so they are not wrapped: 360 degrees per second has to become
    // 6.2832, not 0. mHBAttachRotation is not converted and stays in degrees.
    mfHBMaxYawRate *= kRockstarDegToRad;
    mfHBMaxPitchRate *= kRockstarDegToRad;
    return 0;
}

// Resolves the reference on each call and keeps nothing, as the other getters do; callers have to
// check for null before use.
const CParamBlockWeapon* CParamBlockAIRockstar::GetHeatBeamParams() const
{
    return ObjectReferenceAs<CParamBlockWeapon>(mpHeatBeamParams);
}

CSoundArchetype* CParamBlockAIRockstar::GetRegenLoopingSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpRegenLoopingSound);
}

CSoundArchetype* CParamBlockAIRockstar::GetFinalSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpFinalSound);
}

CVisualArchetype* CParamBlockAIRockstar::GetGuitarVisualArch() const
{
    return ObjectReferenceAs<CVisualArchetype>(mpGuitarVisualArch);
}

const CParamBlockStunAndDamage* CParamBlockAIRockstar::GetBashStunAndDamage() const
{
    return ObjectReferenceAs<CParamBlockStunAndDamage>(mpBashStunAndDamage);
}

const CParamBlockStunAndDamage* CParamBlockAIRockstar::GetSpecialBashStunAndDamage() const
{
    return ObjectReferenceAs<CParamBlockStunAndDamage>(mpSpecialBashStunAndDamage);
}

const CParamBlockStunAndDamage* CParamBlockAIRockstar::GetGuitarAttackStunAndDamage() const
{
    return ObjectReferenceAs<CParamBlockStunAndDamage>(mpGuitarAttackStunAndDamage);
}

CSoundArchetype* CParamBlockAIRockstar::GetGuitarAttackLoopingSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpGuitarAttackLoopingSound);
}

CSoundArchetype* CParamBlockAIRockstar::GetFinalGuitarAttackSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpFinalGuitarAttackSound);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAIRockstar::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using R = CParamBlockAIRockstar;
    constexpr uint32_t kFloat = Qorv::kPropertyTypeFloat;
    constexpr uint32_t kInt = Qorv::kPropertyTypeInt;
    constexpr uint32_t kVector = Qorv::kPropertyTypeVector;
    constexpr uint32_t kInstance = Qorv::kPropertyTypeInstance;
    // An offset carries no type, so the compiler can't catch a wrong pairing: a kInt row must
    // point at an int32_t, a kVector row at a Vector3 and a kInstance row at a void pointer.
    const Field fields[] = {
        {kInt, "Heat Beam Attach Bone Index", offsetof(R, miHeatBeamAttachBone)},
        {kInstance, "Heat Beam Params", offsetof(R, mpHeatBeamParams)},
        {kVector, "HB Attachment Offset", offsetof(R, mHBAttachOffset)},
        {kVector, "HB Attach Rotation (deg)", offsetof(R, mHBAttachRotation)},
        {kFloat, "HB Max Yaw Rate (deg/sec)", offsetof(R, mfHBMaxYawRate)},
        {kFloat, "HB Max Pitch Rate (deg/sec)", offsetof(R, mfHBMaxPitchRate)},
        {kFloat, "Special Regen Rate", offsetof(R, mfSpecialRegenRate)},
        {kFloat, "Special Heal Amount", offsetof(R, mfSpecialHealAmount)},
        {kFloat, "Regen Time", offsetof(R, mfRegenTime)},
        {kInstance, "Regen Looping Sound", offsetof(R, mpRegenLoopingSound)},
        {kInstance, "Final Sound", offsetof(R, mpFinalSound)},
        {kInstance, "Guitar Visual Arch", offsetof(R, mpGuitarVisualArch)},
        {kInt, "Guitar Attach Bone Index", offsetof(R, miGuitarAttachBone)},
        {kVector, "Guitar Offset", offsetof(R, mGuitarOffset)},
        {kVector, "Guitar Local Offset", offsetof(R, mGuitarLocalOffset)},
        {kInstance, "Bash Stun and Damage", offsetof(R, mpBashStunAndDamage)},
        {kInstance, "Special Bash Stun and Damage", offsetof(R, mpSpecialBashStunAndDamage)},
        {kFloat, "Guitar Attack Time", offsetof(R, mfGuitarAttackTime)},
        {kInstance, "Guitar Attack Stun and Damage", offsetof(R, mpGuitarAttackStunAndDamage)},
        {kInstance, "Guitar Attack Looping Sound", offsetof(R, mpGuitarAttackLoopingSound)},
        {kInstance, "Final Guitar Attack Sound", offsetof(R, mpFinalGuitarAttackSound)},
        {kFloat, "Eye Height", offsetof(R, mfEyeHeight)},
    };
    sPropertyList.AddNewProperties(fields);
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Heat Beam Params", "CParamBlockWeapon"},
        {"Regen Looping Sound", "CSoundArchetype"},
        {"Final Sound", "CSoundArchetype"},
        {"Guitar Visual Arch", "CVisualArchetype"},
        {"Bash Stun and Damage", "CParamBlockStunAndDamage"},
        {"Special Bash Stun and Damage", "CParamBlockStunAndDamage"},
        {"Guitar Attack Stun and Damage", "CParamBlockStunAndDamage"},
        {"Guitar Attack Looping Sound", "CSoundArchetype"},
        {"Final Guitar Attack Sound", "CSoundArchetype"},
    };
    // Runs after AddNewProperties, so the rows named in the table are already in the list. The
    // labels here repeat those of the nine kInstance rows above; renaming a row means changing
    // both tables.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockAIRockstar", takes);
    // Checked once, after the last row is added; a failure is logged and nothing is undone.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockAIRockstar", "a property type is not registered or a name repeats; not all "
                                                    "properties are read");
}
#pragma GCC diagnostic pop
