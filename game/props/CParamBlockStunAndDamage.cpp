/*
 * Holds the damage, stun and growth values of a blast or blow, read from level data.
 * InitPropertyList binds each label to a field, _onPostStuff derives the growth rate from the
 * radii and expansion time, and _onLink drops effect, sound and camera-shake references of the
 * wrong class.
 */
#include "game/props/CParamBlockStunAndDamage.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/camera/CCameraShake.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/SharedDefinition.h"
#include "framework/sound/CSoundArchetype.h"

QORV_REGISTER_PLACEABLE(CParamBlockStunAndDamage, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockStunAndDamage)
QORV_REGISTER_PROPERTY_LIST(CParamBlockStunAndDamage)

CParamBlockStunAndDamage::~CParamBlockStunAndDamage() = default;

// Gives the speed at which the radius gets from initial to maximum in the expansion time: from 1
// to 5 in 2 seconds is a rate of 2. Call it again after changing either radius or the time, since
// the rate is stored and not recomputed on use.
void CParamBlockStunAndDamage::DeriveGrowth()
{
    // Zero or negative time means full size at once. This also avoids the division by zero below,
    // and it overwrites the initial radius that was read.
    if (mfExpansionTime <= 0.0f)
    {
        mfInitialRadius = mfMaxRadius;
        mfGrowthRate = 0.0f;
        return;
    }
    mfGrowthRate = (mfMaxRadius - mfInitialRadius) / mfExpansionTime;
}

// The growth can be derived only after the fields are read and the base class has succeeded; on a
// base failure the rate is left untouched.
uint32_t CParamBlockStunAndDamage::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    DeriveGrowth();
    return 0;
}

// Unlike the stun references in CParamBlockProp, these three get no fallback: a dropped one stays
// null, so code that plays them must allow for that.
uint32_t CParamBlockStunAndDamage::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // Level data may name objects of any class: references of the wrong kind are dropped.
    mpExplosionEffect = ObjectReferenceAs<CEffectArchetype>(mpExplosionEffect);
    mpExplosionSound = ObjectReferenceAs<CSoundArchetype>(mpExplosionSound);
    mpCameraShake = ObjectReferenceAs<CCameraShake>(mpCameraShake);
    return 0;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockStunAndDamage::InitPropertyList()
{
    using P = CParamBlockStunAndDamage;
    Qorv::PropertyList& l = sPropertyList;
    // A local table keeps the run of floats in one loop; its order is the order in which they are
    // registered.
    const struct
    {
        const char* label;
        size_t offset;
    } floats[] = {
        {"Initial Radius", offsetof(P, mfInitialRadius)},
        {"Max Radius", offsetof(P, mfMaxRadius)},
        {"Expansion Time", offsetof(P, mfExpansionTime)},
        {"Damage Per Second", offsetof(P, mfDamagePerSecond)},
        {"Player Damage Per Second", offsetof(P, mfPlayerDamagePerSecond)},
        {"Building Damage Per Second", offsetof(P, mfBuildingDamagePerSecond)},
        {"Initial Damage", offsetof(P, mfInitialDamage)},
        {"Player Initial Damage", offsetof(P, mfPlayerInitialDamage)},
        {"Building Initial Damage", offsetof(P, mfBuildingInitialDamage)},
        {"Final Damage", offsetof(P, mfFinalDamage)},
        {"Player Final Damage", offsetof(P, mfPlayerFinalDamage)},
        {"Building Final Damage", offsetof(P, mfBuildingFinalDamage)},
        {"Lifetime", offsetof(P, mfLifetime)},
    };
    for (const auto& f : floats)
        l.AddNewProperty(Qorv::FloatProperty::kTypeId, f.label, static_cast<unsigned int>(f.offset));
    // The allowed values run from the first to the last named action, so an action added past
    // kDamageActionZombieMelee needs this bound moved.
    l.AddNewEnumProperty("Damage Action", offsetof(P, meDamageAction),
                         Qorv::PropertyValues::Range(kDamageActionPlain, kDamageActionZombieMelee));
    l.AddNewEnumProperty("Damage Type", offsetof(P, meDamageType), Qorv::PropertyValues::Count(kDamageTypeCount));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Fear", offsetof(P, mfFear));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Throw Speed", offsetof(P, mfThrowSpeed));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Throw Up Amount", offsetof(P, mfThrowUpAmount));
    using Qorv::Game::InstanceProperty;
    l.AddNewProperty(InstanceProperty::kTypeId, "Explosion Effect", offsetof(P, mpExplosionEffect));
    // Takes the name from the class's own type info instead of a literal, so it follows a rename.
    // The label must equal the one just registered.
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Explosion Effect", CEffectArchetype::s_ClassInfo.GetName());
    l.AddNewProperty(InstanceProperty::kTypeId, "Explosion Sound", offsetof(P, mpExplosionSound));
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Explosion Sound", CSoundArchetype::s_ClassInfo.GetName());
    l.AddNewProperty(InstanceProperty::kTypeId, "Camera Shake", offsetof(P, mpCameraShake));
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Camera Shake", CCameraShake::s_ClassInfo.GetName());
}
#pragma GCC diagnostic pop
