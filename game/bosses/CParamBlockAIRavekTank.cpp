/*
 * Declares the properties of a tank block covering its charge, rider, blast and damage flash, and
 * prepares the flash colour after loading. InitPropertyList maps labels to members, _onPostStuff
 * converts the colour once the base step succeeds, and GetBlastStunAndDamage gives typed access to
 * one of the loaded references.
 */
#include "game/bosses/CParamBlockAIRavekTank.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAIRavekTank, CParamBlockAITank)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAIRavekTank)

CParamBlockAIRavekTank::~CParamBlockAIRavekTank() = default;

// The member is an untyped reference filled through the "Blast Stun and Damage" row. That row is
// limited to the class requested here, so the two must be changed together.
CParamBlockStunAndDamage* CParamBlockAIRavekTank::GetBlastStunAndDamage() const
{
    return ObjectReferenceAs<CParamBlockStunAndDamage>(mpBlastStunAndDamage);
}

// A non-zero base result is returned as it is, leaving the flash colour unset by this class.
uint32_t CParamBlockAIRavekTank::_onPostStuff()
{
    const uint32_t result = CParamBlockAITank::_onPostStuff();
    if (result != 0)
        return result;
    const Qorv::Color& c = mDamageColor;
    // Dividing by 255.0f maps a channel of 255 to 1.0 and 51 to 0.2. The record's three times are
    // read directly by their own rows.
    mDamageColorParams.mFlashColor = Qorv::FloatColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAIRavekTank::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using B = CParamBlockAIRavekTank;
    constexpr uint32_t kFloat = Qorv::kPropertyTypeFloat;
    constexpr uint32_t kInstance = Qorv::kPropertyTypeInstance;
    // Start of the nested flash record; the three time rows add their own offset to it.
    const size_t flash = offsetof(B, mDamageColorParams);
    const Field fields[] = {
        {kInstance, "Charge EffectArchetype", offsetof(B, mpChargeEffect)},
        {kInstance, "Charge Sound Ref", offsetof(B, mpChargeSound)},
        {kFloat, "Charge Time", offsetof(B, mfChargeTime)},
        {kFloat, "Charge Time Vs Gorbo", offsetof(B, mfChargeTimeVsGorbo)},
        {kInstance, "Ravek Anim Object", offsetof(B, mpRiderArchetype)},
        {Qorv::kPropertyTypeVector, "Ravek Offset", offsetof(B, mRiderOffset)},
        {kInstance, "Blast Stun and Damage", offsetof(B, mpBlastStunAndDamage)},
        {Qorv::kPropertyTypeColor, "Damage Color", offsetof(B, mDamageColor)},
        {kFloat, "Damage Color Attack Time", flash + offsetof(SDamageColorParams, mfAttackTime)},
        {kFloat, "Damage Color Sustain Time", flash + offsetof(SDamageColorParams, mfSustainTime)},
        {kFloat, "Damage Color Release Time", flash + offsetof(SDamageColorParams, mfReleaseTime)},
    };
    sPropertyList.AddNewProperties(fields);
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Charge EffectArchetype", "CVisualArchetype"},
        {"Charge Sound Ref", "CSoundArchetype"},
        {"Ravek Anim Object", "CAnimObjectArchetype"},
        {"Blast Stun and Damage", "CParamBlockStunAndDamage"},
    };
    // The labels must repeat those of the four instance rows above exactly.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockAIRavekTank", takes);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockAIRavekTank", "a property type is not registered or a name repeats; not all "
                                                     "properties are read");
}
#pragma GCC diagnostic pop
