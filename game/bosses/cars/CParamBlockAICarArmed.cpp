/*
 * Extends the car block with one reference, the weapon tuning block, and refuses to link without
 * it. The link step asks the same getter that users of the block call, so a reference of the wrong
 * class fails just as an empty one does.
 */
#include "game/bosses/cars/CParamBlockAICarArmed.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAICarArmed, CParamBlockAICar)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAICarArmed)

CParamBlockAICarArmed::~CParamBlockAICarArmed() = default;

CParamBlockWeapon* CParamBlockAICarArmed::GetWeaponParams() const
{
    return ObjectReferenceAs<CParamBlockWeapon>(mpWeaponParams);
}

uint32_t CParamBlockAICarArmed::_onLink()
{
    // The car's step goes first and its error code is passed on unchanged, so the weapon warning
    // appears only when that step succeeded.
    const uint32_t result = CParamBlockAICar::_onLink();
    if (result != 0)
        return result;
    if (!GetWeaponParams())
    {
        Qorv::Log::Warning("CParamBlockAICarArmed", "\"%s\": \"Weapon Params\" names no weapon block", GetName());
        // As an unsigned value this is 0xFFFFFFFF, which a "not 0" test takes as failure.
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAICarArmed::InitPropertyList()
{
    using B = CParamBlockAICarArmed;
    // Only the field added here; the car block's own InitPropertyList describes the inherited
    // ones.
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, "Weapon Params",
                                 static_cast<unsigned int>(offsetof(B, mpWeaponParams)));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Weapon Params", "CParamBlockWeapon"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockAICarArmed", takes);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockAICarArmed", "a property type is not registered or a name repeats; "
                                                    "not all properties are read");
}
#pragma GCC diagnostic pop
