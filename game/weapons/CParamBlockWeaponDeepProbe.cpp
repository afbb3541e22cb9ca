/*
 * Loads and validates the deep probe block and resolves its ammunition per level. InitPropertyList
 * maps labels to three places: the inherited base fire row, this class's own arrays and timers,
 * and the nested auto-collect record. Validation is split: _onPostStuff compares the loaded fade
 * timers, which are plain numbers, while _onLink checks the projectile, which is a reference to
 * another object. Either one runs the base class's step first and returns a nonzero code on
 * failure.
 */
#include "game/weapons/CParamBlockWeaponDeepProbe.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponDeepProbe, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponDeepProbe)

CParamBlockWeaponDeepProbe::~CParamBlockWeaponDeepProbe() = default;

CProjectileDeepProbeArchetype* CParamBlockWeaponDeepProbe::GetProjectileArchetype() const
{
    // Null for a linked object of another class as well as for an empty reference, which lets
    // _onLink treat both as missing.
    return ObjectReferenceAs<CProjectileDeepProbeArchetype>(maFireRows[0].mpProjectileArchetype);
}

uint32_t CParamBlockWeaponDeepProbe::GetMaxAmmo(unsigned int level) const
{
    // The clamp has to come before the index below: level 9 becomes 2 and reads
    // maiLevelMaxAmmo[1]. Level 0 is split off because level - 1 would wrap around in unsigned
    // arithmetic; it takes the inherited miMaxAmmo.
    level = level < kLevels ? level : kLevels - 1;
    const int32_t ammo = level == 0 ? miMaxAmmo : maiLevelMaxAmmo[level - 1];
    return ammo > 0 ? static_cast<uint32_t>(ammo) : 0u;
}

uint32_t CParamBlockWeaponDeepProbe::_onPostStuff()
{
    // The base step runs first and its error code wins, so the timer check sees a block whose base
    // part has already succeeded.
    const uint32_t result = CParamBlockWeapon::_onPostStuff();
    if (result != 0)
        return result;
    // The brain's delay is drawn from [min, max).
    if (!(mfMinBrainFadeTimer <= mfMaxBrainFadeTimer))
    {
        // Equal timers pass, as the defaults 2 and 2 do; a minimum of 3 with a maximum of 2 ends
        // up here. The negated <= also sends a NaN timer here, which a plain > would let through.
        Qorv::Log::Error("Weapons", "%s: \"Min Brain Fade Timer\" %g is above \"Max Brain Fade Timer\" %g",
                         GetDebugName(), static_cast<double>(mfMinBrainFadeTimer),
                         static_cast<double>(mfMaxBrainFadeTimer));
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

uint32_t CParamBlockWeaponDeepProbe::_onLink()
{
    // When the base link fails, the archetype lookup is skipped and the caller gets the base's own
    // code.
    const uint32_t result = CParamBlockWeapon::_onLink();
    return result != 0 ? result
                       : _requireProjectile(GetProjectileArchetype(), "a deep probe block has no probe archetype");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponDeepProbe::InitPropertyList()
{
    using B = CParamBlockWeaponDeepProbe;
    using R = CPickupBrain::SDNAAutoCollectParams;
    // Offsets inside the record count from the record's start, so each of its rows below adds this
    // one to reach the member from the start of the block. A field moved out of the record must
    // drop it.
    const size_t record = offsetof(B, mAutoCollect);
    const Qorv::PropertyList::SField fields[] = {
        {Qorv::kPropertyTypeInstance, "Projectile Archetype Ref",
         offsetof(B, maFireRows) + offsetof(CParamBlockWeapon::SFireRow, mpProjectileArchetype)},
        {Qorv::kPropertyTypeFloat, "Base Drain Speed Multipier", offsetof(B, mafDrainMultiplier)},
        {Qorv::kPropertyTypeFloat, "Level 1 Drain Speed Multipier", offsetof(B, mafDrainMultiplier) + sizeof(float)},
        {Qorv::kPropertyTypeFloat, "Level 2 Drain Speed Multipier",
         offsetof(B, mafDrainMultiplier) + 2 * sizeof(float)},
        {Qorv::kPropertyTypeInt, "Level 1 Max Ammo", offsetof(B, maiLevelMaxAmmo)},
        {Qorv::kPropertyTypeInt, "Level 2 Max Ammo", offsetof(B, maiLevelMaxAmmo) + sizeof(int32_t)},
        {Qorv::kPropertyTypeFloat, "Min Brain Fade Timer", offsetof(B, mfMinBrainFadeTimer)},
        {Qorv::kPropertyTypeFloat, "Max Brain Fade Timer", offsetof(B, mfMaxBrainFadeTimer)},
        {Qorv::kPropertyTypeFloat, "Fade Time", record + offsetof(R, mfFadeTime)},
        {Qorv::kPropertyTypeInstance, "Transform Effect", record + offsetof(R, mpTransformEffect)},
        {Qorv::kPropertyTypeInstance, "Transform Sound", record + offsetof(R, mpTransformSound)},
        {Qorv::kPropertyTypeInstance, "Return Effect", record + offsetof(R, mpReturnEffect)},
        {Qorv::kPropertyTypeFloat, "Min Curve Pitch", record + offsetof(R, mfMinCurvePitch)},
        {Qorv::kPropertyTypeFloat, "Max Curve Pitch", record + offsetof(R, mfMaxCurvePitch)},
        {Qorv::kPropertyTypeFloat, "Min Curve Dist", record + offsetof(R, mfMinCurveDist)},
        {Qorv::kPropertyTypeFloat, "Max Curve Dist", record + offsetof(R, mfMaxCurveDist)},
        {Qorv::kPropertyTypeFloat, "Return Speed", record + offsetof(R, mfReturnSpeed)},
        {Qorv::kPropertyTypeVector, "Return Offset", record + offsetof(R, mReturnOffset)},
        {Qorv::kPropertyTypeInstance, "Return Looping Sound", record + offsetof(R, mpReturnLoopingSound)},
        {Qorv::kPropertyTypeInstance, "Fire Vib. Seq.", offsetof(B, mpFireVib)},
    };
    sPropertyList.AddNewProperties(fields);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponDeepProbe", "a property type is not registered or a name repeats; "
                                                         "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Transform Effect", "CEffectArchetype"},
        {"Transform Sound", "CSoundArchetype"},
        {"Return Effect", "CEffectArchetype"},
        {"Return Looping Sound", "CSoundArchetype"},
        {"Fire Vib. Seq.", "CVibrationSequence"},
        {"Projectile Archetype Ref", "CSimpleProjectileArchetype"},
    };
    // The table above names properties by label, not by offset, so a label must be spelled the
    // same in both tables. The call follows AddNewProperties so that the labels are already in the
    // list.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeaponDeepProbe", takes);
}
#pragma GCC diagnostic pop
